import type { OpenFilesState } from "../features/files";
import type { LspSessionState } from "../features/language";
import type { StoreApi } from "zustand/vanilla";

/**
 * Tells the language server of the shown file once its text is held, and again when a server
 * becomes ready; answers how to stop. It follows the stores rather than the workspace's render:
 * the workspace would otherwise redraw as a large file's text arrives, just before the editor
 * takes it.
 */
export function tellServerOfShownFile(
  openFiles: StoreApi<Pick<OpenFilesState, "activeTab" | "fileContents">>,
  lsp: StoreApi<Pick<LspSessionState, "isReady" | "notifyOpen">>,
): () => void {
  let told: string | null = null;
  const tell = () => {
    const { activeTab, fileContents } = openFiles.getState();
    const held = activeTab !== null && fileContents[activeTab] !== undefined;
    // Only another shown file, its text's arrival or a server's readiness is news: the typed
    // changes and the session's own updates (a document opened or closed) are not.
    const moment = JSON.stringify([activeTab, held, lsp.getState().isReady]);
    if (moment === told) return;
    told = moment;
    if (activeTab !== null && held) lsp.getState().notifyOpen(activeTab, fileContents[activeTab]);
  };
  tell();
  const stops = [openFiles.subscribe(tell), lsp.subscribe(tell)];
  return () => {
    for (const stop of stops) stop();
  };
}
