// A text model over a plain string, for tests of what the hover reads.
import type { EditorPosition } from "./editorRange";
import type { TextModelView } from "./textModelView";

export function textModel(text: string): TextModelView {
  const lines = text.split("\n");
  const lineStarts: number[] = [0];
  for (const line of lines.slice(0, -1)) lineStarts.push(lineStarts[lineStarts.length - 1] + line.length + 1);
  return {
    getLineContent: (lineNumber) => lines[lineNumber - 1] ?? "",
    getValue: () => text,
    getOffsetAt: ({ lineNumber, column }) => lineStarts[lineNumber - 1] + column - 1,
    getPositionAt: (offset): EditorPosition => {
      let line = lineStarts.length - 1;
      while (line > 0 && lineStarts[line] > offset) line -= 1;
      return { lineNumber: line + 1, column: offset - lineStarts[line] + 1 };
    },
  };
}

/** The position of the first "|" in `marked`, and the text without it. */
export function caretIn(marked: string): { text: string; position: EditorPosition } {
  const offset = marked.indexOf("|");
  const text = marked.slice(0, offset) + marked.slice(offset + 1);
  return { text, position: textModel(text).getPositionAt(offset) };
}
