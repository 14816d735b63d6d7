import { describe, expect, it } from "vitest";
import { citationItems, isInsideCitation } from "./citeCompletion";

describe("isInsideCitation", () => {
  it.each([
    ["\\cite{", true],
    ["see \\citep{knuth84, lam", true],
    ["\\parencite{a,", true],
    ["\\fullcite{", true],
    ["\\nocite{x", true],
    ["\\cite{done} and", false],
    ["\\cite[p.~3]{", false],
    ["\\cite*{", false],
    ["\\citation{", false],
    ["cite{", false],
    ["\\ref{", false],
  ])("%j → %s", (line, inside) => {
    expect(isInsideCitation(line)).toBe(inside);
  });
});

describe("citationItems", () => {
  it("offers every entry in list order with author and year as detail", () => {
    const entries = [
      { key: "smith20", entry_type: "article", title: "On Things", author: "Smith and Jones", year: "2020" },
      { key: "doe", entry_type: "misc", title: "", author: "", year: "" },
      { key: "knuth84", entry_type: "book", title: "The TeXbook", author: "Knuth", year: "1984" },
    ];
    expect(citationItems(entries)).toEqual([
      { label: "smith20", insertText: "smith20", detail: "Smith and Jones (2020)", documentation: "On Things" },
      { label: "doe", insertText: "doe", detail: " ()", documentation: "" },
      { label: "knuth84", insertText: "knuth84", detail: "Knuth (1984)", documentation: "The TeXbook" },
    ]);
  });
});
