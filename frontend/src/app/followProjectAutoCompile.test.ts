import { describe, expect, it } from "vitest";
import type { ProjectConfig } from "../api/types";
import { followProjectAutoCompile } from "./followProjectAutoCompile";

const settings = (auto_compile: boolean) => () =>
  Promise.resolve<ProjectConfig>({ engine: "pdflatex", main_file: "main.tex", auto_compile });
const broken = () => Promise.reject<ProjectConfig>("Failed to parse project config: EOF while parsing an object");
const unanswered = () => new Promise<ProjectConfig>(() => {});
const answersSettled = () => new Promise((resolve) => setTimeout(resolve, 0));

// The switch as it stands once each project in turn was opened and its settings answered.
describe("automatic compiling following the open project's settings", () => {
  it.each<[string, Array<() => Promise<ProjectConfig>>, boolean]>([
    ["a project that asks for it", [settings(true)], true],
    ["then one that does not", [settings(true), settings(false)], false],
    ["then one whose settings are broken", [settings(true), broken], false],
    ["then one whose settings have not answered yet", [settings(true), unanswered], false],
  ])("%s", async (_name, projects, expected) => {
    let autoCompile = false;
    let stop = () => {};
    for (const [index, load] of projects.entries()) {
      stop();
      stop = followProjectAutoCompile(`/p${index}`, load, (on) => {
        autoCompile = on;
      });
      await answersSettled();
    }
    expect(autoCompile).toBe(expected);
  });

  it("ignores a left project's late answer", async () => {
    let answerFirst: (config: ProjectConfig) => void = () => {};
    const changes: boolean[] = [];
    const stop = followProjectAutoCompile("/a", () => new Promise((resolve) => (answerFirst = resolve)), (on) => changes.push(on));
    stop();
    followProjectAutoCompile("/b", settings(false), (on) => changes.push(on));
    answerFirst({ engine: "pdflatex", main_file: "main.tex", auto_compile: true });
    await answersSettled();
    expect(changes.at(-1)).toBe(false);
  });
});
