import { describe, expect, it, vi } from "vitest";
import { builtInHover } from "./builtInHover";
import type { DocLookup } from "./docLookup";
import { caretIn, textModel } from "./textModelFixture";

function docs(): DocLookup & { calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    lookupCommandDoc: (name, text) => (calls.push(`command ${name} ${text.length}`), name === "frac" ? { markdown: "frac doc" } : null),
    lookupEnvironmentDoc: (name) => (calls.push(`environment ${name}`), name === "pmatrix" ? { markdown: "pmatrix doc" } : null),
  };
}

async function hoverAt(marked: string, svg: string | null = "<svg>x</svg>") {
  const { text, position } = caretIn(marked);
  const renderMath = vi.fn(async () => svg);
  const lookup = docs();
  const hover = await builtInHover(textModel(text), position, { renderMath, docs: async () => lookup });
  return { hover, renderMath, lookup };
}

describe("builtInHover", () => {
  it("shows a formula as an image and nothing else", async () => {
    const { hover, renderMath } = await hoverAt("a $\\fr|ac{1}{2}$ b");
    expect(renderMath).toHaveBeenCalledWith("$\\frac{1}{2}$");
    expect(hover).toEqual({
      markdown: `![equation](data:image/svg+xml;base64,${btoa("<svg>x</svg>")})`,
      range: { startLineNumber: 1, startColumn: 3, endLineNumber: 1, endColumn: 16 },
    });
  });

  it("falls back to the documentation when the formula cannot be typeset", async () => {
    const { hover, lookup } = await hoverAt("a $\\fr|ac{1}{2}$ b", null);
    expect(hover).toEqual({ markdown: "frac doc", range: { startLineNumber: 1, startColumn: 4, endLineNumber: 1, endColumn: 9 } });
    expect(lookup.calls).toEqual(["command frac 17"]);
  });

  it.each([
    ["environment", "\\begin{pmat|rix}", "pmatrix doc", ["environment pmatrix"]],
    ["unknown command", "\\foo|bar", null, ["command foobar 7"]],
    ["plain text", "te|xt", null, []],
  ])("outside math: %s", async (_case, marked, markdown, calls) => {
    const { hover, renderMath, lookup } = await hoverAt(marked);
    expect(renderMath).not.toHaveBeenCalled();
    expect(hover?.markdown ?? null).toBe(markdown);
    expect(lookup.calls).toEqual(calls);
  });
});
