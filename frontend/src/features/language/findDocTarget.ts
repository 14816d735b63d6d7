// The environment or command name under a hovered position, for the built-in documentation.
import type { EditorPosition, EditorRange } from "./editorRange";
import type { TextModelView } from "./textModelView";

export interface DocTarget {
  kind: "environment" | "command";
  /** Without the backslash; a star is part of the name ("section*"). */
  name: string;
  range: EditorRange;
}

const ENVIRONMENT = /\\(?:begin|end)\{([a-zA-Z*]+)\}/g;
const COMMAND = /\\([a-zA-Z@*]+)/g;

export function findDocTarget(model: Pick<TextModelView, "getLineContent">, position: EditorPosition): DocTarget | null {
  const { lineNumber } = position;
  const line = model.getLineContent(lineNumber);
  const hovered = position.column - 1;
  const onLine = (start: number, end: number): EditorRange => ({
    startLineNumber: lineNumber,
    startColumn: start + 1,
    endLineNumber: lineNumber,
    endColumn: end + 1,
  });
  for (const match of line.matchAll(ENVIRONMENT)) {
    const name = match[1];
    const start = match.index + match[0].length - 1 - name.length;
    const end = start + name.length;
    // The closing brace counts as part of the name.
    if (start <= hovered && hovered <= end) return { kind: "environment", name, range: onLine(start, end) };
  }
  for (const match of line.matchAll(COMMAND)) {
    const start = match.index;
    const end = start + match[0].length;
    if (start <= hovered && hovered < end) return { kind: "command", name: match[1], range: onLine(start, end) };
  }
  return null;
}
