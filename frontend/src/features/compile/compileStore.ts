import { createStore, type StoreApi } from "zustand/vanilla";
import { compileLatex, stopCompilation } from "../../api/compile";
import { Channel } from "../../api/shell";
import { detectTexlive } from "../../api/texlive";
import type { CompileEvent, TexLiveInfo } from "../../api/types";
import { parseLogLine, type LogEntry } from "./logEntry";
import { showPackageToast, sonnerPackageToasts, type PackageToasts } from "./packageToasts";

export const AUTO_COMPILE_DELAY_MS = 2000;

export interface CompileState {
  isCompiling: boolean;
  logs: LogEntry[];
  pdfPath: string | null;
  engine: string;
  autoCompile: boolean;
  texLive: TexLiveInfo | null;
  installingPackage: string | null;
  setEngine(engine: string): void;
  setAutoCompile(on: boolean): void;
  detectTexLive(): Promise<TexLiveInfo | null>;
  compile(projectRoot: string, mainFile: string, texlivePath?: string | null): Promise<void>;
  stopCompilation(): Promise<void>;
  scheduleAutoCompile(projectRoot: string, mainFile: string): void;
  /**
   * Waits until no compile uses the build folder and takes it; the returned
   * function gives it back. Runs started elsewhere (the assistant's) take it
   * too, so two runs never write the same folder at once.
   */
  acquireBuildFolder(): Promise<() => void>;
  /** Cancels the pending automatic compile; the store is not used afterwards. */
  dispose(): void;
}

export type CompileStore = StoreApi<CompileState>;

export function createCompileStore(toasts: PackageToasts = sonnerPackageToasts): CompileStore {
  let autoCompileTimer: ReturnType<typeof setTimeout> | undefined;
  let buildFolderQueue: Promise<void> = Promise.resolve();

  const acquireBuildFolder = (): Promise<() => void> => {
    let release!: () => void;
    const freed = new Promise<void>((resolve) => (release = resolve));
    const turn = buildFolderQueue;
    buildFolderQueue = turn.then(() => freed);
    return turn.then(() => release);
  };

  return createStore<CompileState>()((set, get) => {
    const append = (entry: LogEntry) => set((state) => ({ logs: [...state.logs, entry] }));

    const handle = (event: CompileEvent) => {
      switch (event.type) {
        case "StdoutLine":
        case "StderrLine":
          if (event.line) append(parseLogLine(event.line));
          return;
        case "PackageInstall":
          switch (event.status) {
            case "resolving":
              set({ logs: [], installingPackage: event.file || "package" });
              break;
            case "installing":
              set({ installingPackage: event.package || event.file || "package" });
              break;
            case "installed":
            case "failed":
              set({ installingPackage: null });
              break;
            case "retrying":
              set({ installingPackage: null, logs: [] });
              break;
          }
          showPackageToast(toasts, event);
          return;
        case "Finished":
          // Benchmarks time the compile through the interface and the PDF's first page from here.
          performance.mark("compile finished");
          set({ isCompiling: false, installingPackage: null, ...(event.pdf_path ? { pdfPath: event.pdf_path } : {}) });
          append(
            event.success
              ? { type: "info", message: "Compilation finished successfully." }
              : { type: "error", message: "Compilation finished with errors." },
          );
          return;
        case "Error":
          set({ isCompiling: false, installingPackage: null });
          append({ type: "error", message: event.message || "Unknown error" });
          return;
      }
    };

    return {
      isCompiling: false,
      logs: [],
      pdfPath: null,
      engine: "pdflatex",
      autoCompile: false,
      texLive: null,
      installingPackage: null,

      setEngine: (engine) => set({ engine }),
      setAutoCompile: (autoCompile) => set({ autoCompile }),

      async detectTexLive() {
        try {
          const texLive = await detectTexlive();
          set({ texLive });
          return texLive;
        } catch {
          return null;
        }
      },

      async compile(projectRoot, mainFile, texlivePath) {
        if (get().isCompiling) return;
        set({ isCompiling: true, logs: [], pdfPath: null });
        const release = await acquireBuildFolder();
        const onEvent = new Channel<CompileEvent>((event) => {
          handle(event);
          if (event.type === "Finished" || event.type === "Error") {
            onEvent.close();
            release();
          }
        });
        try {
          await compileLatex({ projectRoot, mainFile, engine: get().engine, texlivePath: texlivePath ?? null, onEvent });
        } catch (reason) {
          onEvent.close();
          release();
          set({ isCompiling: false });
          append({ type: "error", message: `Failed to start compilation: ${String(reason)}` });
        }
      },

      async stopCompilation() {
        try {
          await stopCompilation();
          set({ isCompiling: false });
        } catch {
          // A refused stop changes nothing: the run goes on and reports its end.
        }
      },

      scheduleAutoCompile(projectRoot, mainFile) {
        if (!get().autoCompile) return;
        clearTimeout(autoCompileTimer);
        autoCompileTimer = setTimeout(() => {
          autoCompileTimer = undefined;
          void get().compile(projectRoot, mainFile, null);
        }, AUTO_COMPILE_DELAY_MS);
      },

      acquireBuildFolder,

      dispose() {
        clearTimeout(autoCompileTimer);
        autoCompileTimer = undefined;
      },
    };
  });
}
