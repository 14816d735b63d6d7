import { describe, expect, it } from "vitest";
import { tinyPdf } from "./tinyPdf";

// A wrong offset or length would not fail the drawing: the renderer rebuilds a broken file's
// table by scanning it, which is the slow path the warm-up is meant to leave alone.
describe("tinyPdf", () => {
  const bytes = tinyPdf();
  const text = Array.from(bytes, (byte) => String.fromCharCode(byte)).join("");

  it("points its cross-reference table at each object and its start at the table", () => {
    const startxref = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)?.[1]);
    expect(text.startsWith("xref\n", startxref)).toBe(true);
    const entries = [...text.slice(startxref).matchAll(/^(\d{10}) 00000 n $/gm)].map((match) => Number(match[1]));
    expect(entries.length).toBeGreaterThan(0);
    entries.forEach((offset, index) => expect(text.startsWith(`${index + 1} 0 obj\n`, offset)).toBe(true));
  });

  it("gives each stream its own length", () => {
    const streams = [...text.matchAll(/\/Length (\d+) >>\nstream\n/g)];
    expect(streams.length).toBeGreaterThan(0);
    for (const match of streams) {
      const start = (match.index ?? 0) + match[0].length;
      expect(text.startsWith("\nendstream", start + Number(match[1]))).toBe(true);
    }
  });
});
