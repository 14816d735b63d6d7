import { describe, expect, it } from "vitest";
import { findDocTarget } from "./findDocTarget";
import { caretIn, textModel } from "./textModelFixture";

function targetAt(marked: string) {
  const { text, position } = caretIn(marked);
  return findDocTarget(textModel(text), position);
}

describe("findDocTarget", () => {
  it.each([
    ["environment name", "\\begin{pm|atrix}", "environment", "pmatrix", 8, 15],
    ["first letter of the name", "\\begin{|pmatrix}", "environment", "pmatrix", 8, 15],
    ["closing brace counts", "\\end{itemize|}", "environment", "itemize", 6, 13],
    ["starred environment", "\\begin{align*|}", "environment", "align*", 8, 14],
    ["\\begin itself is a command", "\\be|gin{pmatrix}", "command", "begin", 1, 7],
    ["backslash of a command", "x |\\frac{a}{b}", "command", "frac", 3, 8],
    ["star is part of the name", "\\section|*{Intro}", "command", "section*", 1, 10],
    ["@ in a name", "\\make|@title", "command", "make@title", 1, 12],
    ["second command", "\\alpha + \\be|ta", "command", "beta", 10, 15],
  ] as const)("%s", (_case, marked, kind, name, startColumn, endColumn) => {
    expect(targetAt(marked)).toEqual({
      kind,
      name,
      range: { startLineNumber: 1, startColumn, endLineNumber: 1, endColumn },
    });
  });

  it.each([
    ["plain text", "some |text"],
    ["just after a command", "\\alpha| x"],
    ["inside a command's argument", "\\frac{a|}{b}"],
  ])("nothing: %s", (_case, marked) => {
    expect(targetAt(marked)).toBeNull();
  });
});
