import { describe, expect, it } from "vitest";
import { addedLines, DIFF_TABLE_CELL_LIMIT, diffLines, type DiffLine } from "./diffLines";

const ctx = (text: string): DiffLine => ({ kind: "context", text });
const add = (text: string): DiffLine => ({ kind: "added", text });
const del = (text: string): DiffLine => ({ kind: "removed", text });

describe("diffLines", () => {
  it.each([
    ["an inserted line", "a\nc", "a\nb\nc", [ctx("a"), add("b"), ctx("c")]],
    ["a deleted line", "a\nb\nc", "a\nc", [ctx("a"), del("b"), ctx("c")]],
    ["one line changed in the middle: removed above added", "a\nb\nc", "a\nx\nc", [ctx("a"), del("b"), add("x"), ctx("c")]],
    ["a replaced block: all removed before all added", "x\ny", "p\nq", [del("x"), del("y"), add("p"), add("q")]],
    ["swapped lines", "a\nb", "b\na", [del("a"), ctx("b"), add("a")]],
    ["identical texts", "a\nb", "a\nb", [ctx("a"), ctx("b")]],
    ["two empty texts", "", "", [ctx("")]],
    ["from empty", "", "a", [del(""), add("a")]],
    ["to empty", "a", "", [del("a"), add("")]],
    ["a trailing line feed is an empty last line", "a\n", "a\nb\n", [ctx("a"), add("b"), ctx("")]],
    ["white space counts", "  a", "a", [del("  a"), add("a")]],
    ["carriage returns are kept in the lines", "a\r\nb", "a\nb", [del("a\r"), add("a"), ctx("b")]],
  ])("%s", (_case, oldText, newText, expected) => {
    expect(diffLines(oldText, newText)).toEqual(expected);
  });

  const lines = (count: number) => Array.from({ length: count }, (_, index) => `line ${index}`).join("\n");

  it("walks the table up to the size limit", () => {
    // 999 lines each: (999 + 1) * (999 + 1) cells, exactly the limit.
    expect(1000 * 1000).toBe(DIFF_TABLE_CELL_LIMIT);
    const result = diffLines(lines(999), lines(999));
    expect(result.every((line) => line.kind === "context")).toBe(true);
    expect(result).toHaveLength(999);
  });

  it("above the size limit shows the old block removed, then the new block added", () => {
    const oldText = lines(1000);
    const newText = `${lines(1000)}\nextra`;
    const result = diffLines(oldText, newText);
    expect(result).toHaveLength(1000 + 1001);
    expect(result.slice(0, 1000)).toEqual(oldText.split("\n").map(del));
    expect(result.slice(1000)).toEqual(newText.split("\n").map(add));
  });
});

describe("addedLines", () => {
  it.each([
    ["", [add("")]],
    ["one", [add("one")]],
    ["one\n\nthree\n", [add("one"), add(""), add("three"), add("")]],
  ])("%j", (text, expected) => {
    expect(addedLines(text)).toEqual(expected);
  });
});
