// The language server of the open project folder and the documents it has been told about.
import { toast } from "sonner";
import { createStore, type StoreApi } from "zustand/vanilla";
import {
  lspDetectTexlab,
  lspDidChange,
  lspDidClose,
  lspDidOpen,
  lspDidSave,
  lspStart,
  lspStop,
} from "../../api/lsp";
import { normalizePath } from "../../lib/paths";
import { toFileUri } from "../../lib/uri";
import { languageForPath } from "../editor";
import { clearPageSession, setPageSession, type DocumentSync } from "./pageSession";
import { fetchTexlab } from "./texlabDownload";

export interface LspSessionState {
  /** Whether a server runs for the current folder (not drawn). */
  running: boolean;
  /** Normalised paths of the documents the running server was told about. */
  opened: ReadonlySet<string>;
  isReady: boolean;
  /** What the texlab download is doing while it runs, for the status bar; null otherwise. */
  downloadStatus: string | null;
  projectRoot: string | null;
  /**
   * Stops the server of the previous folder and starts one for `projectRoot` (none for null).
   * `texlivePath` is the TeX Live folder at this moment; a later change does not restart the server.
   */
  setProjectRoot(projectRoot: string | null, texlivePath: string | null): void;
  notifyOpen(path: string, text: string): void;
  notifyChange(path: string, text: string): void;
  notifyClose(path: string): void;
  notifySave(path: string): void;
  /**
   * Stops the server and leaves the page's providers without a session. A later `setProjectRoot`
   * takes the store up again (a view mounted a second time reuses its store).
   */
  dispose(): void;
}

export type LspSessionStore = StoreApi<LspSessionState>;

/** How a failed download is reported to the user (once per failure). */
export type DownloadFailureNotice = (reason: string) => void;

export const toastDownloadFailure: DownloadFailureNotice = (reason) =>
  toast.error(`Could not download texlab: ${reason}`, { duration: 8000 });

/** Only LaTeX and BibTeX files ever reach the server. */
export function isLspDocument(path: string): boolean {
  const language = languageForPath(path);
  return language === "latex" || language === "bibtex";
}

export function createLspSessionStore(onDownloadFailed: DownloadFailureNotice = toastDownloadFailure): LspSessionStore {
  // Last version sent per document URI. Stopping the server keeps it: a document opened to the
  // next server goes on counting.
  const versions = new Map<string, number>();
  // The text each document was last sent with. The back end keeps the document calls in the
  // order they are made, so a request made after a notification needs nothing more than this.
  const sent = new Map<string, string>();
  // Every start and stop takes a new generation; a start whose generation is no longer current
  // was cancelled.
  let generation = 0;
  // Set once lsp_start has been sent for the current generation: from then on a server may run
  // even though the start has not answered yet.
  let startSent = false;
  let disposed = false;
  let download: Promise<string> | null = null;

  const nextVersion = (uri: string) => {
    const version = (versions.get(uri) ?? 0) + 1;
    versions.set(uri, version);
    return version;
  };

  return createStore<LspSessionState>()((set, get) => {
    const stopServer = () => {
      generation += 1;
      const wasStarted = startSent || get().running;
      startSent = false;
      sent.clear();
      if (get().running) set({ running: false, opened: new Set(), isReady: false });
      if (wasStarted) lspStop().catch(() => {});
    };

    // One download at a time, shared by the starts that need it: a folder opened while texlab is
    // still downloading waits for the same download instead of starting a second one.
    const texlabPath = async (): Promise<string | null> => {
      const found = await lspDetectTexlab();
      if (found) return found;
      if (!download) {
        console.log("[LSP] texlab not found, downloading...");
        set({ downloadStatus: "Downloading texlab..." });
        download = fetchTexlab((message) => {
          console.log("[LSP] Download:", message);
          if (!disposed && message !== "") set({ downloadStatus: message });
        });
        download.then(
          () => {
            download = null;
            if (!disposed) set({ downloadStatus: null });
          },
          (reason: unknown) => {
            download = null;
            if (disposed) return;
            set({ downloadStatus: null });
            console.error("[LSP] Failed to download texlab:", reason);
            onDownloadFailed(String(reason));
          },
        );
      }
      try {
        return await download;
      } catch {
        return null; // reported once, above, however many starts waited for it
      }
    };

    const start = async (projectRoot: string, texlivePath: string | null, startGeneration: number) => {
      const current = () => startGeneration === generation;
      try {
        const path = await texlabPath();
        if (path === null || !current()) return;
        startSent = true;
        await lspStart({ projectRoot, texlabPath: path, texlivePath });
        if (!current()) {
          // Nothing will replace this server: the store was disposed or no folder is open.
          if (get().projectRoot === null) lspStop().catch(() => {});
          return;
        }
        set({ running: true, opened: new Set(), isReady: true });
        console.log("[LSP] Ready");
      } catch (error) {
        if (current()) startSent = false;
        console.error("[LSP] Failed to start:", error);
      }
    };

    const send = (path: string, notification: () => Promise<unknown>, text: string) => {
      notification().catch(() => {});
      sent.set(path, text);
    };

    const open = (path: string, text: string) => {
      set((state) => ({ opened: new Set(state.opened).add(path) }));
      const uri = toFileUri(path);
      const version = nextVersion(uri);
      send(path, () => lspDidOpen({ uri, languageId: languageForPath(path), version, text: serverText(text) }), text);
    };

    const change = (rawPath: string, text: string) => {
      const path = normalizePath(rawPath);
      if (!get().running || !isLspDocument(path)) return;
      if (!get().opened.has(path)) return open(path, text);
      // The server already holds this text (a request brought it up to date first).
      if (sent.get(path) === text) return;
      const uri = toFileUri(path);
      const version = nextVersion(uri);
      send(path, () => lspDidChange({ uri, version, text: serverText(text) }), text);
    };

    const sync: DocumentSync = { syncDocument: change };

    // Joined to the page when a folder is first given rather than when the store is made: a store
    // that is made but never used (a discarded render) must not take the page's session slot.
    const onPageHide = () => stopServer();
    let attached = false;
    const attach = () => {
      if (attached) return;
      attached = true;
      disposed = false;
      setPageSession(sync);
      if (typeof window !== "undefined") window.addEventListener("pagehide", onPageHide);
    };
    const detach = () => {
      if (!attached) return;
      attached = false;
      clearPageSession(sync);
      if (typeof window !== "undefined") window.removeEventListener("pagehide", onPageHide);
    };

    return {
      running: false,
      opened: new Set(),
      isReady: false,
      downloadStatus: null,
      projectRoot: null,

      setProjectRoot(projectRoot, texlivePath) {
        attach();
        const previous = get().projectRoot;
        if (previous === projectRoot || (previous !== null && projectRoot !== null && normalizePath(previous) === normalizePath(projectRoot))) {
          return;
        }
        stopServer();
        set({ projectRoot });
        if (projectRoot !== null) void start(projectRoot, texlivePath, generation);
      },

      notifyOpen(rawPath, text) {
        const path = normalizePath(rawPath);
        if (!get().running || !isLspDocument(path) || get().opened.has(path)) return;
        open(path, text);
      },

      notifyChange: change,

      notifyClose(rawPath) {
        const path = normalizePath(rawPath);
        if (!get().running || !isLspDocument(path) || !get().opened.has(path)) return;
        set((state) => {
          const opened = new Set(state.opened);
          opened.delete(path);
          return { opened };
        });
        const uri = toFileUri(path);
        versions.delete(uri);
        sent.delete(path);
        lspDidClose({ uri }).catch(() => {});
      },

      notifySave(rawPath) {
        const path = normalizePath(rawPath);
        if (!get().running || !isLspDocument(path)) return;
        lspDidSave({ uri: toFileUri(path) }).catch(() => {});
      },

      dispose() {
        stopServer();
        disposed = true;
        set({ projectRoot: null, downloadStatus: null });
        detach();
      },
    };
  });
}

// The editor keeps a file's byte-order mark beside its first line, so its columns there do not count
// it: the server, given the mark, would place every finding on that line one column off.
function serverText(text: string): string {
  return text.startsWith("\uFEFF") ? text.slice(1) : text;
}
