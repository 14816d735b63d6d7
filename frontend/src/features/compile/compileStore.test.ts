import type { FakeChannel } from "../../testing/fakeChannel";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CompileEvent } from "../../api/types";

const backEnd = vi.hoisted(() => ({
  compileLatex: vi.fn(),
  stopCompilation: vi.fn(),
  detectTexlive: vi.fn(),
  channels: [] as FakeChannel[],
}));

vi.mock("../../api/compile", () => ({
  compileLatex: backEnd.compileLatex,
  stopCompilation: backEnd.stopCompilation,
}));
vi.mock("../../api/texlive", () => ({ detectTexlive: backEnd.detectTexlive }));
vi.mock("../../api/shell", async () => (await import("../../testing/fakeChannel")).fakeShell(backEnd.channels));

const { createCompileStore, logFlushDelay } = await import("./compileStore");

function recordingToasts() {
  const shown: string[] = [];
  return {
    shown,
    toasts: {
      loading: (id: string, text: string) => shown.push(`loading ${id} ${text}`),
      success: (id: string, text: string, ms: number) => shown.push(`success ${id} ${text} ${ms}`),
      error: (id: string, text: string, ms: number) => shown.push(`error ${id} ${text} ${ms}`),
    },
  };
}

async function startedRun() {
  const { shown, toasts } = recordingToasts();
  const store = createCompileStore(toasts);
  backEnd.compileLatex.mockResolvedValueOnce(null);
  await store.getState().compile("/p", "main.tex", "/tl/bin");
  const channel = backEnd.channels.at(-1)!;
  const send = (...events: CompileEvent[]) => events.forEach((event) => channel.onmessage(event));
  return { store, send, shown, channel };
}

beforeEach(() => {
  backEnd.channels.length = 0;
  vi.clearAllMocks();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("compile", () => {
  it("starts one run with the store's engine and clears the previous run's state", async () => {
    const { store, send } = await startedRun();
    expect(backEnd.compileLatex).toHaveBeenCalledWith(
      expect.objectContaining({ projectRoot: "/p", mainFile: "main.tex", engine: "pdflatex", texlivePath: "/tl/bin" }),
    );
    expect(store.getState()).toMatchObject({ isCompiling: true, logs: [], pdfPath: null });

    await store.getState().compile("/p", "main.tex");
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(1);

    send({ type: "StdoutLine", line: "./main.tex:3: Undefined control sequence." }, { type: "StdoutLine", line: "" });
    expect(store.getState().logs).toEqual([
      { type: "error", message: "./main.tex:3: Undefined control sequence.", file: "./main.tex", line: 3 },
    ]);
  });

  it("keeps the folder of the run whose log it shows, while another folder is open", async () => {
    const { store, send } = await startedRun();
    expect(store.getState().logsRoot).toBe("/p");
    send({ type: "StdoutLine", line: "./chapters/one.tex:3: Undefined control sequence." }, { type: "Finished", success: false, pdf_path: null });
    expect(store.getState().logsRoot).toBe("/p");

    backEnd.compileLatex.mockResolvedValueOnce(null);
    await store.getState().compile("/q", "thesis.tex");
    expect(store.getState()).toMatchObject({ logs: [], logsRoot: "/q" });
  });

  it("reports a refused start in the log", async () => {
    const store = createCompileStore(recordingToasts().toasts);
    backEnd.compileLatex.mockRejectedValueOnce("No TeX Live installation found. Install TeX Live from the status bar.");
    await store.getState().compile("/p", "main.tex");
    expect(store.getState().isCompiling).toBe(false);
    expect(store.getState().logs).toEqual([
      {
        type: "error",
        message: "Failed to start compilation: No TeX Live installation found. Install TeX Live from the status bar.",
      },
    ]);
    expect(backEnd.channels[0].closed).toBe(true);
  });

  it.each<[string, CompileEvent, object, string]>([
    [
      "Finished with a PDF",
      { type: "Finished", success: true, pdf_path: "/p/.lumeno/build/main.pdf" },
      { pdfPath: "/p/.lumeno/build/main.pdf" },
      "Compilation finished successfully.",
    ],
    ["Finished without a PDF", { type: "Finished", success: true, pdf_path: null }, { pdfPath: null }, "Compilation finished successfully."],
    ["Finished with errors", { type: "Finished", success: false, pdf_path: null }, { pdfPath: null }, "Compilation finished with errors."],
    ["Error", { type: "Error", message: "boom" }, { pdfPath: null }, "boom"],
    ["Error without a text", { type: "Error", message: "" }, { pdfPath: null }, "Unknown error"],
  ])("ends the run on %s", async (_case, event, expected, lastMessage) => {
    const { store, send, channel } = await startedRun();
    send({ type: "PackageInstall", status: "installing", file: "x.sty", package: "x", message: "" }, event);
    expect(store.getState()).toMatchObject({ isCompiling: false, installingPackage: null, ...expected });
    expect(store.getState().logs.at(-1)?.message).toBe(lastMessage);
    expect(channel.closed).toBe(true);
  });

  it("installs a package: log emptied for the retry, toasts replaced in place, status bar text", async () => {
    const { store, send, shown } = await startedRun();
    const install = (status: string, pkg: string | null, message = "") =>
      ({ type: "PackageInstall", status, file: status === "retrying" ? null : "x.sty", package: pkg, message }) as CompileEvent;

    send({ type: "StdoutLine", line: "! LaTeX Error: File `x.sty' not found." }, install("resolving", null));
    expect(store.getState().installingPackage).toBe("x.sty");
    expect(store.getState().logs.map((entry) => entry.message)).toEqual(["! LaTeX Error: File `x.sty' not found."]);
    send(install("installing", "xpkg"));
    expect(store.getState().installingPackage).toBe("xpkg");
    send(install("installed", "xpkg"), { type: "StdoutLine", line: "old attempt" }, install("retrying", null));
    expect(store.getState()).toMatchObject({ logs: [], installingPackage: null });
    send(install("failed", null, "Could not find package for x.sty"));
    send(install("failed", null, ""));

    expect(shown).toEqual([
      "loading pkg-x.sty Resolving package for x.sty...",
      "loading pkg-x.sty Installing xpkg...",
      "success pkg-x.sty Installed xpkg 4000",
      "error pkg-x.sty Could not find package for x.sty 5000",
      "error pkg-x.sty Failed to install package 5000",
    ]);
  });
});

describe("a package that cannot be installed", () => {
  it("leaves the engine's lines before the run's end, so the log still says what was missing", async () => {
    const { store, send } = await startedRun();
    send(
      { type: "StdoutLine", line: "! LaTeX Error: File `x.sty' not found." },
      { type: "PackageInstall", status: "resolving", file: "x.sty", package: null, message: "" },
      { type: "PackageInstall", status: "failed", file: "x.sty", package: null, message: "Could not find package for x.sty" },
      { type: "Finished", success: false, pdf_path: null },
    );
    expect(store.getState().logs.map((entry) => [entry.type, entry.message])).toEqual([
      ["error", "! LaTeX Error: File `x.sty' not found."],
      ["error", "Compilation finished with errors."],
    ]);
  });
});

describe("stopCompilation", () => {
  it.each([
    ["a successful stop ends the run", () => backEnd.stopCompilation.mockResolvedValueOnce(null), false],
    ["a refused stop changes nothing", () => backEnd.stopCompilation.mockRejectedValueOnce("Failed to kill process: x"), true],
  ])("%s", async (_case, arrange, stillCompiling) => {
    const { store } = await startedRun();
    arrange();
    await store.getState().stopCompilation();
    expect(store.getState().isCompiling).toBe(stillCompiling);
  });

  // A stop asked for before the back end has the run cannot reach it there.
  it.each([
    {
      // Nor is the other run, the assistant's compile, stopped by it.
      name: "a run waiting for the folder another run holds never starts, and leaves that run going",
      arrange: async (store: ReturnType<typeof createCompileStore>) => {
        const releaseOther = await store.getState().acquireBuildFolder();
        backEnd.compileLatex.mockResolvedValue(null);
        return { compiling: store.getState().compile("/p", "main.tex"), reachBackEnd: releaseOther };
      },
      starts: 0,
      stops: 0,
    },
    {
      name: "a run whose call is on its way is stopped again once the back end has it",
      arrange: async (store: ReturnType<typeof createCompileStore>) => {
        let answer!: (value: null) => void;
        backEnd.compileLatex.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
        return { compiling: store.getState().compile("/p", "main.tex"), reachBackEnd: () => answer(null) };
      },
      starts: 1,
      stops: 2,
    },
  ])("$name", async ({ arrange, starts, stops }) => {
    const store = createCompileStore(recordingToasts().toasts);
    backEnd.stopCompilation.mockResolvedValue(null);
    const { compiling, reachBackEnd } = await arrange(store);
    await store.getState().stopCompilation();
    reachBackEnd();
    await compiling;
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(starts);
    expect(backEnd.stopCompilation).toHaveBeenCalledTimes(stops);
    expect(store.getState().isCompiling).toBe(false);
  });

  it.each([1, 2])(
    "%i runs stopped in turn while they waited never start, and give the folder back for the next run",
    async (runs) => {
      const store = createCompileStore(recordingToasts().toasts);
      const releaseOther = await store.getState().acquireBuildFolder();
      backEnd.compileLatex.mockResolvedValue(null);
      backEnd.stopCompilation.mockResolvedValue(null);
      const stopped: Promise<void>[] = [];
      for (let i = 0; i < runs; i += 1) {
        stopped.push(store.getState().compile("/p", "main.tex"));
        await store.getState().stopCompilation();
      }
      releaseOther();
      for (const run of stopped) {
        await run;
        expect(backEnd.compileLatex).not.toHaveBeenCalled();
      }
      expect(store.getState().isCompiling).toBe(false);
      await store.getState().compile("/p", "main.tex");
      expect(backEnd.compileLatex).toHaveBeenCalledTimes(1);
      expect(store.getState().isCompiling).toBe(true);
    },
  );
});

describe("dispose, when the workspace goes", () => {
  type Store = ReturnType<typeof createCompileStore>;
  const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
  const fresh = () => createCompileStore(recordingToasts().toasts);
  const nothingAfter = async () => {};
  it.each([
    { name: "nothing running: nothing to stop", arrange: async () => ({ store: fresh(), after: nothingAfter }), stops: 0, starts: 0 },
    {
      name: "a run that has ended: nothing to stop",
      arrange: async () => {
        const { store, send } = await startedRun();
        send({ type: "Finished", success: true, pdf_path: null });
        return { store, after: nothingAfter };
      },
      stops: 0,
      starts: 1,
    },
    {
      name: "a running build is stopped",
      arrange: async () => ({ store: (await startedRun()).store, after: nothingAfter }),
      stops: 1,
      starts: 1,
    },
    {
      name: "a build whose call is on its way is stopped again once the back end has it",
      arrange: async () => {
        const store: Store = fresh();
        let answer!: (value: null) => void;
        backEnd.compileLatex.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
        const compiling = store.getState().compile("/p", "main.tex");
        const after = async () => {
          answer(null);
          await compiling;
        };
        return { store, after };
      },
      stops: 2,
      starts: 1,
    },
    {
      name: "a build waiting for the folder the assistant holds is stopped and never starts",
      arrange: async () => {
        const store: Store = fresh();
        const releaseAssistant = await store.getState().acquireBuildFolder();
        const compiling = store.getState().compile("/p", "main.tex");
        await tick();
        const after = async () => {
          releaseAssistant();
          await compiling;
        };
        return { store, after };
      },
      stops: 1,
      starts: 0,
    },
    {
      name: "an automatic compile whose save is under way never starts",
      arrange: async () => {
        vi.useFakeTimers();
        let saved!: () => void;
        const store: Store = createCompileStore(recordingToasts().toasts, {
          saveBeforeAutoCompile: () => new Promise<void>((resolve) => (saved = resolve)),
        });
        store.getState().setAutoCompile(true);
        store.getState().scheduleAutoCompile("/p", "main.tex");
        await vi.advanceTimersByTimeAsync(2000);
        const after = async () => {
          saved();
          await vi.advanceTimersByTimeAsync(0);
        };
        return { store, after };
      },
      stops: 0,
      starts: 0,
    },
  ])("$name", async ({ arrange, stops, starts }) => {
    backEnd.stopCompilation.mockResolvedValue(null);
    const { store, after } = await arrange();
    store.getState().dispose();
    await after();
    expect(backEnd.stopCompilation).toHaveBeenCalledTimes(stops);
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(starts);
  });
});

describe("a compile started right after a stop", () => {
  it("is not ended, filled, given a PDF or shown installing by the stopped run's messages", async () => {
    const { store, send } = await startedRun();
    send(
      { type: "StdoutLine", line: "! LaTeX Error: File `x.sty' not found." },
      { type: "PackageInstall", status: "resolving", file: "x.sty", package: null, message: "" },
    );
    backEnd.stopCompilation.mockResolvedValueOnce(null);
    await store.getState().stopCompilation();
    backEnd.compileLatex.mockResolvedValueOnce(null);
    // The stopped run holds the build folder until its end, so the new one waits for it.
    const second = store.getState().compile("/p", "main.tex", "/tl/bin");
    send(
      { type: "PackageInstall", status: "failed", file: "x.sty", package: null, message: "Could not find package for x.sty" },
      { type: "Finished", success: false, pdf_path: "/p/.lumeno/build/main.pdf" },
    );
    await second;
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(2);
    expect(store.getState()).toMatchObject({ isCompiling: true, logs: [], pdfPath: null, installingPackage: null });
    backEnd.channels.at(-1)!.onmessage({ type: "Finished", success: true, pdf_path: "/p/.lumeno/build/main.pdf" });
    expect(store.getState().logs.map((entry) => entry.message)).toEqual(["Compilation finished successfully."]);
  });

  it("still ends the toast of the stopped run's installation, which goes on", async () => {
    const { store, send, shown } = await startedRun();
    send(
      { type: "PackageInstall", status: "resolving", file: "x.sty", package: null, message: "" },
      { type: "PackageInstall", status: "installing", file: "x.sty", package: "xpkg", message: "" },
    );
    backEnd.stopCompilation.mockResolvedValueOnce(null);
    await store.getState().stopCompilation();
    backEnd.compileLatex.mockResolvedValueOnce(null);
    const second = store.getState().compile("/p", "main.tex");
    send(
      { type: "PackageInstall", status: "installed", file: "x.sty", package: "xpkg", message: "" },
      { type: "Finished", success: false, pdf_path: null },
    );
    await second;
    expect(shown.at(-1)).toBe("success pkg-x.sty Installed xpkg 4000");
    expect(store.getState()).toMatchObject({ isCompiling: true, installingPackage: null, logs: [] });
  });
});

describe("scheduleAutoCompile", () => {
  it("runs one compile 2 s after the last edit, only while switched on", async () => {
    vi.useFakeTimers();
    backEnd.compileLatex.mockResolvedValue(null);
    const store = createCompileStore(recordingToasts().toasts);

    store.getState().scheduleAutoCompile("/p", "main.tex");
    await vi.advanceTimersByTimeAsync(5000);
    expect(backEnd.compileLatex).not.toHaveBeenCalled();

    store.getState().setAutoCompile(true);
    store.getState().scheduleAutoCompile("/p", "main.tex");
    await vi.advanceTimersByTimeAsync(1500);
    store.getState().scheduleAutoCompile("/p", "main.tex");
    await vi.advanceTimersByTimeAsync(1999);
    expect(backEnd.compileLatex).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(1);
    expect(backEnd.compileLatex).toHaveBeenCalledWith(expect.objectContaining({ texlivePath: null }));

    store.getState().scheduleAutoCompile("/q", "a.tex");
    store.getState().dispose();
    await vi.advanceTimersByTimeAsync(5000);
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(1);
  });
});

describe("switching automatic compiling off", () => {
  // Another folder opened within the delay, or while the save before the run is under way, turns
  // the switch off until its own setting is read: the run asked for by the edits of the folder left
  // must not start and show its log and PDF there.
  it.each([
    { waiting: "for its delay", switchedAtMs: 1000 },
    { waiting: "for its save", switchedAtMs: 2000 },
  ])("drops the run still waiting $waiting", async ({ switchedAtMs }) => {
    vi.useFakeTimers();
    backEnd.compileLatex.mockResolvedValue(null);
    let saved!: () => void;
    const store = createCompileStore(recordingToasts().toasts, {
      saveBeforeAutoCompile: () => new Promise<void>((resolve) => (saved = resolve)),
    });
    store.getState().setAutoCompile(true);
    store.getState().scheduleAutoCompile("/left", "main.tex");
    await vi.advanceTimersByTimeAsync(switchedAtMs);
    store.getState().setAutoCompile(false);
    store.getState().setAutoCompile(true);
    await vi.advanceTimersByTimeAsync(5000);
    saved?.();
    await vi.advanceTimersByTimeAsync(0);
    expect(backEnd.compileLatex).not.toHaveBeenCalled();
  });
});

describe("an automatic compile's save", () => {
  it.each([
    { save: "done", compiled: true },
    { save: "refused", compiled: false },
  ])("a save $save before the run: compiled $compiled", async ({ save, compiled }) => {
    vi.useFakeTimers();
    const order: string[] = [];
    backEnd.compileLatex.mockImplementation(async () => order.push("compile"));
    const store = createCompileStore(recordingToasts().toasts, {
      saveBeforeAutoCompile: async () => {
        order.push("save");
        if (save === "refused") throw new Error("disk full");
      },
    });
    store.getState().setAutoCompile(true);
    store.getState().scheduleAutoCompile("/p", "main.tex");
    await vi.advanceTimersByTimeAsync(2000);
    expect(order).toEqual(compiled ? ["save", "compile"] : ["save"]);
    expect(store.getState().isCompiling).toBe(compiled);
  });
});

describe("detectTexLive", () => {
  it("keeps the answer, and a refusal keeps the previous one", async () => {
    const info = { found: true, path: "/usr/bin", engines: ["pdflatex"], version: "pdfTeX 3 (TeX Live 2022/Debian)" };
    const store = createCompileStore(recordingToasts().toasts);
    backEnd.detectTexlive.mockResolvedValueOnce(info).mockRejectedValueOnce("no");
    await expect(store.getState().detectTexLive()).resolves.toEqual(info);
    await expect(store.getState().detectTexLive()).resolves.toBeNull();
    expect(store.getState().texLive).toEqual(info);
  });
});

describe("the build folder", () => {
  it("a toolbar compile waits for a run that holds the folder, and the next holder waits for it", async () => {
    const store = createCompileStore(recordingToasts().toasts);
    const releaseOther = await store.getState().acquireBuildFolder();
    backEnd.compileLatex.mockResolvedValue(null);
    const compiling = store.getState().compile("/p", "main.tex");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.getState().isCompiling).toBe(true);
    expect(backEnd.compileLatex).not.toHaveBeenCalled();

    releaseOther();
    await compiling;
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(1);

    let next = false;
    void store.getState().acquireBuildFolder().then(() => (next = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(next).toBe(false);
    backEnd.channels[0].onmessage({ type: "Finished", success: true, pdf_path: null });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(next).toBe(true);
  });

  it("a free folder is taken at once: the compile's call goes out before anything else runs", () => {
    const store = createCompileStore(recordingToasts().toasts);
    backEnd.compileLatex.mockResolvedValue(null);
    void store.getState().compile("/p", "main.tex");
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(1);
  });

  it("a run taken at once still holds the folder until its end, and gives it back once", async () => {
    const store = createCompileStore(recordingToasts().toasts);
    backEnd.compileLatex.mockResolvedValue(null);
    await store.getState().compile("/p", "main.tex");
    let next = false;
    void store.getState().acquireBuildFolder().then(() => (next = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(next).toBe(false);
    backEnd.channels[0].onmessage({ type: "Finished", success: true, pdf_path: null });
    backEnd.channels[0].onmessage({ type: "Error", message: "late" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(next).toBe(true);
    // Given back once: a second toolbar run finds the folder held by the waiter above.
    void store.getState().compile("/p", "main.tex");
    expect(backEnd.compileLatex).toHaveBeenCalledTimes(1);
  });

  it("a refused start gives the folder back", async () => {
    const store = createCompileStore(recordingToasts().toasts);
    backEnd.compileLatex.mockRejectedValueOnce("No TeX Live");
    await store.getState().compile("/p", "main.tex");
    const release = await store.getState().acquireBuildFolder();
    expect(release).toBeTypeOf("function");
  });
});

// A started run of a store that takes output lines every 50 ms, on fake timers.
async function runWithLinesInBatches() {
  vi.useFakeTimers();
  const store = createCompileStore(recordingToasts().toasts, { logFlushMs: 50 });
  backEnd.compileLatex.mockResolvedValueOnce(null);
  await store.getState().compile("/p", "main.tex");
  const send = (event: CompileEvent) => backEnd.channels[0].onmessage(event);
  return { store, send };
}

describe("output lines in batches", () => {
  it("shows lines together once per interval, all of them before the end, none of an emptied log", async () => {
    const { store, send } = await runWithLinesInBatches();
    const messages = () => store.getState().logs.map((entry) => entry.message);

    send({ type: "StdoutLine", line: "dropped" });
    send({ type: "PackageInstall", status: "retrying", file: null, package: null, message: "" });
    send({ type: "StdoutLine", line: "one" });
    send({ type: "StdoutLine", line: "two" });
    expect(messages()).toEqual([]);
    vi.advanceTimersByTime(50);
    expect(messages()).toEqual(["one", "two"]);

    send({ type: "StdoutLine", line: "three" });
    send({ type: "Finished", success: true, pdf_path: null });
    expect(messages()).toEqual(["one", "two", "three", "Compilation finished successfully."]);
  });
});

describe("the flush interval of a long log", () => {
  it.each([
    ["an empty log", 0, 50],
    ["a log just short of the first step", 99_999, 50],
    ["a log at the first step", 100_000, 50],
    ["twice the step", 200_000, 100],
    ["a run that has printed for a while", 1_650_000, 800],
  ])("%s (%i rows) waits %i ms", (_name, rows, delay) => {
    expect(logFlushDelay(50, rows)).toBe(delay);
  });

  it("holds lines for the longer interval, and the run's end still shows every one at once", async () => {
    const { store, send } = await runWithLinesInBatches();
    for (let i = 0; i < 300_000; i += 1) send({ type: "StdoutLine", line: `line ${i}` });
    vi.advanceTimersByTime(50);
    expect(store.getState().logs).toHaveLength(300_000);

    send({ type: "StdoutLine", line: "! Emergency stop." });
    vi.advanceTimersByTime(149);
    expect(store.getState().logs).toHaveLength(300_000);
    vi.advanceTimersByTime(1);
    expect(store.getState().logs.at(-1)).toEqual({ type: "error", message: "! Emergency stop." });

    send({ type: "StdoutLine", line: "last line" });
    send({ type: "Finished", success: false, pdf_path: null });
    expect(store.getState().logs.slice(-2).map((entry) => entry.message)).toEqual([
      "last line",
      "Compilation finished with errors.",
    ]);
    expect(store.getState().isCompiling).toBe(false);
  });
});
