// The open project folder and its tree.
import { createStore, type StoreApi } from "zustand/vanilla";
import { useStore } from "zustand";
import { readDirectory } from "../../api/files";
import { openFolderDialog } from "../../api/shell";
import type { FileEntry } from "../../api/types";
import { lastPathComponent } from "../../lib/paths";

export interface FileTreeState {
  /** The folder exactly as it was chosen (native form). */
  projectRoot: string | null;
  projectName: string | null;
  tree: FileEntry[];
  /**
   * The folder `tree` was read from: while another folder's tree is being read, the one shown is
   * still the previous folder's.
   */
  treeRoot: string | null;
  /** The message of the last failed folder read. */
  error: string | null;
  /** Asks for a folder and opens it; the chosen path, or null when none was opened. */
  openFolder: () => Promise<string | null>;
  openPath: (path: string) => Promise<void>;
  refreshTree: () => Promise<void>;
}

export type FileTreeStore = StoreApi<FileTreeState>;

function messageOf(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}

function projectNameOf(path: string): string {
  return lastPathComponent(path) || path;
}

export function createFileTreeStore(): FileTreeStore {
  // Reads answer in any order: a listing is shown only when no later-started
  // read has been shown yet and it is still of the open folder, so a slow
  // answer for the previous folder never replaces the new folder's tree.
  let readsStarted = 0;
  let newestShown = 0;

  return createStore<FileTreeState>()((set, get) => {
    const readTree = async (path: string): Promise<FileEntry[] | null> => {
      const ticket = ++readsStarted;
      const tree = await readDirectory({ path });
      if (ticket < newestShown || get().projectRoot !== path) return null;
      newestShown = ticket;
      return tree;
    };

    const openPath = async (path: string) => {
      set({ projectRoot: path, projectName: projectNameOf(path), error: null });
      try {
        const tree = await readTree(path);
        if (tree !== null) set({ tree, treeRoot: path });
      } catch (reason) {
        if (get().projectRoot === path) set({ error: messageOf(reason) });
      }
    };

    return {
      projectRoot: null,
      projectName: null,
      tree: [],
      treeRoot: null,
      error: null,

      openFolder: async () => {
        let chosen: string | null;
        try {
          chosen = await openFolderDialog();
        } catch (reason) {
          set({ error: messageOf(reason) });
          return null;
        }
        if (chosen === null) return null;
        await openPath(chosen);
        return chosen;
      },

      openPath,

      refreshTree: async () => {
        const root = get().projectRoot;
        if (root === null) return;
        try {
          const tree = await readTree(root);
          // A folder that could not be read when it was opened (a drive not yet mounted, a folder
          // made again) shows its tree once it can be: the error view would hide it for good.
          if (tree !== null) set({ tree, treeRoot: root, error: null });
        } catch (reason) {
          console.error("[useFileTree] Failed to refresh tree:", reason);
        }
      },
    };
  });
}

/** The whole folder state, redrawn on every change. */
export function useFileTree(store: FileTreeStore): FileTreeState {
  return useStore(store);
}
