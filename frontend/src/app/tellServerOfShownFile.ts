import type { OpenFilesState } from "../features/files";
import type { LspSessionState } from "../features/language";
import { afterNextPaint } from "../lib/afterNextPaint";
import type { StoreApi } from "zustand/vanilla";

/**
 * Tells the language server of the shown file once its text is held, and again when a server
 * becomes ready; answers how to stop. It follows the stores rather than the workspace's render:
 * the workspace would otherwise redraw as a large file's text arrives, just before the editor
 * takes it.
 *
 * The telling itself (the whole text, encoded and posted) waits for `later`, by default the task
 * after the next paint: a file's text arrives just before the editor draws it, and the server needs
 * the document only when it is asked about it. A request made sooner brings the server up to date
 * itself (it opens the document first), so nothing is asked about a document the server was not
 * given; a file told late is then already open and is not sent again.
 */
export function tellServerOfShownFile(
  openFiles: StoreApi<Pick<OpenFilesState, "activeTab" | "fileContents">>,
  lsp: StoreApi<Pick<LspSessionState, "isReady" | "notifyOpen">>,
  later: (run: () => void) => void = afterNextPaint,
): () => void {
  let told: string | null = null;
  let stopped = false;
  // The files shown since the last telling, in the order they were shown; each is told with the
  // text held when the telling runs.
  const due = new Set<string>();
  const tellDue = () => {
    const paths = [...due];
    due.clear();
    if (stopped) return;
    const { fileContents } = openFiles.getState();
    for (const path of paths) {
      const text = fileContents[path];
      if (text !== undefined) lsp.getState().notifyOpen(path, text);
    }
  };
  const tell = () => {
    const { activeTab, fileContents } = openFiles.getState();
    const held = activeTab !== null && fileContents[activeTab] !== undefined;
    // Only another shown file, its text's arrival or a server's readiness is news: the typed
    // changes and the session's own updates (a document opened or closed) are not.
    const moment = JSON.stringify([activeTab, held, lsp.getState().isReady]);
    if (moment === told) return;
    told = moment;
    if (activeTab === null || !held) return;
    const first = due.size === 0;
    due.delete(activeTab); // re-inserted last: the order of the latest showings
    due.add(activeTab);
    if (first) later(tellDue);
  };
  tell();
  const stops = [openFiles.subscribe(tell), lsp.subscribe(tell)];
  return () => {
    stopped = true;
    for (const stop of stops) stop();
  };
}
