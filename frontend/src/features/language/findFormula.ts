// The formula around a hovered position. Delimiters are found by plain text search: comments,
// verbatim text and escaped dollars beyond the hovered line are not told apart, which is good
// enough for a preview and keeps the search cheap on every hover.
import type { EditorPosition, EditorRange } from "./editorRange";
import type { TextModelView } from "./textModelView";

export interface FormulaMatch {
  /** The formula with its delimiters, or with its \begin and \end. */
  latex: string;
  range: EditorRange;
}

export const MATH_ENVIRONMENTS = [
  "equation",
  "equation*",
  "align",
  "align*",
  "gather",
  "gather*",
  "multline",
  "multline*",
  "split",
  "aligned",
  "gathered",
  "cases",
  "matrix",
  "bmatrix",
  "pmatrix",
  "vmatrix",
  "Vmatrix",
  "Bmatrix",
  "smallmatrix",
  "array",
  "flalign",
  "flalign*",
] as const;

const DELIMITER_PAIRS: readonly (readonly [string, string])[] = [
  ["\\(", "\\)"],
  ["$$", "$$"],
  ["\\[", "\\]"],
  ...MATH_ENVIRONMENTS.map((name) => [`\\begin{${name}}`, `\\end{${name}}`] as const),
];

export function findFormulaAtPosition(model: TextModelView, position: EditorPosition): FormulaMatch | null {
  const inline = inlineFormulaOnLine(model.getLineContent(position.lineNumber), position.column - 1);
  if (inline) {
    const { lineNumber } = position;
    return {
      latex: inline.latex,
      range: { startLineNumber: lineNumber, startColumn: inline.start + 1, endLineNumber: lineNumber, endColumn: inline.end + 1 },
    };
  }
  const text = model.getValue();
  const offset = model.getOffsetAt(position);
  for (const [open, close] of DELIMITER_PAIRS) {
    const found = enclosingPair(text, open, close, offset);
    if (!found) continue;
    const start = model.getPositionAt(found.start);
    const end = model.getPositionAt(found.end);
    return {
      latex: text.slice(found.start, found.end),
      range: { startLineNumber: start.lineNumber, startColumn: start.column, endLineNumber: end.lineNumber, endColumn: end.column },
    };
  }
  return null;
}

/** `$...$` on one line holding index `hovered`, both dollars counting as inside; `end` is exclusive. */
export function inlineFormulaOnLine(line: string, hovered: number): { latex: string; start: number; end: number } | null {
  let index = 0;
  while (index < line.length) {
    if (!opensInlineFormula(line, index)) {
      index += 1;
      continue;
    }
    const close = closingDollar(line, index + 1);
    if (close < 0) return null; // an unclosed dollar ends the search on this line
    if (hovered >= index && hovered <= close) return { latex: line.slice(index, close + 1), start: index, end: close + 1 };
    index = close + 1;
  }
  return null;
}

function opensInlineFormula(line: string, index: number): boolean {
  return line[index] === "$" && line[index + 1] !== "$" && (index === 0 || line[index - 1] !== "\\");
}

function closingDollar(line: string, from: number): number {
  for (let index = from; index < line.length; index += 1) {
    if (line[index] === "$" && line[index - 1] !== "\\") return index;
  }
  return -1;
}

/**
 * The first `open`...`close` pair, in text order, whose span holds `offset`; the offset just after
 * `close` still counts. Each opener pairs with the next closer after it; `end` is exclusive.
 */
export function enclosingPair(text: string, open: string, close: string, offset: number): { start: number; end: number } | null {
  let from = 0;
  for (;;) {
    const start = text.indexOf(open, from);
    if (start < 0) return null;
    const closeAt = text.indexOf(close, start + open.length);
    if (closeAt < 0) return null;
    const end = closeAt + close.length;
    if (start <= offset && offset <= end) return { start, end };
    from = end;
  }
}

export interface MathContent {
  content: string;
  display: boolean;
}

export function splitMathDelimiters(text: string): MathContent {
  const trimmed = text.trim();
  const inner = (cut: number) => trimmed.slice(cut, trimmed.length - cut).trim();
  if (trimmed.startsWith("$$") && trimmed.endsWith("$$")) return { content: inner(2), display: true };
  if (trimmed.startsWith("$") && trimmed.endsWith("$")) return { content: inner(1), display: false };
  if (trimmed.startsWith("\\[") && trimmed.endsWith("\\]")) return { content: inner(2), display: true };
  if (trimmed.startsWith("\\(") && trimmed.endsWith("\\)")) return { content: inner(2), display: false };
  // An environment, or anything else, is typeset whole as display math.
  return { content: trimmed, display: true };
}
