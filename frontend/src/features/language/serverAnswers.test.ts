import { describe, expect, it } from "vitest";
import { completionEntries, completionKindName, definitionTargets, formattingEdits, hoverAnswer } from "./serverAnswers";

const WORD = { startLineNumber: 3, startColumn: 2, endLineNumber: 3, endColumn: 5 };
const lspRange = (line: number, from: number, to: number) => ({
  start: { line, character: from },
  end: { line, character: to },
});
const editorRange = (line: number, from: number, to: number) => ({
  startLineNumber: line + 1,
  startColumn: from + 1,
  endLineNumber: line + 1,
  endColumn: to + 1,
});

describe("completionKindName", () => {
  it.each([
    [1, "Text"],
    [2, "Method"],
    [3, "Function"],
    [7, "Class"],
    [9, "Module"],
    [14, "Keyword"],
    [15, "Snippet"],
    [17, "File"],
    [18, "Reference"],
    [19, "Folder"],
    [20, "Text"],
    [21, "Text"],
    [0, "Text"],
    [-1, "Text"],
    [2.5, "Text"],
    ["3", "Text"],
    [undefined, "Text"],
  ])("%j → %s", (kind, name) => {
    expect(completionKindName(kind)).toBe(name);
  });
});

describe("completionEntries", () => {
  it.each([
    ["null answer", null, 0],
    ["array of items", [{ label: "a" }, { label: "b" }], 2],
    ["completion list", { isIncomplete: true, items: [{ label: "a" }] }, 1],
    ["list without items", { isIncomplete: false }, 0],
    ["non-object items are skipped", [{ label: "a" }, 3, null], 1],
  ])("%s", (_case, answer, count) => {
    expect(completionEntries(answer, WORD)).toHaveLength(count);
  });

  it.each([
    [
      "textEdit's text and range",
      { label: "\\section", insertText: "x", textEdit: { range: lspRange(2, 0, 4), newText: "\\section{$1}" } },
      { insertText: "\\section{$1}", range: editorRange(2, 0, 4) },
    ],
    [
      "insert-and-replace edit uses its replace range",
      { label: "a", textEdit: { insert: lspRange(2, 1, 3), replace: lspRange(2, 1, 6), newText: "abc" } },
      { insertText: "abc", range: editorRange(2, 1, 6) },
    ],
    ["insertText over the word before the caret", { label: "alpha", insertText: "\\alpha" }, { insertText: "\\alpha", range: WORD }],
    ["label over the word before the caret", { label: "beta" }, { insertText: "beta", range: WORD }],
  ])("%s", (_case, item, expected) => {
    expect(completionEntries([item], WORD)[0]).toMatchObject(expected);
  });

  it.each([
    ["string documentation", "text", "text"],
    ["markup documentation", { kind: "markdown", value: "**b**" }, "**b**"],
    ["markup without value", { kind: "plaintext" }, ""],
    ["absent", undefined, ""],
  ])("%s", (_case, documentation, shown) => {
    expect(completionEntries([{ label: "x", documentation }], WORD)[0].documentation).toBe(shown);
  });

  it("passes label, kind, detail, filter and sort texts on", () => {
    expect(completionEntries([{ label: "x", kind: 21, detail: "d", filterText: "f", sortText: "0001" }], WORD)[0]).toEqual({
      label: "x",
      kind: "Text",
      detail: "d",
      documentation: "",
      insertText: "x",
      range: WORD,
      filterText: "f",
      sortText: "0001",
    });
  });
});

describe("hoverAnswer", () => {
  it.each([
    ["null", null, null],
    ["markup content", { contents: { kind: "markdown", value: "**x**" } }, { sections: ["**x**"] }],
    ["plain string", { contents: "text" }, { sections: ["text"] }],
    [
      "list of marked strings, code's language dropped, empties skipped",
      { contents: ["a", "", { language: "latex", value: "\\foo" }, { language: "latex", value: "" }] },
      { sections: ["a", "\\foo"] },
    ],
    ["only empty content", { contents: [""] }, null],
    ["no contents", {}, null],
    ["with range", { contents: "t", range: lspRange(4, 2, 6) }, { sections: ["t"], range: editorRange(4, 2, 6) }],
    ["malformed range ignored", { contents: "t", range: { start: 1 } }, { sections: ["t"] }],
  ])("%s", (_case, answer, expected) => {
    expect(hoverAnswer(answer)).toEqual(expected);
  });
});

describe("definitionTargets", () => {
  const location = { uri: "file:///p/a.tex", range: lspRange(9, 0, 5) };
  const target = { uri: "file:///p/a.tex", range: editorRange(9, 0, 5) };
  it.each([
    ["null", null, []],
    ["one location", location, [target]],
    ["list of locations", [location, location], [target, target]],
    ["location links are dropped", [{ targetUri: "file:///p/b.tex", targetRange: lspRange(1, 0, 1) }, location], [target]],
    ["entries without a range are dropped", [{ uri: "file:///p/a.tex" }], []],
  ])("%s", (_case, answer, expected) => {
    expect(definitionTargets(answer)).toEqual(expected);
  });
});

describe("formattingEdits", () => {
  it.each([
    ["not an array", { edits: [] }, []],
    ["null", null, []],
    [
      "edits with converted ranges",
      [{ range: lspRange(0, 0, 2), newText: "  " }, { range: lspRange(3, 1, 1), newText: "" }],
      [
        { range: editorRange(0, 0, 2), text: "  " },
        { range: editorRange(3, 1, 1), text: "" },
      ],
    ],
    ["malformed edits are skipped", [{ range: lspRange(0, 0, 1) }, { newText: "x" }], []],
  ])("%s", (_case, answer, expected) => {
    expect(formattingEdits(answer)).toEqual(expected);
  });
});
