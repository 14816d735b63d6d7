// The update state the toolbar's account menu shows. The shell has no updater
// yet, so the check finds nothing and there is never an update to download:
// the status stays "idle" and the menu offers no update items.
import { createStore, type StoreApi } from "zustand/vanilla";
import { restartApp } from "../../api/shell";

export type UpdateStatus = "idle" | "checking" | "update-available" | "downloading" | "ready";

export interface UpdaterState {
  status: UpdateStatus;
  /** The offered release's version text. */
  version: string | null;
  /** Download progress in whole percent. */
  progress: number;
  checkForUpdate: () => Promise<void>;
  downloadAndInstall: () => Promise<void>;
  relaunch: () => Promise<void>;
}

export type UpdaterStore = StoreApi<UpdaterState>;

export function createUpdaterStore(): UpdaterStore {
  return createStore<UpdaterState>()(() => ({
    status: "idle",
    version: null,
    progress: 0,
    // Waits for the shell's updater: until it exists no update is ever found.
    checkForUpdate: async () => {},
    // Waits for the shell's updater: without a found update there is nothing to download.
    downloadAndInstall: async () => {},
    relaunch: () => restartApp(),
  }));
}
