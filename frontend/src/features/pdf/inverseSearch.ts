// Inverse search: a spot on a page to its source line.
import { synctexInverse } from "../../api/synctex";
import type { InverseSearchResult } from "../../api/types";
import { sendGotoLine, sendOpenFile } from "../../lib/windowEvents";

export interface InverseSearchRequest {
  page: number;
  x: number;
  y: number;
  pdfPath: string;
  texlivePath: string | null;
}

/**
 * Asks SyncTeX for the source of the spot and goes there. A refusal is only written to the
 * console.
 */
export async function runInverseSearch(request: InverseSearchRequest, activeFile: string | null): Promise<void> {
  let result: InverseSearchResult;
  try {
    result = await synctexInverse(request);
  } catch (error) {
    console.warn("SyncTeX inverse lookup failed:", error);
    return;
  }
  goToSource(result, activeFile);
}

/**
 * Opens the result's file when the editor shows another one, and asks for the line at once: a
 * line request that names its file waits until the editor shows that file (no fixed pause).
 * With no file open there is no editor to move, and only the line is asked for.
 */
export function goToSource({ file, line }: InverseSearchResult, activeFile: string | null): void {
  if (!file || !(line > 0)) return;
  if (activeFile === null) {
    sendGotoLine(line);
    return;
  }
  if (activeFile !== file) sendOpenFile(file);
  sendGotoLine(line, file);
}
