import { describe, expect, it } from "vitest";
import type { FileEntry } from "../../api/types";
import { flattenFileTree, isReportedCompileLine } from "./toolOutputs";

const file = (name: string): FileEntry => ({ name, path: `/p/${name}`, is_dir: false, children: null });
const folder = (name: string, children: FileEntry[] | null): FileEntry => ({ name, path: `/p/${name}`, is_dir: true, children });

describe("flattenFileTree", () => {
  const tree = [folder("chapters", [file("a.tex"), folder("img", [file("f.png")])]), folder("empty", null), file("main.tex")];

  it.each([
    [
      "",
      [
        { name: "chapters", path: "chapters", is_dir: true },
        { name: "a.tex", path: "chapters/a.tex", is_dir: false },
        { name: "img", path: "chapters/img", is_dir: true },
        { name: "f.png", path: "chapters/img/f.png", is_dir: false },
        { name: "empty", path: "empty", is_dir: true },
        { name: "main.tex", path: "main.tex", is_dir: false },
      ],
    ],
    ["sub", [{ name: "chapters", path: "sub/chapters", is_dir: true }]],
  ])("with base %j lists each folder followed by its contents", (base, expected) => {
    const listed = flattenFileTree(tree, base);
    expect(listed.slice(0, expected.length)).toEqual(expected);
    expect(Object.keys(listed[0])).toEqual(["name", "path", "is_dir"]);
  });
});

describe("isReportedCompileLine", () => {
  it.each([
    ["! Undefined control sequence.", true],
    ["l.12 \\foo", true],
    ["LaTeX Warning: Citation undefined", true],
    ["Package hyperref ERROR", true],
    ["Overfull \\hbox (2.0pt too wide)", false],
    ["Underfull \\vbox", false],
    ["l.x not a line", false],
    ["(./main.aux)", false],
  ])("%j -> %s", (line, reported) => {
    expect(isReportedCompileLine(line)).toBe(reported);
  });
});
