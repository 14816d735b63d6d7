import { describe, expect, it } from "vitest";
import { toFileUri } from "../../lib/uri";
import { findDocumentUri, markerEntries, markerSeverityName } from "./diagnosticMarkers";

describe("markerSeverityName", () => {
  it.each([
    [1, "Error"],
    [2, "Warning"],
    [3, "Info"],
    [4, "Hint"],
    [undefined, "Error"],
    [0, "Error"],
    [5, "Error"],
    ["2", "Error"],
  ])("%j → %s", (severity, name) => {
    expect(markerSeverityName(severity)).toBe(name);
  });
});

describe("markerEntries", () => {
  const range = { start: { line: 0, character: 4 }, end: { line: 2, character: 0 } };
  it("converts ranges to 1-based and fills the source", () => {
    expect(
      markerEntries([
        { range, severity: 2, message: "Unused label", source: "chktex" },
        { range, message: "Undefined reference" },
      ]),
    ).toEqual([
      { startLineNumber: 1, startColumn: 5, endLineNumber: 3, endColumn: 1, severity: "Warning", message: "Unused label", source: "chktex" },
      { startLineNumber: 1, startColumn: 5, endLineNumber: 3, endColumn: 1, severity: "Error", message: "Undefined reference", source: "texlab" },
    ]);
  });

  it.each([
    ["empty list clears", [], 0],
    ["not a list", null, 0],
    ["diagnostic without a range is left out", [{ message: "x" }, { range, message: "y" }], 1],
  ])("%s", (_case, diagnostics, count) => {
    expect(markerEntries(diagnostics)).toHaveLength(count);
  });
});

describe("findDocumentUri", () => {
  // The editor's spelling of a model URI escapes more than ours does.
  const editorUris = [
    "file:///home/anna/My%20Paper/main.tex",
    "file:///home/anna/%C3%9Cbung/L%C3%B6sung.tex",
    "file:///home/anna/100%25/%231.tex",
    "file:///home/anna/a.bib",
  ];

  it.each([
    ["our own URI of a blank", toFileUri("/home/anna/My Paper/main.tex"), editorUris[0]],
    ["umlauts unescaped", toFileUri("/home/anna/Übung/Lösung.tex"), editorUris[1]],
    ["lower-case escapes", "file:///home/anna/%c3%9cbung/L%c3%b6sung.tex", editorUris[1]],
    ["percent and hash", toFileUri("/home/anna/100%/#1.tex"), editorUris[2]],
    ["extra escapes", "file:///home/anna/%61.bib", editorUris[3]],
    ["redundant slashes and dots", "file:///home/anna//./a.bib", editorUris[3]],
    ["another file", toFileUri("/home/anna/b.bib"), null],
    ["an escaped % is not a blank", "file:///home/anna/My%2520Paper/main.tex", null],
  ])("%s", (_case, uri, found) => {
    expect(findDocumentUri(uri, editorUris, false)).toBe(found);
  });

  it.each([
    ["drive letter in upper case", "file:///C:/Work/main.tex"],
    ["escaped colon", "file:///c%3A/Work/main.tex"],
    ["escaped colon, lower-case escape", "file:///c%3a/Work/main.tex"],
  ])("on Windows: %s", (_case, uri) => {
    expect(findDocumentUri(uri, ["file:///c%3A/Work/main.tex"], true)).toBe("file:///c%3A/Work/main.tex");
  });
});
