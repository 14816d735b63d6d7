import { createStore, type StoreApi } from "zustand/vanilla";
import { readDirectory } from "../../api/files";
import { Channel } from "../../api/shell";
import { detectAllTexlive, installTexlive } from "../../api/texlive";
import type { InstallEvent, TexLiveInfo } from "../../api/types";
import type { LogEntry } from "../compile";
import { error, formatFolderOf, info, installTargetPath, readProgress } from "./installProgress";

export const COMPLETION_POLL_MS = 3000;

/** What the workspace does when a run starts and ends. */
export interface InstallHooks {
  /** A run started: the output panel shows its "Install" tab. */
  onStarted(): void;
  /** The installation is usable; `path` is its bin folder when known. */
  onInstalled(path: string | null): void;
  /** Detection answered during or after the run. */
  onInstallsDetected(installs: TexLiveInfo[]): void;
}

export interface TexLiveInstallState {
  isInstalling: boolean;
  installPhase: string | null;
  installLogs: LogEntry[];
  dialogOpen: boolean;
  openDialog(): void;
  dismissDialog(): void;
  startInstall(): Promise<void>;
  /** Stops the completion poll; the store is not used afterwards. */
  dispose(): void;
}

export type TexLiveInstallStore = StoreApi<TexLiveInstallState>;

export function createTexLiveInstallStore(hooks: InstallHooks): TexLiveInstallStore {
  let endRun: (() => void) | undefined;

  return createStore<TexLiveInstallState>()((set, get) => {
    const append = (...entries: LogEntry[]) => set((state) => ({ installLogs: [...state.installLogs, ...entries] }));

    const startRun = () => {
      let ended = false;
      let finalising = false;
      let poll: ReturnType<typeof setInterval> | undefined;

      const end = (entry: LogEntry) => {
        ended = true;
        clearInterval(poll);
        channel.close();
        set({ isInstalling: false, installPhase: null });
        append(entry);
      };
      const succeed = (path: string | null) => {
        if (ended) return;
        end(info("TeX Live installed successfully! Ready to compile."));
        set({ dialogOpen: false });
        hooks.onInstalled(path);
        void detectAllTexlive().then(hooks.onInstallsDetected, () => {});
      };
      const pollOnce = async () => {
        try {
          const installs = await detectAllTexlive();
          const target = installTargetPath(installs.map((install) => install.path));
          if (ended) return;
          if (target !== null) {
            const entries = await readDirectory({ path: formatFolderOf(target) }).catch(() => null);
            if (entries?.some((entry) => entry.name === "pdflatex.fmt")) return succeed(target);
          }
          if (!ended) hooks.onInstallsDetected(installs);
        } catch {
          // Detection failed: the next tick tries again.
        }
      };
      const handle = (event: InstallEvent) => {
        if (ended) return;
        switch (event.type) {
          case "Progress": {
            if (!event.message) return;
            const step = readProgress(event.message, finalising);
            if (step.phase !== undefined) set({ installPhase: step.phase });
            append(...step.entries.map(info), ...(step.logText ? [info(event.message)] : []));
            if (step.finalising) {
              finalising = true;
              poll = setInterval(() => void pollOnce(), COMPLETION_POLL_MS);
            }
            return;
          }
          case "Finished":
            if (event.success) return succeed(event.texlive_path);
            return end(error("TeX Live installation failed. Check the output above for details."));
          case "Error":
            return end(error(event.message || "Installation error"));
        }
      };
      const channel = new Channel<InstallEvent>(handle);
      endRun = () => {
        ended = true;
        clearInterval(poll);
        channel.close();
      };
      return { channel, fail: (reason: unknown) => end(error(`Failed to start installation: ${String(reason)}`)) };
    };

    return {
      isInstalling: false,
      installPhase: null,
      installLogs: [],
      dialogOpen: false,
      openDialog: () => set({ dialogOpen: true }),
      dismissDialog: () => set({ dialogOpen: false }),

      async startInstall() {
        if (get().isInstalling) return;
        set({
          isInstalling: true,
          installPhase: "Downloading...",
          installLogs: [info("Step 1/4 \u2014 Downloading TeX Live installer...")],
        });
        hooks.onStarted();
        const run = startRun();
        try {
          await installTexlive({ onEvent: run.channel });
        } catch (reason) {
          run.fail(reason);
        }
      },

      dispose() {
        endRun?.();
      },
    };
  });
}
