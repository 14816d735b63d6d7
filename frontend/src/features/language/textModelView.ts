// What the hover reads of an editor model; the editor component's text model has this shape.
import type { EditorPosition } from "./editorRange";

export interface TextModelView {
  /** 1-based line number. */
  getLineContent(lineNumber: number): string;
  getValue(): string;
  /** 0-based offset of a 1-based position. */
  getOffsetAt(position: EditorPosition): number;
  getPositionAt(offset: number): EditorPosition;
}
