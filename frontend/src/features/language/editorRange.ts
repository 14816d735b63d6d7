// Ranges and positions as the editor counts them (lines and columns from 1), and the language
// server's (from 0). Plain objects of the editor component's shape, so this module loads without it.
import type { LspPosition, LspRange } from "../../api/types";

export interface EditorRange {
  startLineNumber: number;
  startColumn: number;
  endLineNumber: number;
  endColumn: number;
}

export interface EditorPosition {
  lineNumber: number;
  column: number;
}

export function toEditorRange(range: LspRange): EditorRange {
  return {
    startLineNumber: range.start.line + 1,
    startColumn: range.start.character + 1,
    endLineNumber: range.end.line + 1,
    endColumn: range.end.character + 1,
  };
}

export function toServerPosition(position: EditorPosition): LspPosition {
  return { line: position.lineNumber - 1, character: position.column - 1 };
}

/** A server range as the server may send it: anything else is not a range. */
export function isLspRange(value: unknown): value is LspRange {
  if (!isObject(value)) return false;
  return isLspPosition(value.start) && isLspPosition(value.end);
}

function isLspPosition(value: unknown): value is LspPosition {
  return isObject(value) && typeof value.line === "number" && typeof value.character === "number";
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
