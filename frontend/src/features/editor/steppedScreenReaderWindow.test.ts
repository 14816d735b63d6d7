import { describe, expect, it } from "vitest";
import { SimplePagedScreenReaderStrategy } from "monaco-editor/editor/browser/controller/editContext/screenReaderUtils";
import type { ScreenReaderViewModel } from "monaco-editor/editor/browser/controller/editContext/screenReaderUtils";
import { Range } from "monaco-editor/editor/common/core/range";
import { Selection } from "monaco-editor/editor/common/core/selection";
import { cutStepped, steppedCut } from "./steppedScreenReaderWindow";

interface Spot {
  lineNumber: number;
  column: number;
}

// A text without wrapping (view and model lines are the same), with the line end it is stored with.
class TextStandIn implements ScreenReaderViewModel {
  lines: string[];
  readonly model: { getEOL(): string };
  constructor(text: string, readonly eol: "\n" | "\r\n") {
    this.lines = text.split("\n");
    this.model = { getEOL: () => eol };
  }
  private offsetOf(at: Spot, eol: string): number {
    let offset = 0;
    for (let line = 1; line < at.lineNumber; line += 1) offset += this.lines[line - 1].length + eol.length;
    return offset + at.column - 1;
  }
  getValueInRange(range: Range): string {
    const all = this.lines.join("\n");
    return all.slice(this.offsetOf(range.getStartPosition(), "\n"), this.offsetOf(range.getEndPosition(), "\n"));
  }
  getValueLengthInRange(range: Range): number {
    return this.getValueInRange(range).length;
  }
  getLineCount(): number {
    return this.lines.length;
  }
  getLineMaxColumn(lineNumber: number): number {
    return this.lines[lineNumber - 1].length + 1;
  }
  modifyPosition(at: Spot, offset: number): Spot {
    let left = this.offsetOf(at, this.eol) + offset;
    for (let line = 1; line <= this.lines.length; line += 1) {
      const length = this.lines[line - 1].length;
      if (left <= length) return { lineNumber: line, column: left + 1 };
      left -= length + this.eol.length;
    }
    throw new Error("offset past the end");
  }
  type(at: Spot, character: string): Spot {
    const line = this.lines[at.lineNumber - 1];
    this.lines[at.lineNumber - 1] = line.slice(0, at.column - 1) + character + line.slice(at.column - 1);
    return { lineNumber: at.lineNumber, column: at.column + 1 };
  }
}

const strategy = new SimplePagedScreenReaderStrategy();
const caretAt = (at: Spot) => new Selection(at.lineNumber, at.column, at.lineNumber, at.column);
const stepped = (text: TextStandIn, at: Spot) => cutStepped(text, strategy.fromEditorSelection(text, caretAt(at), 10, false));
const exact = (text: TextStandIn, at: Spot) => strategy.fromEditorSelection(text, caretAt(at), 10, true);

describe("the cut before the caret", () => {
  it.each([
    [0, 0],
    [500, 0],
    [749, 0],
    [750, 500],
    [1249, 500],
    [1250, 1000],
  ])("%i characters before the caret lose %i", (length, cut) => {
    expect(steppedCut(length)).toBe(cut);
  });
});

describe("the screen-reader window cut in steps", () => {
  const longLine = "word ".repeat(600);
  const paragraphs = Array.from({ length: 12 }, (_, i) => `Line ${i} ` + "text ".repeat(40)).join("\n");
  // The last column: how often, at least, an exact cut at 500 characters rewrote the box in those 300 keys.
  it.each<[string, string, "\n" | "\r\n", Spot, number]>([
    ["one long line, the caret past 1,000 characters", longLine, "\n", { lineNumber: 1, column: 1200 }, 300],
    ["one long line, the caret near its start", longLine, "\n", { lineNumber: 1, column: 40 }, 0],
    ["lines of 200 characters, the caret on the page's last line", paragraphs, "\n", { lineNumber: 10, column: 150 }, 300],
    ["the same with CRLF line ends", paragraphs, "\r\n", { lineNumber: 10, column: 150 }, 290],
    ["the caret on the next page, 236 characters into it", paragraphs, "\r\n", { lineNumber: 12, column: 30 }, 38],
  ])("%s", (_name, source, eol, caret, exactRewritesSeen) => {
    const text = new TextStandIn(source, eol);
    let at = caret;
    let window = stepped(text, at);
    let rewrites = 0;
    let exactRewrites = 0;
    let exactWindow = exact(text, at);
    for (let typed = 0; typed < 300; typed += 1) {
      // What a typed "x" leaves in the box before the editor writes it again.
      const low = Math.min(window.selectionStart, window.selectionEnd);
      const native = window.value.slice(0, low) + "x" + window.value.slice(low);
      const exactLow = Math.min(exactWindow.selectionStart, exactWindow.selectionEnd);
      const exactNative = exactWindow.value.slice(0, exactLow) + "x" + exactWindow.value.slice(exactLow);
      at = text.type(at, "x");
      window = stepped(text, at);
      exactWindow = exact(text, at);
      if (window.value !== native) rewrites += 1;
      if (exactWindow.value !== exactNative) exactRewrites += 1;

      // The window holds the text from the position it names up to the caret, and no more than
      // 750 characters of it.
      const before = window.value.slice(0, Math.min(window.selectionStart, window.selectionEnd));
      const start = window.startPositionWithinEditor;
      expect(before.length).toBeLessThanOrEqual(750);
      expect(text.getValueInRange(new Range(start.lineNumber, start.column, at.lineNumber, at.column))).toBe(before);
      expect(window.newlineCountBeforeSelection).toBe(at.lineNumber - start.lineNumber);
    }
    // At most one step in 300 characters; the exact cut rewrote the box on every key once it cut.
    expect(rewrites).toBeLessThanOrEqual(1);
    expect(exactRewrites).toBeGreaterThanOrEqual(exactRewritesSeen);
  });

  it("leaves a window that needs no cut as the editor made it", () => {
    const text = new TextStandIn("short\nlines\nonly", "\n");
    const at = { lineNumber: 2, column: 3 };
    expect(stepped(text, at)).toEqual(exact(text, at));
  });
});
