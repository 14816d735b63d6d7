import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { afterAll, describe, expect, it } from "vitest";
import { answerShortLinesAtOnce } from "./editorLineBreaksFastPathPlugin";

const modulePath = createRequire(import.meta.url).resolve(
  "monaco-editor/editor/common/viewModel/monospaceLineBreaksComputer.js",
);
const installed = readFileSync(modulePath, "utf8");

// The patched module, loaded from a temporary file whose imports point at the installed ones.
const folder = mkdtempSync(join(tmpdir(), "line-breaks-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));
async function loadPatched() {
  const patched = answerShortLinesAtOnce(installed).replace(
    /from '(\.[^']+)'/g,
    (_all, relative: string) => `from '${pathToFileURL(resolve(dirname(modulePath), relative)).href}'`,
  );
  const file = join(folder, "patched.mjs");
  writeFileSync(file, patched);
  return import(/* @vite-ignore */ pathToFileURL(file).href);
}

type Factory = {
  createLineBreaksComputer(...args: unknown[]): {
    addRequest(line: number, previous: null): void;
    finalize(): unknown[];
  };
};

function lineBreaks(FactoryClass: new (before: string, after: string) => Factory, lines: string[], column: number) {
  const factory = new FactoryClass("([{+", " \t})]?|/&.,;");
  const context = { getLineInjectedText: () => null, getLineContent: (line: number) => lines[line - 1] };
  const font = { typicalHalfwidthCharacterWidth: 8.4, typicalFullwidthCharacterWidth: 16.8, fontSize: 14 };
  const computer = factory.createLineBreaksComputer(context, font, 2, column, 1, "normal", false, false);
  lines.forEach((_, index) => computer.addRequest(index + 1, null));
  return JSON.parse(JSON.stringify(computer.finalize()));
}

// Lines around the wrapping column: printable ASCII of every length up to it and past it, with
// break characters in different places, and lines the short answer must leave to the walk.
function sampleLines(column: number): string[] {
  const words = "\\section{Intro} and $x_{1}^2$ with \\emph{words} % note, a-b (c) [d] e/f g.h;";
  const lines: string[] = [];
  for (let length = 0; length <= column + 12; length += 1) {
    for (let shift = 0; shift < 5; shift += 1) lines.push(words.repeat(4).slice(shift * 7, shift * 7 + length));
    lines.push("x".repeat(length));
  }
  lines.push("\tindented by a tab", "caf\u00e9 au lait", "\u65e5\u672c\u8a9e\u306e\u6587", "a\u0001b", "emoji \u{1F600} here");
  return lines;
}

describe("lines that cannot wrap answered at once", () => {
  it.each([10, 40, 64, 80])("gives the editor's own line breaks at a wrapping column of %i", async (column) => {
    const { MonospaceLineBreaksComputerFactory: Patched } = await loadPatched();
    const { MonospaceLineBreaksComputerFactory: Original } = await import(/* @vite-ignore */ pathToFileURL(modulePath).href);
    const lines = sampleLines(column);
    expect(lineBreaks(Patched, lines, column)).toEqual(lineBreaks(Original, lines, column));
  });

  it("inserts the answer once into the installed editor and refuses code that no longer matches", () => {
    expect(answerShortLinesAtOnce(installed).match(/\[\\x20-\\x7e\]/g)).toHaveLength(1);
    expect(() => answerShortLinesAtOnce("function createLineBreaks(a) {}")).toThrow(/review/);
  });
});
