// The open files: their tabs, the text the editor holds for each and the text
// last read from or written to disk.
import { createStore, type StoreApi } from "zustand/vanilla";
import { readFile, writeFile } from "../../api/files";
import { isMissingFile } from "../../lib/missingFile";
import { lastPathComponent, normalizePath } from "../../lib/paths";

export interface Tab {
  /** Normalised path. */
  path: string;
  name: string;
  dirty: boolean;
}

/** Texts by normalised path. */
export type TextsByPath = Readonly<Record<string, string>>;

export interface OpenFilesState {
  tabs: readonly Tab[];
  activeTab: string | null;
  /** The text the editor holds for each file (kept after its tab closes). */
  fileContents: TextsByPath;
  /** The text last read from or written to each file. */
  savedContents: TextsByPath;
  /**
   * Files whose first read failed (not text, or not readable). Their tabs show
   * no text, take no edits and are never written back, so a file that could
   * not be read is never overwritten.
   */
  readOnlyPaths: ReadonlySet<string>;
  /**
   * How often each path has stopped naming the file it named (moved away, moved onto, deleted).
   * The editor keeps a model per path with its undo history: a text shown under a newer count
   * starts that history anew, so undo in a file made later at the path never brings back the
   * earlier file's text.
   */
  pathGenerations: Readonly<Record<string, number>>;
  openFile: (path: string) => Promise<void>;
  closeTab: (path: string) => void;
  /**
   * The file, or the folder holding it, was deleted: its tab closes and its texts go, so a file made
   * later at the path is read; in a deleted folder, the texts of closed tabs go too.
   */
  forgetFile: (path: string) => void;
  renameTab: (oldPath: string, newPath: string) => void;
  updateContent: (path: string, text: string) => void;
  saveFile: (path: string) => Promise<void>;
  saveActiveFile: () => Promise<void>;
  reloadFile: (path: string) => Promise<void>;
  setActiveTab: (path: string) => void;
  /** Reloads the clean tabs of the changed paths (any spelling); tabs with unsaved edits stay. */
  handleFilesChanged: (paths: readonly string[]) => Promise<void>;
}

export type OpenFilesStore = StoreApi<OpenFilesState>;

function has(texts: TextsByPath, path: string): boolean {
  return Object.hasOwn(texts, path);
}

/** Whether a text is held for `path` that differs from what its file was last known to hold. */
export function hasUnsavedText(state: Pick<OpenFilesState, "fileContents" | "savedContents">, path: string): boolean {
  return has(state.fileContents, path) && state.fileContents[path] !== state.savedContents[path];
}

function withoutKey(texts: TextsByPath, path: string): Record<string, string> {
  const rest = { ...texts };
  delete rest[path];
  return rest;
}

function moveKey(texts: TextsByPath, from: string, to: string): TextsByPath {
  if (!has(texts, from)) return texts;
  return { ...withoutKey(texts, from), [to]: texts[from] };
}

function nextGeneration(generations: Readonly<Record<string, number>>, ...paths: string[]): Record<string, number> {
  const next = { ...generations };
  for (const path of paths) next[path] = (next[path] ?? 0) + 1;
  return next;
}

function setMember(set: ReadonlySet<string>, path: string, member: boolean): ReadonlySet<string> {
  if (set.has(path) === member) return set;
  const next = new Set(set);
  if (member) next.add(path);
  else next.delete(path);
  return next;
}

export function createOpenFilesStore(): OpenFilesStore {
  // Edits per path. A read that arrives after an edit made while it was under
  // way must not replace that edit: the edit count tells.
  const editCounts = new Map<string, number>();
  const editsOf = (path: string) => editCounts.get(path) ?? 0;

  return createStore<OpenFilesState>()((set, get) => {
    // The same list when no mark changes: the views that follow the tabs need not redraw.
    const markDirty = (tabs: readonly Tab[], path: string, dirty: boolean) =>
      tabs.some((tab) => tab.path === path && tab.dirty !== dirty)
        ? tabs.map((tab) => (tab.path === path ? { ...tab, dirty } : tab))
        : tabs;

    // The disk's text becomes the saved text; the held text (the user's edits) stays.
    const takeSavedText = (path: string, text: string) => {
      const state = get();
      const dirty = state.fileContents[path] !== text;
      set({ savedContents: { ...state.savedContents, [path]: text }, tabs: markDirty(state.tabs, path, dirty) });
    };

    // A tab with unsaved edits keeps them when its file changes on disk, but what the disk now
    // holds is read all the same: left at the older text, an undo back to it would mark the tab
    // clean over a file holding other text, and Ctrl+S would then write nothing.
    // Reads of one file answer in any order (the back end runs them side by side, and a slow disk
    // can hold one back). A reload is asked for because the file changed, so once one has been
    // taken, a read begun before it brings an older text: its answer is dropped (null).
    let readsStarted = 0;
    const reloadsTaken = new Map<string, number>();
    const readUnlessOutdated = async (path: string, isReload: boolean): Promise<string | null> => {
      const ticket = ++readsStarted;
      const text = await readFile({ path });
      if ((reloadsTaken.get(path) ?? 0) > ticket) return null;
      if (isReload) reloadsTaken.set(path, ticket);
      return text;
    };

    const readSavedText = async (path: string) => {
      const text = await readUnlessOutdated(path, true);
      if (text !== null) takeSavedText(path, text);
    };

    // Reads the file and takes its text as the held and saved text, unless the
    // text was edited meanwhile: then the edits stay and only the saved text
    // (what the disk holds) is taken.
    const readIntoStore = async (path: string, isReload: boolean) => {
      const editsBefore = editsOf(path);
      const text = await readUnlessOutdated(path, isReload);
      if (text === null) return;
      if (editsOf(path) !== editsBefore) {
        takeSavedText(path, text);
        return;
      }
      const state = get();
      const savedContents = { ...state.savedContents, [path]: text };
      set({
        fileContents: { ...state.fileContents, [path]: text },
        savedContents,
        tabs: markDirty(state.tabs, path, false),
        readOnlyPaths: setMember(state.readOnlyPaths, path, false),
      });
    };

    const reloadFile = (path: string) => readIntoStore(normalizePath(path), true);

    const writeHeldText = async (path: string) => {
      const { fileContents, savedContents, readOnlyPaths } = get();
      if (readOnlyPaths.has(path) || !has(fileContents, path)) return;
      const content = fileContents[path];
      // A text the file already holds is not written again: the write would
      // only put back an older text over a change made outside that the
      // watcher has not reported yet (a save runs before every compile).
      if (has(savedContents, path) && savedContents[path] === content) return;
      await writeFile({ path, content });
      const state = get();
      // Edits typed while the write was under way are not on disk yet.
      const dirty = state.fileContents[path] !== content;
      set({ savedContents: { ...state.savedContents, [path]: content }, tabs: markDirty(state.tabs, path, dirty) });
    };

    // One write per file at a time. The back end runs writes side by side, so of two saves in
    // quick succession the older text could reach the disk last, under a tab marked clean. A save
    // asked for while another one of the file is under way waits for it and then writes the text
    // held by then (nothing, when that one already wrote it).
    const writesUnderWay = new Map<string, Promise<void>>();
    const saveFile = async (rawPath: string) => {
      const path = normalizePath(rawPath);
      const previous = writesUnderWay.get(path);
      const write = () => writeHeldText(path);
      const turn = previous ? previous.then(write, write) : write();
      writesUnderWay.set(path, turn);
      try {
        await turn;
      } finally {
        if (writesUnderWay.get(path) === turn) writesUnderWay.delete(path);
      }
    };

    // A closed file's text is kept so its unsaved edits come back when it is opened again. Without
    // edits it is only the file as it was read, so a change on disk is read into it like into a
    // clean tab: opened again, the file shows what the disk holds and a save does not write the
    // older text back. (Forgetting the text instead would show the file's kept editor model
    // emptied while it is read again, an edit that could win over the read.)
    const closedCleanTexts = (changed: ReadonlySet<string>): string[] => {
      const state = get();
      return [...changed].filter(
        (path) =>
          !state.tabs.some((tab) => tab.path === path) &&
          has(state.fileContents, path) &&
          state.fileContents[path] === state.savedContents[path],
      );
    };

    return {
      tabs: [],
      activeTab: null,
      fileContents: {},
      savedContents: {},
      readOnlyPaths: new Set<string>(),
      pathGenerations: {},

      openFile: async (rawPath) => {
        const path = normalizePath(rawPath);
        const { tabs, fileContents } = get();
        const isOpen = tabs.some((tab) => tab.path === path);
        set({
          tabs: isOpen ? tabs : [...tabs, { path, name: lastPathComponent(path), dirty: false }],
          activeTab: path,
        });
        if (has(fileContents, path)) return;
        try {
          await readIntoStore(path, false);
        } catch (reason) {
          set({ readOnlyPaths: setMember(get().readOnlyPaths, path, true) });
          throw reason;
        }
      },

      closeTab: (rawPath) => {
        const path = normalizePath(rawPath);
        const { tabs, activeTab } = get();
        const remaining = tabs.filter((tab) => tab.path !== path);
        if (remaining.length === tabs.length) return;
        const nextActive = activeTab === path ? (remaining.at(-1)?.path ?? null) : activeTab;
        set({ tabs: remaining, activeTab: nextActive });
      },

      forgetFile: (rawPath) => {
        const deleted = normalizePath(rawPath);
        get().closeTab(deleted);
        const state = get();
        // Inside a deleted folder only closed tabs' texts go: an open tab there stays as it is.
        const gone = [
          deleted,
          ...Object.keys(state.fileContents).filter(
            (path) => path.startsWith(`${deleted}/`) && !state.tabs.some((tab) => tab.path === path),
          ),
        ];
        let { fileContents, savedContents, readOnlyPaths } = state;
        for (const path of gone) {
          // A read of the deleted file still under way must not bring its text back.
          editCounts.set(path, editsOf(path) + 1);
          fileContents = withoutKey(fileContents, path);
          savedContents = withoutKey(savedContents, path);
          readOnlyPaths = setMember(readOnlyPaths, path, false);
        }
        set({ fileContents, savedContents, readOnlyPaths, pathGenerations: nextGeneration(state.pathGenerations, ...gone) });
      },

      renameTab: (rawOldPath, rawNewPath) => {
        const oldPath = normalizePath(rawOldPath);
        const newPath = normalizePath(rawNewPath);
        if (oldPath === newPath) return;
        const state = get();
        // A tab still showing a file at the new path shows one that the move replaced.
        const tabs = state.tabs
          .filter((tab) => tab.path !== newPath || !state.tabs.some((other) => other.path === oldPath))
          .map((tab) => (tab.path === oldPath ? { ...tab, path: newPath, name: lastPathComponent(newPath) } : tab));
        const readOnly = state.readOnlyPaths.has(oldPath);
        // The moved text counts as an edit of the new path: a read of that path
        // begun before the move must not replace it. A read of the old path
        // begun before it must not bring its text back there either, where a
        // file made later at that name would show it instead of its own.
        editCounts.set(newPath, editsOf(newPath) + editsOf(oldPath) + 1);
        editCounts.set(oldPath, editsOf(oldPath) + 1);
        set({
          tabs,
          activeTab: state.activeTab === oldPath ? newPath : state.activeTab,
          fileContents: moveKey(state.fileContents, oldPath, newPath),
          savedContents: moveKey(state.savedContents, oldPath, newPath),
          readOnlyPaths: setMember(setMember(state.readOnlyPaths, oldPath, false), newPath, readOnly),
          pathGenerations: nextGeneration(state.pathGenerations, oldPath, newPath),
        });
      },

      updateContent: (rawPath, text) => {
        const path = normalizePath(rawPath);
        const state = get();
        if (state.readOnlyPaths.has(path)) return;
        editCounts.set(path, editsOf(path) + 1);
        set({
          fileContents: { ...state.fileContents, [path]: text },
          tabs: markDirty(state.tabs, path, text !== state.savedContents[path]),
        });
      },

      saveFile,

      saveActiveFile: async () => {
        const { activeTab } = get();
        if (activeTab !== null) await saveFile(activeTab);
      },

      reloadFile,

      setActiveTab: (rawPath) => {
        const path = normalizePath(rawPath);
        if (get().tabs.some((tab) => tab.path === path)) set({ activeTab: path });
      },

      handleFilesChanged: async (paths) => {
        const changed = new Set(paths.map(normalizePath));
        const closedClean = closedCleanTexts(changed);
        const changedTabs = get().tabs.filter((tab) => changed.has(tab.path));
        const clean = changedTabs
          .filter((tab) => !tab.dirty)
          .map((tab) => tab.path)
          .concat(closedClean);
        const dirty = changedTabs.filter((tab) => tab.dirty).map((tab) => tab.path);
        await Promise.all([
          // A file gone or no longer text leaves the edits and their dirty mark as they are.
          ...dirty.map((path) => readSavedText(path).catch(() => {})),
          ...clean.map((path) =>
            reloadFile(path).catch((reason) => {
              console.error("Reload failed:", path, reason);
              // The file is there but no longer reads as text (another program wrote other bytes
              // into it): the text held is not what it holds, and a save of that text would
              // overwrite its bytes. A file that is gone may be saved back from its tab.
              if (!isMissingFile(reason)) set({ readOnlyPaths: setMember(get().readOnlyPaths, path, true) });
              // A closed file found gone keeps no text of its own: a file made anew at its path,
              // opened before the watcher reports it, would show the deleted file's text. Opened
              // again while the read was under way, it is the user's tab, edits and all.
              else if (closedClean.includes(path) && !get().tabs.some((tab) => tab.path === path)) get().forgetFile(path);
            }),
          ),
        ]);
      },
    };
  });
}
