import { describe, expect, it } from "vitest";
import { createGotoLineQueue, type ShownFile } from "./gotoLineQueue";
import type { GotoLineDetail } from "../../lib/windowEvents";

type Step = ["receive", Partial<GotoLineDetail>, ShownFile | null] | ["show", ShownFile];

const A = (lineCount: number): ShownFile => ({ path: "/p/a.tex", lineCount });
const B = (lineCount: number): ShownFile => ({ path: "/p/b.tex", lineCount });

// Each step answers the line the editor reveals at that moment, or null.
describe("goto-line queue", () => {
  it.each<[string, Step[], (number | null)[]]>([
    ["a line without a path goes to the shown file at once", [["receive", { line: 12 }, A(1)]], [12]],
    ["a line without a path and no editor is dropped", [["receive", { line: 12 }, null], ["show", A(50)]], [null, null]],
    ["line 0 does nothing", [["receive", { line: 0 }, A(50)]], [null]],
    ["a negative, fractional or non-number line does nothing",
      [["receive", { line: -3 }, A(50)], ["receive", { line: 2.5 }, A(50)], ["receive", { line: "12" } as never, A(50)], ["receive", {}, A(50)]],
      [null, null, null, null]],
    ["a line for the shown file holding it goes at once", [["receive", { line: 12, path: "/p/a.tex" }, A(50)]], [12]],
    ["another form of the shown file's path names the same file", [["receive", { line: 3, path: "/p/a.tex" }, { path: "/p/a.tex", lineCount: 9 }], ["receive", { line: 4, path: "C:\\p\\x.tex" }, { path: "c:/p/x.tex", lineCount: 9 }],
      ["receive", { line: 5, path: "/p/./a.tex" }, { path: "/p/a.tex", lineCount: 9 }]], [3, 4, 5]],
    ["a line for another file waits until that file is shown with its text",
      [["receive", { line: 12, path: "/p/b.tex" }, A(50)], ["show", A(50)], ["show", B(1)], ["show", B(40)], ["show", B(40)]],
      [null, null, null, 12, null]],
    ["a line asked for before any editor exists waits for its file",
      [["receive", { line: 7, path: "/p/b.tex" }, null], ["show", B(10)]],
      [null, 7]],
    ["showing another file after the target was shown drops the request",
      [["receive", { line: 12, path: "/p/b.tex" }, A(50)], ["show", B(1)], ["show", A(50)], ["show", B(40)]],
      [null, null, null, null]],
    ["a newer request replaces a waiting one",
      [["receive", { line: 12, path: "/p/b.tex" }, A(50)], ["receive", { line: 5, path: "/p/a.tex" }, A(50)], ["show", B(40)]],
      [null, 5, null]],
    ["a request without a path cancels a waiting one",
      [["receive", { line: 12, path: "/p/b.tex" }, A(50)], ["receive", { line: 3 }, A(50)], ["show", B(40)]],
      [null, 3, null]],
    ["a line past the end of the shown file waits for more text",
      [["receive", { line: 30, path: "/p/a.tex" }, A(20)], ["show", A(31)]],
      [null, 30]],
    ["an empty path counts as none", [["receive", { line: 2, path: "" }, A(5)]], [2]],
  ])("%s", (_name, steps, expected) => {
    const queue = createGotoLineQueue();
    const answers = steps.map((step) => (step[0] === "receive" ? queue.receive(step[1], step[2]) : queue.afterShow(step[1])));
    expect(answers).toEqual(expected);
  });
});
