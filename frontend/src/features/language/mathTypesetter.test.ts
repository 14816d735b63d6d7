import { describe, expect, it } from "vitest";
import { renderMathPreview } from "./mathTypesetter";

describe("renderMathPreview", () => {
  it.each(["$x^2$", "$$\\int_0^1 x\\,dx$$", "\\begin{align} a &= b \\\\ c &= d \\end{align}"])(
    "typesets %s as a self-contained SVG in the given colour",
    (formula) => {
      const svg = renderMathPreview(formula, "#e0e0e0");
      expect(svg).toMatch(/^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
      expect(svg).toContain("#e0e0e0");
      expect(svg).not.toContain("currentColor");
      // Glyphs are drawn in place, not referenced from a cache elsewhere in the page.
      expect(svg).not.toContain("<use");
    },
  );

  it.each(["$ $", "\\[\\]", ""])("no preview for empty content %j", (formula) => {
    expect(renderMathPreview(formula, "#1a1a1a")).toBeNull();
  });

  it.each(["$\\frac{1}{$", "$x^$", "$a}$", "\\begin{align} a \\end{gather}"])(
    "no preview for a formula that does not parse %j",
    (formula) => {
      expect(renderMathPreview(formula, "#1a1a1a")).toBeNull();
    },
  );

  it("display and inline math differ", () => {
    expect(renderMathPreview("$$\\sum_{i=1}^n i$$", "#000")).not.toBe(renderMathPreview("$\\sum_{i=1}^n i$", "#000"));
  });
});
