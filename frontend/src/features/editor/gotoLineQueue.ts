// Where a go-to-line request lands. A request that names its file waits until the editor shows
// that file holding the line: opening a file first shows its tab empty and fills it when the read
// completes, so moving at the first showing would put the caret on line 1 of an empty model.
import { normalizePath } from "../../lib/paths";
import type { GotoLineDetail } from "../../lib/windowEvents";

/** The file the editor shows, and how many lines its model holds. */
export interface ShownFile {
  path: string;
  lineCount: number;
}

export interface GotoLineQueue {
  /** A `lumeno:goto-line` request arrived: the line to reveal at once, or null. */
  receive(detail: Partial<GotoLineDetail>, shown: ShownFile | null): number | null;
  /** The editor has just shown a file: a waiting line to reveal in it now, or null. */
  afterShow(shown: ShownFile): number | null;
}

interface WaitingLine {
  /** The file as the open-files store keys it, so every spelling of its path names it. */
  file: string;
  line: number;
  /** The target has been shown; showing another file after that means the user moved on. */
  seen: boolean;
}

export function createGotoLineQueue(): GotoLineQueue {
  // One slot: the newest request replaces any older one.
  let waiting: WaitingLine | null = null;

  const take = (shown: ShownFile): number | null => {
    if (!waiting) return null;
    if (normalizePath(shown.path) !== waiting.file) {
      if (waiting.seen) waiting = null;
      return null;
    }
    waiting.seen = true;
    if (shown.lineCount < waiting.line) return null;
    const { line } = waiting;
    waiting = null;
    return line;
  };

  return {
    receive(detail, shown) {
      const { line, path } = detail;
      if (typeof line !== "number" || !Number.isInteger(line) || line < 1) return null;
      if (typeof path !== "string" || path === "") {
        waiting = null;
        return shown ? line : null;
      }
      waiting = { file: normalizePath(path), line, seen: false };
      return shown ? take(shown) : null;
    },
    afterShow: take,
  };
}
