// What the explorer's menu items do. A failing command is only logged: the
// rest of the action (the follow-up call, the refresh, the open) is skipped.
import { createDirectory, createFile, deleteEntry, renameEntry } from "../../api/files";
import { parentPath } from "../../lib/paths";
import { entryAt } from "./entryAt";
import { nameTaken } from "./entryNames";

export type EntryKind = "file" | "folder";

export interface ExplorerCallbacks {
  refreshTree: () => Promise<void>;
  /** May answer with a promise that rejects when the file cannot be read. */
  onOpenFile: (path: string) => void | Promise<void>;
  onFileDeleted: (path: string) => void;
  onFileRenamed: (oldPath: string, newPath: string) => void;
}

// The input checks names against the entries the tree lists, which leaves out hidden ones
// (".latexmkrc") and anything made since the listing, and creating or renaming onto a file empties or
// replaces it: the disk is asked as well (`entryAt`) before either goes ahead.

/** The folder's path as listed, "/", then the name (a native parent gives mixed separators). */
export function childPath(parent: string, name: string): string {
  return `${parent}/${name}`;
}

export async function createEntry(
  kind: EntryKind,
  parent: string,
  name: string,
  callbacks: Pick<ExplorerCallbacks, "refreshTree" | "onOpenFile">,
): Promise<void> {
  const path = childPath(parent, name);
  try {
    if (kind === "file") {
      if (await entryAt(path)) throw new Error(nameTaken(name));
      await createFile({ path });
    } else {
      await createDirectory({ path });
    }
  } catch (reason) {
    console.error("Create failed:", reason);
    return;
  }
  await callbacks.refreshTree();
  if (kind === "file") openFileOf(path, callbacks.onOpenFile);
}

/** Opens a file from the tree; its tab shows a failed read, so the rejection is only logged. */
export function openFileOf(path: string, onOpenFile: ExplorerCallbacks["onOpenFile"]): void {
  Promise.resolve(onOpenFile(path)).catch((reason) => console.error("Open failed:", reason));
}

export async function renameEntryTo(
  oldPath: string,
  name: string,
  callbacks: Pick<ExplorerCallbacks, "refreshTree" | "onFileRenamed">,
): Promise<void> {
  const newPath = childPath(parentPath(oldPath), name);
  try {
    if (await entryAt(newPath)) throw new Error(nameTaken(name));
    await renameEntry({ oldPath, newPath });
  } catch (reason) {
    console.error("Rename failed:", reason);
    return;
  }
  callbacks.onFileRenamed(oldPath, newPath);
  await callbacks.refreshTree();
}

export async function deleteEntryAt(
  path: string,
  callbacks: Pick<ExplorerCallbacks, "refreshTree" | "onFileDeleted">,
): Promise<void> {
  try {
    await deleteEntry({ path });
  } catch (reason) {
    console.error("Delete failed:", reason);
    return;
  }
  callbacks.onFileDeleted(path);
  await callbacks.refreshTree();
}

/** Puts the path on the clipboard; a refused write is of no consequence. */
export function copyPath(path: string): void {
  try {
    navigator.clipboard.writeText(path).catch(() => {});
  } catch {
    // No clipboard in this context.
  }
}
