import { createStore, type StoreApi } from "zustand/vanilla";
import { compileLatex, stopCompilation } from "../../api/compile";
import { Channel } from "../../api/shell";
import { detectTexlive } from "../../api/texlive";
import type { CompileEvent, TexLiveInfo } from "../../api/types";
import { markLatest } from "../../lib/userTiming";
import { parseLogLine, type LogEntry } from "./logEntry";
import { showPackageToast, sonnerPackageToasts, type PackageToasts } from "./packageToasts";

export const AUTO_COMPILE_DELAY_MS = 2000;

/**
 * Each flush copies the whole log, so past this many rows the interval
 * stretches with the log's length: a run that prints without end then costs
 * the page about the same copying per second at a million rows as at this
 * many, instead of ever more until nothing else gets a turn.
 */
export const LOG_ROWS_PER_FLUSH_INTERVAL = 100_000;

/** The wait before lines arriving now reach a log of `rows` rows. */
export function logFlushDelay(logFlushMs: number, rows: number): number {
  return logFlushMs * Math.max(1, Math.floor(rows / LOG_ROWS_PER_FLUSH_INTERVAL));
}

export interface CompileState {
  isCompiling: boolean;
  logs: LogEntry[];
  /** The project folder of the run whose log is shown: its error lines name files relative to it. */
  logsRoot: string | null;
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
  /**
   * Cancels the pending automatic compile and stops a running build (the
   * workspace that showed it is gone); no compile starts afterwards.
   */
  dispose(): void;
}

export type CompileStore = StoreApi<CompileState>;

export interface CompileStoreOptions {
  /**
   * Output lines reach `logs` at most this often (0: each at once). A long
   * document writes thousands of lines, each arriving as a message of its
   * own; taking them in batches keeps the page from copying the log and
   * redrawing the panel for every one.
   */
  logFlushMs?: number;
  /**
   * Writes the editor's text to disk before an automatic compile: the engine
   * reads the files, so a run of unsaved edits would show the text as it was.
   * A refused save skips the run.
   */
  saveBeforeAutoCompile?: () => Promise<void>;
}

export function createCompileStore(
  toasts: PackageToasts = sonnerPackageToasts,
  { logFlushMs = 0, saveBeforeAutoCompile = async () => {} }: CompileStoreOptions = {},
): CompileStore {
  let autoCompileTimer: ReturnType<typeof setTimeout> | undefined;
  // Times the automatic compile was switched off: a run whose save was under way meanwhile is dropped.
  let autoCompileSwitchOffs = 0;
  let pendingLogs: LogEntry[] = [];
  let logFlushTimer: ReturnType<typeof setTimeout> | undefined;
  let buildFolderQueue: Promise<void> = Promise.resolve();
  // Runs that hold the build folder or wait for it.
  let buildFolderClaims = 0;
  // The run whose messages the store shows. A stopped run still sends its last messages (and a
  // run stopped between engine passes goes on to its end); once another run has started they
  // belong to nobody on screen.
  let shownRun = 0;
  // The run that was going when a stop was asked for or the store was disposed: stopped as soon as
  // the back end has it, and never started when it was still waiting for the build folder.
  let abandonedRun = 0;
  // The shown run while it waits for a build folder that another run (the assistant's) holds.
  let waitingRun = 0;
  // A compile asked for before the store was disposed can still arrive after it, once the save
  // it waited for is done: no one would see it, nor could stop it.
  let disposed = false;

  const claimBuildFolder = () => {
    let free!: () => void;
    const freed = new Promise<void>((resolve) => (free = resolve));
    const turn = buildFolderQueue;
    buildFolderQueue = turn.then(() => freed);
    buildFolderClaims += 1;
    let released = false;
    const release = () => {
      if (released) return;
      released = true;
      buildFolderClaims -= 1;
      free();
    };
    return { turn, release };
  };

  const acquireBuildFolder = (): Promise<() => void> => {
    const { turn, release } = claimBuildFolder();
    return turn.then(() => release);
  };

  // A folder nobody holds or waits for is taken at once, so the compile's call
  // goes out before the page redraws for the run rather than after it.
  const takeFreeBuildFolder = (): (() => void) | null =>
    buildFolderClaims === 0 ? claimBuildFolder().release : null;

  return createStore<CompileState>()((set, get) => {
    const flushLogs = () => {
      clearTimeout(logFlushTimer);
      logFlushTimer = undefined;
      if (pendingLogs.length === 0) return;
      const arrived = pendingLogs;
      pendingLogs = [];
      set((state) => ({ logs: [...state.logs, ...arrived] }));
    };
    // Lines not yet shown belong to the log being emptied.
    const dropPendingLogs = () => {
      clearTimeout(logFlushTimer);
      logFlushTimer = undefined;
      pendingLogs = [];
    };
    const append = (entry: LogEntry) => {
      pendingLogs.push(entry);
      if (logFlushMs <= 0) flushLogs();
      else logFlushTimer ??= setTimeout(flushLogs, logFlushDelay(logFlushMs, get().logs.length));
    };
    const appendNow = (entry: LogEntry) => {
      append(entry);
      flushLogs();
    };

    const handle = (event: CompileEvent) => {
      switch (event.type) {
        case "StdoutLine":
        case "StderrLine":
          if (event.line) append(parseLogLine(event.line));
          return;
        case "PackageInstall":
          switch (event.status) {
            case "resolving":
              // The run's lines stay until a retry starts a new pass: a package that cannot be
              // installed ends the run without one, and the engine's lines are then what says why.
              set({ installingPackage: event.file || "package" });
              break;
            case "installing":
              set({ installingPackage: event.package || event.file || "package" });
              break;
            case "installed":
            case "failed":
              set({ installingPackage: null });
              break;
            case "retrying":
              dropPendingLogs();
              set({ installingPackage: null, logs: [] });
              break;
          }
          showPackageToast(toasts, event);
          return;
        case "Finished":
          // Benchmarks time the compile through the interface and the PDF's first page from here.
          markLatest("compile finished");
          flushLogs();
          set({ isCompiling: false, installingPackage: null, ...(event.pdf_path ? { pdfPath: event.pdf_path } : {}) });
          appendNow(
            event.success
              ? { type: "info", message: "Compilation finished successfully." }
              : { type: "error", message: "Compilation finished with errors." },
          );
          return;
        case "Error":
          flushLogs();
          set({ isCompiling: false, installingPackage: null });
          appendNow({ type: "error", message: event.message || "Unknown error" });
          return;
      }
    };

    return {
      isCompiling: false,
      logs: [],
      logsRoot: null,
      pdfPath: null,
      engine: "pdflatex",
      autoCompile: false,
      texLive: null,
      installingPackage: null,

      setEngine: (engine) => set({ engine }),
      setAutoCompile: (autoCompile) => {
        // Off (another folder opened, whose setting is not read yet): a run the edits asked for
        // before is dropped rather than started for the folder left.
        if (!autoCompile) {
          clearTimeout(autoCompileTimer);
          autoCompileTimer = undefined;
          autoCompileSwitchOffs += 1;
        }
        set({ autoCompile });
      },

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
        if (get().isCompiling || disposed) return;
        dropPendingLogs();
        const run = ++shownRun;
        // An installation of a stopped run may still go on, but no longer for the run shown.
        set({ isCompiling: true, logs: [], logsRoot: projectRoot, pdfPath: null, installingPackage: null });
        let release = takeFreeBuildFolder();
        if (!release) {
          waitingRun = run;
          release = await acquireBuildFolder();
          if (waitingRun === run) waitingRun = 0;
        }
        // A newer run asked for while this one waited was only possible once this one was stopped.
        if (run !== shownRun || run === abandonedRun) {
          release();
          if (run === shownRun && !disposed) set({ isCompiling: false });
          return;
        }
        const onEvent = new Channel<CompileEvent>((event) => {
          if (run === shownRun) handle(event);
          // The installation goes on after its run stopped and another started: its toast, shown
          // while the run was, must still be told the end, or it goes on spinning for good.
          else if (event.type === "PackageInstall") showPackageToast(toasts, event);
          if (event.type === "Finished" || event.type === "Error") {
            onEvent.close();
            release();
          }
        });
        try {
          await compileLatex({ projectRoot, mainFile, engine: get().engine, texlivePath: texlivePath ?? null, onEvent });
          // A stop sent while the call was on its way may have reached the back end before the run.
          if (run === abandonedRun) void stopCompilation().catch(() => {});
        } catch (reason) {
          onEvent.close();
          release();
          set({ isCompiling: false });
          appendNow({ type: "error", message: `Failed to start compilation: ${String(reason)}` });
        }
      },

      async stopCompilation() {
        // A run still waiting for the build folder, or whose call is on its way, is not in the
        // back end's hands yet: the stop below cannot reach it, so it must not start afterwards.
        abandonedRun = shownRun;
        // Waiting, the run has nothing in the back end to stop; what runs there is another's (the
        // assistant's compile), which this stop is not about.
        if (waitingRun !== 0 && waitingRun === shownRun) {
          set({ isCompiling: false });
          return;
        }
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
        const switchOffs = autoCompileSwitchOffs;
        autoCompileTimer = setTimeout(() => {
          autoCompileTimer = undefined;
          saveBeforeAutoCompile().then(
            () => (switchOffs === autoCompileSwitchOffs ? get().compile(projectRoot, mainFile, null) : undefined),
            () => {},
          );
        }, AUTO_COMPILE_DELAY_MS);
      },

      acquireBuildFolder,

      dispose() {
        disposed = true;
        clearTimeout(autoCompileTimer);
        autoCompileTimer = undefined;
        dropPendingLogs();
        // Nothing would show the build's end any more, and a new workspace would offer to compile
        // while it still writes the build folder. The assistant's runs hold the folder too.
        if (get().isCompiling || buildFolderClaims > 0) {
          abandonedRun = shownRun;
          void stopCompilation().catch(() => {});
        }
      },
    };
  });
}
