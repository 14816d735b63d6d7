import { describe, expect, it } from "vitest";
import { markdownSegments } from "./markdownSegments";

describe("markdownSegments", () => {
  it.each<[string, string, number, string[]]>([
    ["short text stays whole", "a\n\nb\n", 100, ["a\n\nb\n"]],
    ["cuts at blank lines once the piece is long enough", "aaaa\n\nbbbb\n\ncc", 4, ["aaaa\n\n", "bbbb\n\n", "cc"]],
    ["never inside a paragraph", "aaaa\nbbbb\ncccc", 4, ["aaaa\nbbbb\ncccc"]],
    ["never inside fenced code", "aaaa\n\n```\nx\n\ny\n```\n\nzz", 4, ["aaaa\n\n", "```\nx\n\ny\n```\n\n", "zz"]],
    ["a longer fence is closed only by one as long", "````\n```\n\nq\n````\n\nzz", 2, ["````\n```\n\nq\n````\n\n", "zz"]],
    ["not before an indented line", "aaaa\n\n    code\n\nbb", 4, ["aaaa\n\n    code\n\n", "bb"]],
    ["not before a blank text end", "aaaa\n\n", 4, ["aaaa\n\n"]],
    ["empty text", "", 4, [""]],
  ])("%s", (_, text, target, expected) => {
    expect(markdownSegments(text, target)).toEqual(expected);
  });

  it("joins back to the text, and earlier pieces do not change as the text grows", () => {
    const words = Array.from({ length: 3000 }, (_, i) => (i % 40 === 39 ? `w${i}\n\n` : `w${i} `)).join("");
    const whole = markdownSegments(words, 500);
    expect(whole.join("")).toBe(words);
    expect(whole.length).toBeGreaterThan(10);
    const partial = markdownSegments(words.slice(0, words.length / 2), 500);
    expect(partial.slice(0, -1)).toEqual(whole.slice(0, partial.length - 1));
  });
});
