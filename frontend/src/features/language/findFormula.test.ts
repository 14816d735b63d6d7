import { describe, expect, it } from "vitest";
import { findFormulaAtPosition, splitMathDelimiters } from "./findFormula";
import { caretIn, textModel } from "./textModelFixture";

// "|" marks the hovered character (the caret stands before it).
function formulaAt(marked: string) {
  const { text, position } = caretIn(marked);
  return findFormulaAtPosition(textModel(text), position);
}

describe("findFormulaAtPosition", () => {
  it.each([
    ["inside inline dollars", "a $x|^2$ b", "$x^2$"],
    ["on the opening dollar", "a |$x^2$ b", "$x^2$"],
    ["on the closing dollar", "a $x^2|$ b", "$x^2$"],
    ["escaped dollar opens nothing", "price \\$5 and $|y$", "$y$"],
    ["second of two formulas", "$a$ and $|b$", "$b$"],
    ["between dollar pairs: inline from the second dollar", "$$|x$$", "$x$"],
    ["first dollar of a pair: display through the whole text", "|$$x$$", "$$x$$"],
    ["unclosed dollar: no inline formula", "a $x$ b $|y", null],
    ["unclosed dollar: later stages go on", "a $x$ b $y \\(|z\\)", "\\(z\\)"],
    ["\\( \\) across the text", "see \\(a +| b\\) here", "\\(a + b\\)"],
    ["just after \\] still counts", "\\[ x \\]| after", "\\[ x \\]"],
    ["\\[ \\] over lines", "\\[\n  a |= b\n\\]", "\\[\n  a = b\n\\]"],
    ["align environment", "\\begin{align}\n a &= |b\n\\end{align}", "\\begin{align}\n a &= b\n\\end{align}"],
    [
      "equation before the aligned inside it",
      "\\begin{equation}\\begin{aligned} a|=b \\end{aligned}\\end{equation}",
      "\\begin{equation}\\begin{aligned} a=b \\end{aligned}\\end{equation}",
    ],
    ["outside every formula", "te|xt $x$", null],
    ["unclosed \\( gives nothing", "\\( a |b", null],
  ])("%s", (_case, marked, latex) => {
    expect(formulaAt(marked)?.latex ?? null).toBe(latex);
  });

  it.each([
    // Inline on one line: columns from the opening dollar to one past the closing one.
    ["ab $x|$", { startLineNumber: 1, startColumn: 4, endLineNumber: 1, endColumn: 7 }],
    ["one\n\\[ x| \\]", { startLineNumber: 2, startColumn: 1, endLineNumber: 2, endColumn: 8 }],
    ["\\begin{cases}\na|\n\\end{cases}", { startLineNumber: 1, startColumn: 1, endLineNumber: 3, endColumn: 12 }],
  ])("range of %j", (marked, range) => {
    expect(formulaAt(marked)?.range).toEqual(range);
  });
});

describe("splitMathDelimiters", () => {
  it.each([
    ["$$ x $$", "x", true],
    ["$x^2$", "x^2", false],
    ["  $ y $  ", "y", false],
    ["\\[ a \\]", "a", true],
    ["\\(b\\)", "b", false],
    ["$ $", "", false],
    ["$$x$", "$x", false],
    ["\\begin{align*} a &= b \\end{align*}", "\\begin{align*} a &= b \\end{align*}", true],
    ["x + y", "x + y", true],
  ])("%j → %j", (text, content, display) => {
    expect(splitMathDelimiters(text)).toEqual({ content, display });
  });
});
