import { afterEach, describe, expect, it, vi } from "vitest";
import type { LumenoIpc } from "./types";

interface SentMessage {
  cmd: string;
  args: Record<string, unknown>;
}

type BackEnd = (message: SentMessage) => unknown;

// Loads a fresh copy of the bridge into a page whose window has a fake
// message handler: `backEnd` answers each call (throwing rejects it).
async function loadBridge(backEnd: BackEnd = () => null, page: Partial<Window> = {}) {
  const sent: SentMessage[] = [];
  const fakeWindow = page as Window;
  fakeWindow.webkit = {
    messageHandlers: {
      lumeno: {
        async postMessage(message) {
          // The page sends each call as its JSON text, which the window layer reads.
          const call = (typeof message === "string" ? JSON.parse(message) : { ...message, asValue: true }) as SentMessage;
          sent.push(call);
          // The back end answers with one JSON text, as the window layer does.
          return JSON.stringify({ ok: backEnd(call) ?? null });
        },
      },
    },
  };
  vi.resetModules();
  vi.stubGlobal("window", fakeWindow);
  const bridge = await import("./index");
  return { bridge, sent, ipc: fakeWindow.__LUMENO_IPC__ as LumenoIpc, fakeWindow };
}

function channelIdOf(handle: unknown): number {
  const match = /^__lumeno_channel__:(\d+)$/.exec(String(handle));
  if (!match) throw new Error(`not a channel handle: ${String(handle)}`);
  return Number(match[1]);
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("invoke", () => {
  it("sends the command name and its arguments, and resolves with the answer", async () => {
    const { bridge, sent } = await loadBridge(({ cmd }) => (cmd === "load_app_config" ? { theme: "dark" } : 7));

    await expect(bridge.invoke("load_app_config")).resolves.toEqual({ theme: "dark" });
    await expect(bridge.invoke("compile_latex", { projectPath: "/p", options: { engine: "lualatex" } })).resolves.toBe(7);

    expect(sent).toEqual([
      { cmd: "load_app_config", args: {} },
      { cmd: "compile_latex", args: { projectPath: "/p", options: { engine: "lualatex" } } },
    ]);
  });

  it.each([
    ["an Error", new Error("Command nope not found"), "Command nope not found"],
    ["a string", "Command plugin:fs|read not allowed by ACL", "Command plugin:fs|read not allowed by ACL"],
    ["an error object from another realm", { name: "Error", message: "Invalid argument `path`" }, "Invalid argument `path`"],
  ])("rejects with the plain error text when the back end's rejection is %s", async (_form, reason, text) => {
    const { bridge } = await loadBridge(() => {
      throw reason;
    });
    await expect(bridge.invoke("anything")).rejects.toBe(text);
  });

  it.each([
    ["keeps the order of an object's keys", '{"ok":{"path":"/p","name":"p","is_dir":true}}', ["path", "name", "is_dir"]],
    ["keeps a rejection text whole, NUL included", '{"error":"Failed to read a\\u0000b: gone"}', "Failed to read a\u0000b: gone"],
    ["rejects an answer that is not an envelope", '{"value":1}', "The back end's answer could not be read"],
    ["rejects an answer that is not JSON", "{", "The back end's answer could not be read"],
  ])("reads the answer's JSON text: %s", async (_case, answer, expected) => {
    vi.resetModules();
    vi.stubGlobal("window", { webkit: { messageHandlers: { lumeno: { postMessage: async () => answer } } } });
    const { invoke } = await import("./index");
    const outcome = await invoke<Record<string, unknown>>("x").then(
      (value) => Object.keys(value),
      (reason: unknown) => reason,
    );
    expect(outcome).toEqual(expected);
  });

  it("rejects with a text when the page has no back end", async () => {
    vi.resetModules();
    vi.stubGlobal("window", {});
    const { invoke } = await import("./index");
    const rejection = await invoke("load_app_config").catch((reason: unknown) => reason);
    expect(typeof rejection).toBe("string");
    expect(rejection).not.toBe("");
  });

  it("rejects with a text when the arguments cannot be written as JSON", async () => {
    const { bridge, sent } = await loadBridge();
    const rejection = await bridge.invoke("save", { size: 1n }).catch((reason: unknown) => reason);
    expect(typeof rejection).toBe("string");
    expect(sent).toEqual([]);
  });
});

describe("Channel", () => {
  it("travels as its handle, also deep inside the arguments", async () => {
    const { bridge, sent } = await loadBridge();
    const channel = new bridge.Channel();

    expect(channel.id).toBeGreaterThan(0);
    expect(JSON.stringify(channel)).toBe(`"__lumeno_channel__:${channel.id}"`);

    await bridge.invoke("compile_latex", { onEvent: channel, nested: { list: [channel] } });
    expect(sent[0].args).toEqual({
      onEvent: `__lumeno_channel__:${channel.id}`,
      nested: { list: [`__lumeno_channel__:${channel.id}`] },
    });
  });

  it("receives the back end's messages parsed and in order, until closed", async () => {
    const { bridge, ipc } = await loadBridge();
    const early: unknown[] = [];
    const late: unknown[] = [];
    const fromConstructor = new bridge.Channel<unknown>((message) => early.push(message));
    const assignedLater = new bridge.Channel<unknown>();
    assignedLater.onmessage = (message) => late.push(message);

    ipc.deliver(fromConstructor.id, '{"event":"Log","data":"line 1"}');
    ipc.deliver(assignedLater.id, '"only"');
    ipc.deliver(fromConstructor.id, '{"event":"Log","data":"line 2"}');
    fromConstructor.close();
    ipc.deliver(fromConstructor.id, '{"event":"Finished"}');

    expect(early).toEqual([
      { event: "Log", data: "line 1" },
      { event: "Log", data: "line 2" },
    ]);
    expect(late).toEqual(["only"]);
  });

  it("ignores a delivery for an id the page never registered", async () => {
    const { ipc } = await loadBridge();
    expect(() => ipc.deliver(987654, '{"a":1}')).not.toThrow();
  });
});

describe("the page's callback table", () => {
  it("is installed once: a second load of the bridge keeps the channels already open", async () => {
    const first = await loadBridge();
    const received: unknown[] = [];
    const channel = new first.bridge.Channel((message) => received.push(message));

    const second = await loadBridge(undefined, first.fakeWindow);
    expect(second.ipc).toBe(first.ipc);
    second.ipc.deliver(channel.id, "1");
    expect(received).toEqual([1]);
    expect(new second.bridge.Channel().id).not.toBe(channel.id);
  });
});

describe("listen", () => {
  it("registers a listener, hands it each event, and stops after unlisten", async () => {
    const { bridge, sent, ipc } = await loadBridge(({ cmd }) => (cmd === "plugin:event|listen" ? 12 : null));
    const events: unknown[] = [];

    const stop = await bridge.listen<string>("deep-link-url", (event) => events.push(event));

    expect(sent).toHaveLength(1);
    expect(sent[0].cmd).toBe("plugin:event|listen");
    const { handler, ...rest } = sent[0].args;
    expect(rest).toEqual({ event: "deep-link-url", target: { kind: "Any" } });
    const channelId = channelIdOf(handler);

    ipc.deliver(channelId, '{"event":"deep-link-url","id":12,"payload":"lumeno://open?project=a"}');
    ipc.deliver(channelId, '{"event":"deep-link-url","id":12,"payload":"lumeno://open?project=b"}');
    expect(events).toEqual([
      { event: "deep-link-url", id: 12, payload: "lumeno://open?project=a" },
      { event: "deep-link-url", id: 12, payload: "lumeno://open?project=b" },
    ]);

    await stop();
    expect(sent[1]).toEqual({ cmd: "plugin:event|unlisten", args: { event: "deep-link-url", eventId: 12 } });
    ipc.deliver(channelId, '{"event":"deep-link-url","id":12,"payload":"late"}');
    expect(events).toHaveLength(2);
  });

  it("unlisten by name and id closes that listener's channel only", async () => {
    let nextEventId = 1;
    const { bridge, sent, ipc } = await loadBridge(({ cmd }) => (cmd === "plugin:event|listen" ? nextEventId++ : null));
    const changed: unknown[] = [];
    const diagnostics: unknown[] = [];
    await bridge.listen("file-changed", (event) => changed.push(event.payload));
    await bridge.listen("lsp:diagnostics", (event) => diagnostics.push(event.payload));
    const changedChannel = channelIdOf(sent[0].args.handler);
    const diagnosticsChannel = channelIdOf(sent[1].args.handler);

    await bridge.unlisten("file-changed", 1);
    ipc.deliver(changedChannel, '{"event":"file-changed","id":1,"payload":"a.tex"}');
    ipc.deliver(diagnosticsChannel, '{"event":"lsp:diagnostics","id":2,"payload":[]}');

    expect(sent[2]).toEqual({ cmd: "plugin:event|unlisten", args: { event: "file-changed", eventId: 1 } });
    expect(changed).toEqual([]);
    expect(diagnostics).toEqual([[]]);
  });

  it("rejects with the back end's text and leaves no callback behind when listening is refused", async () => {
    const { bridge, sent, ipc } = await loadBridge(() => {
      throw new Error("Command plugin:event|listen not allowed by ACL");
    });
    const handler = vi.fn();

    await expect(bridge.listen("file-changed", handler)).rejects.toBe("Command plugin:event|listen not allowed by ACL");
    ipc.deliver(channelIdOf(sent[0].args.handler), '{"event":"file-changed","id":1,"payload":null}');
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("plugin commands", () => {
  type Bridge = typeof import("./index");
  it.each<[string, (bridge: Bridge) => Promise<unknown>, SentMessage, unknown, unknown]>([
    [
      "setWindowTitle",
      (b) => b.setWindowTitle("thesis.tex - Lumeno"),
      { cmd: "plugin:window|set_title", args: { label: "main", value: "thesis.tex - Lumeno" } },
      null,
      undefined,
    ],
    [
      "openUrl",
      (b) => b.openUrl("https://example.org/help"),
      { cmd: "plugin:shell|open", args: { path: "https://example.org/help" } },
      null,
      undefined,
    ],
    [
      "openFolderDialog with options",
      (b) => b.openFolderDialog({ title: "Open project", defaultPath: "/home/ada" }),
      { cmd: "plugin:dialog|open", args: { options: { title: "Open project", defaultPath: "/home/ada", directory: true } } },
      "/home/ada/thesis",
      "/home/ada/thesis",
    ],
    [
      "openFolderDialog cancelled",
      (b) => b.openFolderDialog(),
      { cmd: "plugin:dialog|open", args: { options: { directory: true } } },
      null,
      null,
    ],
    ["restartApp", (b) => b.restartApp(), { cmd: "plugin:process|restart", args: {} }, null, undefined],
    ["getVersion", (b) => b.getVersion(), { cmd: "plugin:app|version", args: {} }, "0.5.0", "0.5.0"],
    ["getName", (b) => b.getName(), { cmd: "plugin:app|name", args: {} }, "Lumeno", "Lumeno"],
  ])("%s", async (_name, call, expectedMessage, answer, expectedResult) => {
    const { bridge, sent } = await loadBridge(() => answer);
    await expect(call(bridge)).resolves.toEqual(expectedResult);
    expect(sent).toEqual([expectedMessage]);
  });
});
