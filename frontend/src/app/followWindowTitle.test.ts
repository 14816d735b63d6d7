import { describe, expect, it } from "vitest";
import { createStore } from "zustand/vanilla";
import { followWindowTitle } from "./followWindowTitle";

type Files = { activeTab: string | null; fileContents: Record<string, string> };

// The titles set, in order, after each change of the open files.
describe("the window's title following the active tab", () => {
  it.each<[string, string | null, Files, Partial<Files>[], string[]]>([
    ["the project and the shown file at once", "paper", { activeTab: "/p/main.tex", fileContents: {} }, [],
      ["Lumeno \u2014 paper \u2014 main.tex"]],
    ["another tab shown", "paper", { activeTab: "/p/main.tex", fileContents: {} }, [{ activeTab: "/p/intro.tex" }],
      ["Lumeno \u2014 paper \u2014 main.tex", "Lumeno \u2014 paper \u2014 intro.tex"]],
    ["typed text and a text's arrival set nothing again", "paper", { activeTab: "/p/main.tex", fileContents: {} },
      [{ fileContents: { "/p/main.tex": "A" } }, { fileContents: { "/p/main.tex": "AB" } }],
      ["Lumeno \u2014 paper \u2014 main.tex"]],
    ["the last tab closed", "paper", { activeTab: "/p/main.tex", fileContents: {} }, [{ activeTab: null }],
      ["Lumeno \u2014 paper \u2014 main.tex", "Lumeno \u2014 paper"]],
    ["no project", null, { activeTab: null, fileContents: {} }, [], ["Lumeno"]],
  ])("%s", (_name, projectName, files, steps, titles) => {
    const set: string[] = [];
    const openFiles = createStore<Files>(() => files);
    const stop = followWindowTitle(openFiles, projectName, (title) => set.push(title));
    for (const step of steps) openFiles.setState(step);
    stop();
    openFiles.setState({ activeTab: "/p/after-stop.tex" });
    expect(set).toEqual(titles);
  });
});
