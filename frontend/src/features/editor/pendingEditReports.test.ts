import { describe, expect, it } from "vitest";
import { createPendingEditReports } from "./pendingEditReports";

// "edit" changes a file's text (read only when reported); "frame" runs the scheduled report;
// "flush" reports at once. Each case lists the reports in order and what each flush answered.
type Step = ["edit", string, string] | ["frame"] | ["flush"];

describe("pending edit reports", () => {
  it.each<[string, Step[], string[], boolean[]]>([
    ["nothing is reported before the frame", [["edit", "a", "x"]], [], []],
    ["keys typed within one frame give one report of the latest text",
      [["edit", "a", "x"], ["edit", "a", "xy"], ["edit", "a", "xyz"], ["frame"]], ["a=xyz"], []],
    ["a flush reports at once and the frame then has nothing left",
      [["edit", "a", "x"], ["flush"], ["frame"]], ["a=x"], [true]],
    ["a flush with nothing pending reports nothing", [["flush"]], [], [false]],
    ["edits after a flush still reach the frame already scheduled",
      [["edit", "a", "x"], ["flush"], ["edit", "a", "xy"], ["frame"]], ["a=x", "a=xy"], [true]],
    ["each file is reported with its own text, the file edited last last",
      [["edit", "a", "x"], ["edit", "b", "y"], ["edit", "a", "xx"], ["frame"]], ["b=y", "a=xx"], []],
    ["an edit after a frame's report waits for the next frame",
      [["edit", "a", "x"], ["frame"], ["edit", "a", "xy"], ["frame"]], ["a=x", "a=xy"], []],
  ])("%s", (_name, steps, reports, flushes) => {
    const reported: string[] = [];
    const flushed: boolean[] = [];
    const frames: (() => void)[] = [];
    const texts = new Map<string, string>();
    const pending = createPendingEditReports((path, text) => reported.push(`${path}=${text}`), (run) => frames.push(run));
    for (const step of steps) {
      if (step[0] === "edit") {
        const [, path, text] = step;
        texts.set(path, text);
        pending.changed(path, () => texts.get(path) ?? "");
      } else if (step[0] === "frame") {
        frames.shift()?.();
      } else {
        flushed.push(pending.flush());
      }
    }
    expect(reported).toEqual(reports);
    expect(flushed).toEqual(flushes);
  });

  it("asks for one frame however many keys come before it", () => {
    const frames: (() => void)[] = [];
    const pending = createPendingEditReports(() => {}, (run) => frames.push(run));
    pending.changed("a", () => "x");
    pending.changed("a", () => "xy");
    expect(frames).toHaveLength(1);
  });

  it("takes a change made while reporting into a report of its own", () => {
    const reported: string[] = [];
    const frames: (() => void)[] = [];
    const pending = createPendingEditReports(
      (path, text) => {
        reported.push(`${path}=${text}`);
        // Holding the text may change the model again (a formatter, a reload): that change is new.
        if (text === "x") pending.changed(path, () => "x!");
      },
      (run) => frames.push(run),
    );
    pending.changed("a", () => "x");
    frames.shift()?.();
    frames.shift()?.();
    expect(reported).toEqual(["a=x", "a=x!"]);
  });
});
