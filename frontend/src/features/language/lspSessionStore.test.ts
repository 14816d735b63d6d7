import type { FakeChannel } from "../../testing/fakeChannel";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const backEnd = vi.hoisted(() => ({
  calls: [] as string[],
  lspDetectTexlab: vi.fn(),
  downloadTexlab: vi.fn(),
  lspStart: vi.fn(),
  lspStop: vi.fn(),
  lspDidOpen: vi.fn(),
  lspDidChange: vi.fn(),
  lspDidClose: vi.fn(),
  lspDidSave: vi.fn(),
  channels: [] as FakeChannel[],
}));

vi.mock("../../api/lsp", () => backEnd);
// The editor feature's door leads to the whole pane; the store needs only the language rule.
vi.mock("../editor", async () => ({ languageForPath: (await import("../editor/languageForPath")).languageForPath }));
vi.mock("../../api/shell", async () => (await import("../../testing/fakeChannel")).fakeShell(backEnd.channels));

const { createLspSessionStore } = await import("./lspSessionStore");
const { syncBeforeRequest } = await import("./pageSession");
type Store = ReturnType<typeof createLspSessionStore>;

function deferred<T = null>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

type Deferred = ReturnType<typeof deferred<null>>;

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The notifications sent, as "open uri v1" lines, in order. */
function sentLines(): string[] {
  return backEnd.calls;
}

const stores: Store[] = [];
function newStore(onDownloadFailed = vi.fn()) {
  const store = createLspSessionStore(onDownloadFailed);
  stores.push(store);
  return { store, onDownloadFailed };
}

async function readyStore(root = "/p") {
  const made = newStore();
  made.store.getState().setProjectRoot(root, "/tl/bin");
  await settle();
  expect(made.store.getState().isReady).toBe(true);
  backEnd.calls.length = 0;
  return made;
}

beforeEach(() => {
  backEnd.calls.length = 0;
  backEnd.channels.length = 0;
  const record =
    (name: string, describe: (args: Record<string, unknown>) => string) =>
    (args: Record<string, unknown> = {}) => {
      backEnd.calls.push(`${name}${describe(args)}`);
      return Promise.resolve(null);
    };
  backEnd.lspDetectTexlab.mockReset().mockResolvedValue("/bin/texlab");
  backEnd.downloadTexlab.mockReset();
  backEnd.lspStart.mockReset().mockImplementation(record("start", (a) => ` ${a.projectRoot} ${a.texlabPath} ${a.texlivePath}`));
  backEnd.lspStop.mockReset().mockImplementation(record("stop", () => ""));
  backEnd.lspDidOpen.mockReset().mockImplementation(record("open", (a) => ` ${a.uri} ${a.languageId} v${a.version} ${a.text}`));
  backEnd.lspDidChange.mockReset().mockImplementation(record("change", (a) => ` ${a.uri} v${a.version} ${a.text}`));
  backEnd.lspDidClose.mockReset().mockImplementation(record("close", (a) => ` ${a.uri}`));
  backEnd.lspDidSave.mockReset().mockImplementation(record("save", (a) => ` ${a.uri}`));
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  for (const store of stores.splice(0)) store.getState().dispose();
  vi.restoreAllMocks();
});

describe("document notifications", () => {
  it("numbers versions per document and starts again after a close", async () => {
    const { store } = await readyStore();
    const { notifyOpen, notifyChange, notifyClose } = store.getState();
    notifyOpen("/p/main.tex", "a");
    notifyOpen("/p/main.tex", "a");
    notifyChange("/p/main.tex", "ab");
    notifyChange("/p/main.tex", "abc");
    notifyChange("/p/main.tex", "abcd");
    notifyClose("/p/main.tex");
    notifyClose("/p/main.tex");
    notifyOpen("/p/main.tex", "x");
    expect(sentLines()).toEqual([
      "open file:///p/main.tex latex v1 a",
      "change file:///p/main.tex v2 ab",
      "change file:///p/main.tex v3 abc",
      "change file:///p/main.tex v4 abcd",
      "close file:///p/main.tex",
      "open file:///p/main.tex latex v1 x",
    ]);
  });

  it.each([
    ["/p/refs.bib", ["open file:///p/refs.bib bibtex v1 t"]],
    ["/p/pkg.sty", ["open file:///p/pkg.sty latex v1 t"]],
    ["/p/notes.md", []],
    ["/p/config.json", []],
    ["/p/Makefile", []],
  ])("%s", async (path, lines) => {
    const { store } = await readyStore();
    store.getState().notifyOpen(path, "t");
    store.getState().notifyChange(path, "u");
    store.getState().notifySave(path);
    expect(sentLines().filter((line) => line.startsWith("open"))).toEqual(lines);
    expect(sentLines()).toHaveLength(lines.length === 0 ? 0 : 3);
  });

  it("names one document by every spelling of its path", async () => {
    const { store } = await readyStore("C:\\Work");
    store.getState().notifyOpen("C:\\Work\\My Paper\\main.tex", "a");
    store.getState().notifyOpen("c:/Work/My Paper/./main.tex", "a");
    store.getState().notifyChange("c:/Work//My Paper/main.tex", "b");
    expect(sentLines()).toEqual([
      "open file:///c:/Work/My%20Paper/main.tex latex v1 a",
      "change file:///c:/Work/My%20Paper/main.tex v2 b",
    ]);
  });

  it("leaves a file's byte-order mark out of the text the server reads, as the editor's columns do", async () => {
    const { store } = await readyStore();
    store.getState().notifyOpen("/p/main.tex", "\uFEFFa");
    store.getState().notifyChange("/p/main.tex", "\uFEFFab");
    store.getState().notifyChange("/p/main.tex", "\uFEFFab");
    expect(sentLines()).toEqual(["open file:///p/main.tex latex v1 a", "change file:///p/main.tex v2 ab"]);
  });

  it("a change to a document not yet opened opens it with that text", async () => {
    const { store } = await readyStore();
    store.getState().notifyChange("/p/ch1.tex", "text");
    expect(sentLines()).toEqual(["open file:///p/ch1.tex latex v1 text"]);
  });

  it("saves a document that was never opened", async () => {
    const { store } = await readyStore();
    store.getState().notifySave("/p/main.tex");
    expect(sentLines()).toEqual(["save file:///p/main.tex"]);
  });

  it("sends nothing before the server is ready", async () => {
    const { store } = newStore();
    const start = deferred();
    backEnd.lspStart.mockReturnValueOnce(start.promise);
    store.getState().setProjectRoot("/p", null);
    await settle();
    const { notifyOpen, notifyChange, notifySave, notifyClose } = store.getState();
    notifyOpen("/p/main.tex", "a");
    notifyChange("/p/main.tex", "b");
    notifySave("/p/main.tex");
    notifyClose("/p/main.tex");
    expect(backEnd.lspDidOpen).not.toHaveBeenCalled();
    expect(backEnd.lspDidChange).not.toHaveBeenCalled();
    expect(backEnd.lspDidSave).not.toHaveBeenCalled();
    start.resolve(null);
    await settle();
    expect(store.getState().isReady).toBe(true);
  });

  it("a failed notification is ignored", async () => {
    const { store } = await readyStore();
    backEnd.lspDidOpen.mockRejectedValueOnce("LSP not running");
    store.getState().notifyOpen("/p/main.tex", "a");
    store.getState().notifyChange("/p/main.tex", "b");
    await settle();
    expect(backEnd.lspDidChange).toHaveBeenCalledWith({ uri: "file:///p/main.tex", version: 2, text: "b" });
  });

  it("an unclosed document goes on counting with the next server", async () => {
    const { store } = await readyStore("/p");
    store.getState().notifyOpen("/p/main.tex", "a");
    for (const text of ["b", "c", "d"]) store.getState().notifyChange("/p/main.tex", text);
    store.getState().setProjectRoot("/q", null);
    await settle();
    store.getState().notifyOpen("/p/main.tex", "e");
    expect(sentLines().at(-1)).toBe("open file:///p/main.tex latex v5 e");
  });
});

describe("requests after an edit", () => {
  // The back end keeps the document calls in the order they are made, so the request that follows
  // need not wait for the change's answer: the change only has to be sent first.
  it("sends the change the server has not seen before the request, without waiting for its answer", async () => {
    const { store } = await readyStore();
    store.getState().notifyOpen("/p/main.tex", "a");
    backEnd.lspDidChange.mockImplementationOnce((args: { version: number; text: string }) => {
      backEnd.calls.push(`change v${args.version} ${args.text}`);
      return deferred().promise; // never answered
    });
    syncBeforeRequest("/p/main.tex", "a\\");
    expect(sentLines().at(-1)).toBe("change v2 a\\");
    // The editor's own report of the same edit arriving afterwards adds nothing.
    store.getState().notifyChange("/p/main.tex", "a\\");
    syncBeforeRequest("/p/main.tex", "a\\");
    expect(sentLines().filter((line) => line.startsWith("change"))).toEqual(["change v2 a\\"]);
  });

  it.each([
    ["a document not yet opened is opened first", "/p/new.tex", ["open file:///p/new.tex latex v1 t"]],
    ["a file the server never sees sends nothing", "/p/notes.md", []],
  ])("%s", async (_case, path, lines) => {
    await readyStore();
    syncBeforeRequest(path, "t");
    expect(sentLines()).toEqual(lines);
  });

  it("without a running server nothing is sent and nothing waits", async () => {
    const { store } = newStore();
    backEnd.lspDetectTexlab.mockResolvedValueOnce(null);
    backEnd.downloadTexlab.mockRejectedValueOnce("offline");
    store.getState().setProjectRoot("/p", null);
    await settle();
    syncBeforeRequest("/p/main.tex", "t");
    expect(backEnd.lspDidOpen).not.toHaveBeenCalled();
  });
});

describe("server per folder", () => {
  it("stops the old server and starts one for the new folder", async () => {
    const { store } = await readyStore("/p");
    store.getState().notifyOpen("/p/main.tex", "a");
    store.getState().setProjectRoot("/q", "/tl/bin");
    expect(store.getState()).toMatchObject({ isReady: false, running: false, opened: new Set() });
    await settle();
    expect(sentLines()).toEqual(["open file:///p/main.tex latex v1 a", "stop", "start /q /bin/texlab /tl/bin"]);
    expect(store.getState().isReady).toBe(true);
  });

  it("the same folder in another spelling keeps its server", async () => {
    const { store } = await readyStore("/p");
    store.getState().setProjectRoot("/p/.", "/tl/bin");
    store.getState().setProjectRoot("//p", "/tl/bin");
    await settle();
    expect(sentLines()).toEqual([]);
  });

  it("a folder change during detection starts only the new folder's server", async () => {
    const { store } = newStore();
    const detection = deferred<string | null>();
    backEnd.lspDetectTexlab.mockReturnValueOnce(detection.promise);
    store.getState().setProjectRoot("/p", null);
    store.getState().setProjectRoot("/q", null);
    detection.resolve("/bin/texlab");
    await settle();
    expect(sentLines()).toEqual(["start /q /bin/texlab null"]);
  });

  it("a folder change during the start stops that server and starts the next", async () => {
    const { store } = newStore();
    const start = deferred();
    backEnd.lspStart.mockImplementationOnce((args: { projectRoot: string }) => {
      backEnd.calls.push(`start ${args.projectRoot}`);
      return start.promise;
    });
    store.getState().setProjectRoot("/p", null);
    await settle();
    store.getState().setProjectRoot("/q", null);
    start.resolve(null);
    await settle();
    expect(sentLines()).toEqual(["start /p", "stop", "start /q /bin/texlab null"]);
    expect(store.getState().isReady).toBe(true);
  });

  it("a failed start leaves the editor without a server until the folder changes", async () => {
    const { store } = newStore();
    backEnd.lspStart.mockRejectedValueOnce("Failed to spawn texlab");
    store.getState().setProjectRoot("/p", null);
    await settle();
    expect(console.error).toHaveBeenCalledWith("[LSP] Failed to start:", "Failed to spawn texlab");
    expect(store.getState().isReady).toBe(false);
    store.getState().setProjectRoot("/q", null);
    await settle();
    expect(store.getState().isReady).toBe(true);
  });

  it("closing the folder stops the server", async () => {
    const { store } = await readyStore("/p");
    store.getState().setProjectRoot(null, null);
    await settle();
    expect(sentLines()).toEqual(["stop"]);
  });

  it("dispose stops the running server", async () => {
    const { store } = await readyStore("/p");
    store.getState().dispose();
    await settle();
    expect(sentLines()).toEqual(["stop"]);
    expect(store.getState().isReady).toBe(false);
  });

  it("dispose during the start leaves no server running", async () => {
    const { store } = newStore();
    const start = deferred();
    backEnd.lspStart.mockImplementationOnce(() => {
      backEnd.calls.push("start");
      return start.promise;
    });
    store.getState().setProjectRoot("/p", null);
    await settle();
    store.getState().dispose();
    start.resolve(null);
    await settle();
    // Stopped at once, and again once the start has answered in case the stop overtook it.
    expect(sentLines()).toEqual(["start", "stop", "stop"]);
    expect(store.getState().isReady).toBe(false);
  });

  it("a store given the folder again after dispose starts a server again", async () => {
    // A view mounted twice (as in development) disposes its store between the mounts.
    const { store } = await readyStore("/p");
    store.getState().dispose();
    store.getState().setProjectRoot("/p", null);
    await settle();
    expect(sentLines()).toEqual(["stop", "start /p /bin/texlab null"]);
    expect(store.getState().isReady).toBe(true);
  });

  it("a store that never got a folder does not take the page's session", async () => {
    const { store } = await readyStore("/p");
    store.getState().notifyOpen("/p/main.tex", "a");
    newStore(); // made and dropped, as by a discarded render
    syncBeforeRequest("/p/main.tex", "ab");
    expect(sentLines().at(-1)).toBe("change file:///p/main.tex v2 ab");
  });

  it("dispose before the start sends nothing", async () => {
    const { store } = newStore();
    const detection = deferred<string | null>();
    backEnd.lspDetectTexlab.mockReturnValueOnce(detection.promise);
    store.getState().setProjectRoot("/p", null);
    store.getState().dispose();
    detection.resolve("/bin/texlab");
    await settle();
    expect(sentLines()).toEqual([]);
  });
});

describe("texlab download", () => {
  function downloadCall() {
    const call = deferred();
    backEnd.lspDetectTexlab.mockResolvedValue(null);
    backEnd.downloadTexlab.mockReturnValueOnce(call.promise);
    return call;
  }

  it("shows its progress, then starts the server with the downloaded texlab", async () => {
    const { store, onDownloadFailed } = newStore();
    const call = downloadCall();
    store.getState().setProjectRoot("/p", null);
    await settle();
    expect(store.getState().downloadStatus).toBe("Downloading texlab...");
    const channel = backEnd.channels[0];
    channel.onmessage({ type: "Progress", message: "Downloading texlab 5.21.0..." });
    expect(store.getState().downloadStatus).toBe("Downloading texlab 5.21.0...");
    channel.onmessage({ type: "Finished", path: "/cfg/bin/texlab" });
    call.resolve(null);
    await settle();
    expect(store.getState().downloadStatus).toBeNull();
    expect(sentLines()).toEqual(["start /p /cfg/bin/texlab null"]);
    expect(channel.closed).toBe(true);
    expect(onDownloadFailed).not.toHaveBeenCalled();
    expect(console.log).toHaveBeenCalledWith("[LSP] Download:", "Downloading texlab 5.21.0...");
  });

  it.each([
    ["a rejected call", (call: Deferred) => call.reject("Failed to download texlab: HTTP 404"), "Failed to download texlab: HTTP 404"],
    [
      "an Error message",
      (_call: Deferred) => backEnd.channels[0].onmessage({ type: "Error", message: "disk full" }),
      "disk full",
    ],
    ["an Error without message", () => backEnd.channels[0].onmessage({ type: "Error" }), "Download failed"],
    ["a call that ends without Finished", (call: Deferred) => call.resolve(null), "Download failed"],
  ])("%s says why once and starts no server", async (_case, fail, reason) => {
    const { store, onDownloadFailed } = newStore();
    const call = downloadCall();
    store.getState().setProjectRoot("/p", null);
    await settle();
    fail(call);
    await settle();
    expect(onDownloadFailed.mock.calls).toEqual([[reason]]);
    expect(console.error).toHaveBeenCalledWith("[LSP] Failed to download texlab:", reason);
    expect(store.getState()).toMatchObject({ downloadStatus: null, isReady: false });
    expect(backEnd.lspStart).not.toHaveBeenCalled();
  });

  it("a folder opened during the download waits for the same download", async () => {
    const { store } = newStore();
    const call = downloadCall();
    store.getState().setProjectRoot("/p", null);
    await settle();
    store.getState().setProjectRoot("/q", null);
    await settle();
    backEnd.channels[0].onmessage({ type: "Finished", path: "/cfg/bin/texlab" });
    call.resolve(null);
    await settle();
    expect(backEnd.downloadTexlab).toHaveBeenCalledTimes(1);
    expect(sentLines()).toEqual(["start /q /cfg/bin/texlab null"]);
  });
});
