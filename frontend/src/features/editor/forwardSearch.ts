// Ctrl/Cmd+Alt+J: from the caret in the editor to the matching spot of the PDF.
import { synctexForward } from "../../api/synctex";
import { sendSyncToPdf } from "../../lib/windowEvents";

type KeyState = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey">;

/** Only the lower-case key value counts: with Shift held the key is "J", another shortcut. */
export function isForwardSearchKey(event: KeyState): boolean {
  return event.key === "j" && event.altKey && (event.ctrlKey || event.metaKey);
}

export interface ForwardSearchRequest {
  filePath: string | null;
  /** The caret, 1-based; null without an editor. */
  caret: { lineNumber: number; column: number } | null;
  pdfPath: string | null;
  texlivePath: string | null;
}

/** Asks SyncTeX for the caret's output and tells the PDF pane; a failure only reaches the console. */
export async function runForwardSearch({ filePath, caret, pdfPath, texlivePath }: ForwardSearchRequest): Promise<void> {
  if (!caret || !filePath || !pdfPath) return;
  try {
    const result = await synctexForward({
      texFile: filePath,
      line: caret.lineNumber,
      column: caret.column,
      pdfPath,
      texlivePath,
    });
    sendSyncToPdf(result);
  } catch (error) {
    console.warn("SyncTeX forward lookup failed:", error);
  }
}
