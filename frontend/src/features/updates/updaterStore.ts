// The update state the toolbar's account menu shows: one check at start, the
// download with its percentage on request, then the restart.
import { createStore, type StoreApi } from "zustand/vanilla";
import { restartApp } from "../../api/shell";
import { checkForUpdate, downloadAndInstallUpdate, type DownloadEvent, type Update } from "../../api/updater";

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
  let found: Update | null = null;

  return createStore<UpdaterState>()((set, get) => ({
    status: "idle",
    version: null,
    progress: 0,

    async checkForUpdate() {
      set({ status: "checking" });
      try {
        found = await checkForUpdate();
        set(found ? { status: "update-available", version: found.version } : { status: "idle" });
      } catch (reason) {
        console.warn("Update check failed:", reason);
        set({ status: "idle" });
      }
    },

    async downloadAndInstall() {
      if (found === null || get().status === "downloading") return;
      set({ status: "downloading", progress: 0 });
      let total = 0;
      let received = 0;
      const onEvent = (event: DownloadEvent) => {
        switch (event.event) {
          case "Started":
            if (event.data.contentLength) total = event.data.contentLength;
            return;
          case "Progress":
            received += event.data.chunkLength;
            if (total > 0) set({ progress: Math.round((received / total) * 100) });
            return;
          case "Finished":
            set({ progress: 100 });
            return;
        }
      };
      try {
        await downloadAndInstallUpdate(found, onEvent);
        set({ status: "ready" });
      } catch (reason) {
        console.error("Update download failed:", reason);
        set({ status: "update-available" });
      }
    },

    relaunch: () => restartApp(),
  }));
}
