// The three window events by which components ask each other to navigate. Each is a CustomEvent on
// the window with its payload in `detail`; nothing answers.
import type { ForwardSearchResult } from "../api/types";

export const OPEN_FILE_EVENT = "lumeno:open-file";
export const GOTO_LINE_EVENT = "lumeno:goto-line";
export const SYNC_TO_PDF_EVENT = "lumeno:sync-to-pdf";

export interface OpenFileDetail {
  path: string;
}

/**
 * `line` is 1-based. `path` names the file the line belongs to: a sender that has just asked for
 * that file to be opened passes it, and the editor then moves to the line once that file is shown
 * with at least that many lines (instead of in whatever file it shows when the event arrives).
 */
export interface GotoLineDetail {
  line: number;
  path?: string;
}

export type SyncToPdfDetail = ForwardSearchResult;

export function sendOpenFile(path: string): void {
  dispatch<OpenFileDetail>(OPEN_FILE_EVENT, { path });
}

export function sendGotoLine(line: number, path?: string): void {
  dispatch<GotoLineDetail>(GOTO_LINE_EVENT, path === undefined ? { line } : { line, path });
}

/** Copies the seven result fields, so nothing else the caller's object holds travels along. */
export function sendSyncToPdf(result: ForwardSearchResult): void {
  const { page, x, y, h, v, width, height } = result;
  dispatch<SyncToPdfDetail>(SYNC_TO_PDF_EVENT, { page, x, y, h, v, width, height });
}

// Listeners get the detail as sent; senders outside this module may leave fields out, so each
// receiver checks the fields it uses. Each returns the function that removes the listener.
export function onOpenFile(handler: (detail: Partial<OpenFileDetail>) => void): () => void {
  return listen(OPEN_FILE_EVENT, handler);
}

export function onGotoLine(handler: (detail: Partial<GotoLineDetail>) => void): () => void {
  return listen(GOTO_LINE_EVENT, handler);
}

export function onSyncToPdf(handler: (detail: Partial<SyncToPdfDetail>) => void): () => void {
  return listen(SYNC_TO_PDF_EVENT, handler);
}

function dispatch<T>(name: string, detail: T): void {
  window.dispatchEvent(new CustomEvent<T>(name, { detail }));
}

function listen<T>(name: string, handler: (detail: Partial<T>) => void): () => void {
  const listener = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    handler(typeof detail === "object" && detail !== null ? (detail as Partial<T>) : {});
  };
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
