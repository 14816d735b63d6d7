import { describe, expect, it } from "vitest";
import { mayPointAtFormula } from "./mathTypesetterLoad";

describe("mayPointAtFormula", () => {
  it.each([
    ["with $x^2$ here", 7, true],
    ["with $x^2$ here", 1, false],
    ["price \\$5 and more", 7, false],
    ["a $x$ b $y", 9, false],
    ["\\[ a + b", 0, true],
    ["inline \\(a\\) text", 0, true],
    ["$$x$$", 0, true],
    ["\\begin{align*}", 3, true],
    ["\\begin{itemize}", 3, false],
    ["\\section{Results}", 3, false],
    ["", 0, false],
  ])("%j at %i: %s", (line, index, expected) => {
    expect(mayPointAtFormula(line, index)).toBe(expected);
  });
});
