import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UIMessage } from "ai";
import { fakeShell, type FakeChannel } from "../../testing/fakeChannel";

const files = vi.hoisted(() => ({
  readFile: vi.fn(),
  writeFile: vi.fn(),
  deleteEntry: vi.fn(),
  readDirectory: vi.fn(),
  checkProjectPath: vi.fn(),
}));
const config = vi.hoisted(() => ({ loadAppConfig: vi.fn() }));
const service = vi.hoisted(() => ({ getServiceUrl: vi.fn() }));
const compile = vi.hoisted(() => ({ compileLatex: vi.fn() }));
const channels = vi.hoisted(() => [] as FakeChannel[]);
vi.mock("../../api/files", () => files);
vi.mock("../../api/config", () => config);
vi.mock("../../api/service", () => service);
vi.mock("../../api/compile", () => compile);
vi.mock("../../api/shell", () => fakeShell(channels));

const { createAgentChatStore } = await import("./agentChatStore");

type Chunk = Record<string, unknown>;
const sse = (chunks: Chunk[]) =>
  new Response(chunks.map((chunk) => `data: ${JSON.stringify(chunk)}\n\n`).join("") + "data: [DONE]\n\n", {
    headers: { "content-type": "text/event-stream" },
  });
const textReply = (text: string, id = "t1"): Chunk[] => [
  { type: "start" },
  { type: "start-step" },
  { type: "text-start", id },
  { type: "text-delta", id, delta: text },
  { type: "text-end", id },
  { type: "finish-step" },
  { type: "finish" },
];
const toolCall = (toolName: string, toolCallId: string, input: Chunk): Chunk[] => [
  { type: "tool-input-start", toolCallId, toolName },
  { type: "tool-input-available", toolCallId, toolName, input },
];
const reply = (...chunks: Chunk[]): Chunk[] => [{ type: "start" }, { type: "start-step" }, ...chunks, { type: "finish-step" }, { type: "finish" }];

let replies: Array<Response | (() => Response)>;
const requests: Array<{ url: string; init: RequestInit; body: Record<string, unknown> }> = [];
const fetched = vi.fn(async (url: string, init: RequestInit) => {
  requests.push({ url, init, body: JSON.parse(init.body as string) });
  const next = replies.shift();
  if (!next) throw new Error("no reply scripted");
  return typeof next === "function" ? next() : next;
});

const hooks = { onFileEdited: vi.fn(), onFileDeleted: vi.fn() };
let releases = 0;
const acquireBuildFolder = vi.fn(async () => () => void releases++);

const inputs = {
  projectRoot: "/p",
  bibFiles: ["/p/refs.bib"],
  mainFile: "main.tex",
  engine: "xelatex",
  texlivePath: "/tl/bin",
  model: "google/gemini-3-flash",
};

function makeStore(setInputs = true) {
  const store = createAgentChatStore({ ...hooks, acquireBuildFolder });
  if (setInputs) store.getState().setInputs(inputs);
  return store;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
async function until(check: () => boolean) {
  for (let i = 0; i < 200 && !check(); i++) await settle();
  expect(check()).toBe(true);
}
const sentToolPart = (request: { body: Record<string, unknown> }) =>
  toolParts((request.body.messages as UIMessage[])[1] ?? { parts: [] })[0];
/** The request that first carried the call's result, once one has. */
async function resultSent() {
  await until(() => requests.some((r) => sentToolPart(r)?.state?.toString().startsWith("output-")));
  return sentToolPart(requests.find((r) => sentToolPart(r)?.state?.toString().startsWith("output-"))!);
}
const toolParts = (message: UIMessage) => message.parts.filter((part) => part.type.startsWith("tool-")) as unknown as Array<Record<string, unknown>>;

beforeEach(() => {
  replies = [];
  requests.length = 0;
  channels.length = 0;
  releases = 0;
  fetched.mockClear();
  for (const mock of [...Object.values(files), config.loadAppConfig, service.getServiceUrl, compile.compileLatex, hooks.onFileEdited, hooks.onFileDeleted])
    mock.mockReset();
  files.readDirectory.mockResolvedValue([{ name: "main.tex", path: "/p/main.tex", is_dir: false, children: null }]);
  files.readFile.mockResolvedValue("\\documentclass{article}");
  files.checkProjectPath.mockResolvedValue(null);
  config.loadAppConfig.mockResolvedValue({ auth_token: "tok" });
  service.getServiceUrl.mockResolvedValue("https://lumeno.app");
  vi.stubGlobal("fetch", fetched);
});
afterEach(async () => {
  // Let a store's automatic re-sends run out before the next test scripts its replies.
  replies = [];
  for (let i = 0; i < 20; i++) await settle();
  vi.unstubAllGlobals();
});

describe("a conversation", () => {
  it("posts the whole conversation with the project and streams the answer into one assistant message", async () => {
    const store = makeStore();
    await settle();
    replies.push(sse(textReply("Hello **there**")));
    await store.getState().sendMessage({ text: "What is my paper about?" });

    const [request] = requests;
    expect(request.url).toBe("https://lumeno.app/api/citations/agent");
    expect(request.init.redirect).toBe("error");
    const headers = request.init.headers as Headers;
    expect(headers.get("authorization")).toBe("Bearer tok");
    expect(headers.get("content-type")).toBe("application/json");
    expect(Object.keys(request.body)).toEqual(["messages", "model", "projectRoot", "bibFiles", "fileContents"]);
    expect(request.body).toMatchObject({
      model: "google/gemini-3-flash",
      projectRoot: "/p",
      bibFiles: ["/p/refs.bib"],
      fileContents: { "main.tex": "\\documentclass{article}" },
    });

    const { messages, status, error } = store.getState();
    expect(status).toBe("ready");
    expect(error).toBeUndefined();
    expect(messages.map((m) => m.role)).toEqual(["user", "assistant"]);
    expect(messages[0].id).toMatch(/^[0-9A-Za-z]{16}$/);
    expect(messages[1].parts.find((p) => p.type === "text")).toMatchObject({ text: "Hello **there**", state: "done" });
  });

  it.each<[string, () => Response | Promise<never>, string]>([
    ["a refused request gives the body's text", () => new Response("Unauthorized", { status: 401 }), "Unauthorized"],
    ["an empty refusal gives the empty text", () => new Response("", { status: 500 }), ""],
    ["an error chunk gives its text", () => sse([{ type: "start" }, { type: "error", errorText: "The model is overloaded." }]), "The model is overloaded."],
    ["a stream that stops before its finish", () => sse(textReply("cut").slice(0, 4)), "The reply ended before it was complete."],
    ["a malformed chunk", () => sse([{ type: "start" }, { type: "no-such-chunk" }]), "Type validation failed"],
  ])("%s", async (_, answer, message) => {
    const store = makeStore();
    replies.push(answer as () => Response);
    await store.getState().sendMessage({ text: "Hi" });
    expect(store.getState().status).toBe("error");
    if (message === "") expect(store.getState().error?.message).toBe("");
    else expect(store.getState().error?.message).toContain(message);
  });

  // A quiet connection is not closed by anything else: without a limit the pane stays busy for good.
  it.each<[string, (signal: AbortSignal) => Response | Promise<Response>, string | null]>([
    ["a service that never answers", () => new Promise<Response>(() => {}), null],
    [
      "a reply that stops arriving midway",
      () =>
        new Response(
          new ReadableStream<Uint8Array>({
            start(controller) {
              const head = textReply("Partial").slice(0, 4);
              controller.enqueue(new TextEncoder().encode(head.map((c) => `data: ${JSON.stringify(c)}\n\n`).join("")));
            },
          }),
          { headers: { "content-type": "text/event-stream" } },
        ),
      "Partial",
    ],
  ])("%s fails once the service has been silent for the limit", async (_, answer, kept) => {
    let signal: AbortSignal | undefined;
    fetched.mockImplementationOnce(async (_url: string, init: RequestInit) => {
      signal = init.signal ?? undefined;
      return answer(init.signal!);
    });
    const store = createAgentChatStore({ ...hooks, acquireBuildFolder, replyStallMs: 40 });
    store.getState().setInputs(inputs);
    await store.getState().sendMessage({ text: "Hi" });
    expect(store.getState().status).toBe("error");
    expect(store.getState().error?.message).toBe("The service sent nothing for 2 minutes.");
    if (kept === null) expect(signal?.aborted).toBe(true);
    else expect(store.getState().messages[1].parts.find((p) => p.type === "text")).toMatchObject({ text: kept });
  });

  it("keeps the text that arrived before an error chunk", async () => {
    const store = makeStore();
    replies.push(sse([...textReply("Partial").slice(0, 4), { type: "error", errorText: "cut" }]));
    await store.getState().sendMessage({ text: "Hi" });
    expect(store.getState().messages[1].parts.find((p) => p.type === "text")).toMatchObject({ text: "Partial" });
  });

  it.each<[string, () => void, string]>([
    ["settings that can't be loaded", () => config.loadAppConfig.mockRejectedValue("Failed to read settings"), "Failed to read settings"],
    ["a plain http service", () => service.getServiceUrl.mockResolvedValue("http://lumeno.app"), "The assistant's service address must use https: http://lumeno.app"],
  ])("fails before sending with %s", async (_, arrange, message) => {
    arrange();
    const store = makeStore();
    await store.getState().sendMessage({ text: "Hi" });
    expect(fetched).not.toHaveBeenCalled();
    expect(store.getState().error?.message).toBe(message);
  });

  it("sends without a token and without a project", async () => {
    config.loadAppConfig.mockResolvedValue({ auth_token: null });
    const store = makeStore(false);
    replies.push(sse(textReply("ok")));
    await store.getState().sendMessage({ text: "Hi" });
    expect((requests[0].init.headers as Headers).get("authorization")).toBe("Bearer");
    expect(requests[0].body).toMatchObject({ projectRoot: "", fileContents: {} });
  });

  it("New chat empties the conversation and sends nothing", async () => {
    const store = makeStore();
    replies.push(sse(textReply("ok")));
    await store.getState().sendMessage({ text: "Hi" });
    store.getState().clearChat();
    expect(store.getState().messages).toEqual([]);
    expect(fetched).toHaveBeenCalledTimes(1);
  });
});

describe("the project snapshot", () => {
  it("is taken once per folder, again for another one and for an earlier one", async () => {
    const store = makeStore();
    await settle();
    store.getState().setInputs({ ...inputs });
    store.getState().setInputs({ ...inputs, projectRoot: "/q" });
    store.getState().setInputs({ ...inputs, projectRoot: "/p" });
    await settle();
    expect(files.readDirectory.mock.calls.map(([args]) => args.path)).toEqual(["/p", "/q", "/p"]);
  });

  it("leaves out a file that a link leads out of the project", async () => {
    files.readDirectory.mockResolvedValue([
      { name: "main.tex", path: "/p/main.tex", is_dir: false, children: null },
      { name: "linked.tex", path: "/p/linked.tex", is_dir: false, children: null },
    ]);
    files.checkProjectPath.mockImplementation(async ({ path }: { path: string }) => {
      if (path === "/p/linked.tex") throw `Not inside the project: ${path}`;
      return null;
    });
    const store = makeStore();
    await until(() => files.checkProjectPath.mock.calls.length === 2);
    replies.push(sse(textReply("ok")));
    await store.getState().sendMessage({ text: "Hi" });
    expect(Object.keys(requests[0].body.fileContents as object)).toEqual(["main.tex"]);
    expect(files.readFile.mock.calls.map(([args]) => args.path)).toEqual(["/p/main.tex"]);
  });

  it("skips build and package folders and keeps the case of names", async () => {
    files.readDirectory.mockResolvedValue([
      { name: ".lumeno", path: "/p/.lumeno", is_dir: true, children: [{ name: "x.tex", path: "", is_dir: false, children: null }] },
      { name: "chapters", path: "/p/chapters", is_dir: true, children: [{ name: "MAIN.TEX", path: "", is_dir: false, children: null }] },
      { name: "node_modules", path: "/p/node_modules", is_dir: true, children: [{ name: "y.tex", path: "", is_dir: false, children: null }] },
      { name: "figure.png", path: "/p/figure.png", is_dir: false, children: null },
      { name: "refs.Bib", path: "/p/refs.Bib", is_dir: false, children: null },
      { name: "broken.sty", path: "/p/broken.sty", is_dir: false, children: null },
    ]);
    files.readFile.mockImplementation(async ({ path }: { path: string }) => {
      if (path.endsWith("broken.sty")) throw "Failed to read";
      return `text of ${path}`;
    });
    const store = makeStore();
    await settle();
    replies.push(sse(textReply("ok")));
    await store.getState().sendMessage({ text: "Hi" });
    expect(requests[0].body.fileContents).toEqual({
      "chapters/MAIN.TEX": "text of /p/chapters/MAIN.TEX",
      "refs.Bib": "text of /p/refs.Bib",
    });
  });

  it("a snapshot of a folder left meanwhile does not replace the new one's", async () => {
    let finishOld!: (tree: unknown) => void;
    files.readDirectory.mockImplementationOnce(() => new Promise((resolve) => (finishOld = resolve)));
    const store = makeStore();
    store.getState().setInputs({ ...inputs, projectRoot: "/q" });
    await settle();
    finishOld([{ name: "old.tex", path: "/p/old.tex", is_dir: false, children: null }]);
    await settle();
    replies.push(sse(textReply("ok")));
    await store.getState().sendMessage({ text: "Hi" });
    expect(Object.keys(requests[0].body.fileContents as object)).toEqual(["main.tex"]);
  });
});

describe("client tools", () => {
  it("runs each ready call once, records the results and goes back to the service in the same message", async () => {
    files.readDirectory.mockImplementation(async ({ path }: { path: string }) =>
      path === "/p/chapters"
        ? [{ name: "a.tex", path: "/p/chapters/a.tex", is_dir: false, children: null }]
        : [{ name: "main.tex", path: "/p/main.tex", is_dir: false, children: null }],
    );
    files.readFile.mockImplementation(async ({ path }: { path: string }) => {
      if (path === "/p/missing.tex") throw "Failed to read";
      return "file text";
    });
    const store = makeStore();
    await settle();
    replies.push(
      sse(
        reply(
          ...toolCall("readFile", "r1", { path: "main.tex" }),
          ...toolCall("readFile", "r2", { path: "../outside.tex" }),
          ...toolCall("readFile", "r3", { path: "missing.tex" }),
          ...toolCall("listFiles", "l1", { path: "chapters" }),
          ...toolCall("listFiles", "l2", {}),
          ...toolCall("listFiles", "l3", { path: "../" }),
          ...toolCall("searchPapers", "s1", { query: "x" }),
        ),
      ),
      sse(textReply("Done.")),
    );
    void store.getState().sendMessage({ text: "Look" });
    await until(() => requests.length === 2);
    // The service's own tool is not run here; its reply ended without its result.
    expect(Object.fromEntries(toolParts((requests[1].body.messages as UIMessage[])[1]).map((p) => [p.toolCallId, p.output ?? p.errorText]))).toEqual({
      r1: "file text",
      r2: "Could not read file: ../outside.tex",
      r3: "Could not read file: missing.tex",
      l1: '[{"name":"a.tex","path":"chapters/a.tex","is_dir":false}]',
      l2: '[{"name":"main.tex","path":"main.tex","is_dir":false}]',
      l3: "Could not list directory: ../",
      s1: "The reply ended before it was complete.",
    });
    expect(files.readFile.mock.calls.map(([args]) => args.path)).not.toContain("/outside.tex");
  });

  it.each<[string, Chunk]>([
    ["a start chunk without an id", { type: "start" }],
    ["a start chunk with an id of its own", { type: "start", messageId: "reply-2" }],
  ])("re-sends once every client call has its result, continuing the assistant message (%s)", async (_case, start) => {
    const store = makeStore();
    await settle();
    replies.push(
      sse([{ type: "start", messageId: "reply-1" }, ...reply(...toolCall("readFile", "r1", { path: "main.tex" })).slice(1)]),
      sse([start, ...textReply("It is about cats.").slice(1)]),
    );
    void store.getState().sendMessage({ text: "Read it" });
    await until(() => requests.length === 2 && store.getState().status === "ready");
    const [, second] = requests;
    const sent = second.body.messages as UIMessage[];
    expect(sent.map((m) => m.role)).toEqual(["user", "assistant"]);
    expect(toolParts(sent[1])[0]).toMatchObject({ state: "output-available", output: "\\documentclass{article}" });
    const { messages } = store.getState();
    expect(messages.map((m) => m.role)).toEqual(["user", "assistant"]);
    expect(messages[1].parts.map((p) => p.type)).toEqual(["step-start", "tool-readFile", "step-start", "text"]);
    expect(messages[1].parts.find((p) => p.type === "text")).toMatchObject({ text: "It is about cats." });
    expect(files.readFile).toHaveBeenCalledTimes(2); // the snapshot's read and the tool's
  });

  it("compiles with the workspace's values, collects the reported lines and frees the build folder", async () => {
    compile.compileLatex.mockResolvedValue(null);
    const store = makeStore();
    await settle();
    replies.push(sse(reply(...toolCall("compileProject", "c1", {}))), sse(textReply("ok")));
    void store.getState().sendMessage({ text: "Compile" });
    await until(() => channels.length === 1);
    expect(compile.compileLatex).toHaveBeenCalledWith(
      expect.objectContaining({ projectRoot: "/p", mainFile: "main.tex", engine: "xelatex", texlivePath: "/tl/bin" }),
    );
    for (const line of ["! Undefined control sequence.", "l.12 \\foo", "LaTeX Warning: x", "Overfull \\hbox", "", "Package error here"])
      channels[0].onmessage({ type: "StdoutLine", line });
    channels[0].onmessage({ type: "PackageInstall", status: "installing" });
    channels[0].onmessage({ type: "Finished", success: false, pdf_path: null });
    await until(() => requests.length === 2);
    expect(toolParts((requests[1].body.messages as UIMessage[])[1])[0].output).toBe(
      '{"success":false,"errors":["! Undefined control sequence.","l.12 \\\\foo","LaTeX Warning: x","Package error here"]}',
    );
    expect(channels[0].closed).toBe(true);
    expect(releases).toBe(1);
  });

  it.each<[string, () => void, string]>([
    ["no main file", () => {}, "No main file set for compilation"],
    ["a refused start", () => compile.compileLatex.mockRejectedValue("No TeX Live"), "Failed to start compilation"],
  ])("compile failure: %s", async (name, arrange, errorText) => {
    arrange();
    const store = makeStore();
    if (name === "no main file") store.getState().setInputs({ ...inputs, mainFile: null });
    replies.push(sse(reply(...toolCall("compileProject", "c1", {}))), sse(textReply("ok")));
    void store.getState().sendMessage({ text: "Compile" });
    await until(() => requests.length === 2);
    expect(toolParts((requests[1].body.messages as UIMessage[])[1])[0]).toMatchObject({ state: "output-error", errorText });
  });

  it("waits without a project and runs once one is open", async () => {
    const store = makeStore(false);
    replies.push(sse(reply(...toolCall("readFile", "r1", { path: "main.tex" }))), sse(textReply("ok")));
    await store.getState().sendMessage({ text: "Read" });
    expect(toolParts(store.getState().messages[1])[0].state).toBe("input-available");
    store.getState().setInputs(inputs);
    await until(() => requests.length === 2);
  });

  // A call whose arguments were still arriving when the reply ended can't run: it fails, instead of
  // waiting for arguments that never come.
  it.each<[string, Chunk[], string]>([
    ["a reply that finishes", [{ type: "finish-step" }, { type: "finish" }], "ready"],
    ["a reply cut off", [], "error"],
    ["a reply that fails", [{ type: "error", errorText: "The model is overloaded." }], "error"],
  ])("a call whose arguments were still arriving fails when %s", async (_, end, status) => {
    const store = makeStore();
    replies.push(
      sse([
        { type: "start" },
        { type: "start-step" },
        ...toolCall("readFile", "r1", { path: "main.tex" }),
        { type: "tool-input-start", toolCallId: "e1", toolName: "editFile" },
        { type: "tool-input-delta", toolCallId: "e1", inputTextDelta: '{"path":"main.tex","old_str' },
        ...end,
      ]),
      sse(textReply("ok")),
    );
    await store.getState().sendMessage({ text: "Edit" });
    await until(() => store.getState().status === status && toolParts(store.getState().messages[1]).every((p) => p.state !== "input-available"));
    expect(toolParts(store.getState().messages[1])[1]).toMatchObject({
      type: "tool-editFile",
      state: "output-error",
      errorText: "The reply ended before it was complete.",
      input: { path: "main.tex" },
    });
    // A reply that ended well goes back to the service with both results; a failed one is not repeated.
    await until(() => requests.length === (status === "ready" ? 2 : 1));
  });

  // A call the service runs gets its result only in a reply that continues its message. While
  // one may still come (a re-send follows, or a client call will bring one about), the call waits;
  // once none can, it fails rather than look busy for good.
  const serviceCall = { toolCallId: "s1", toolName: "searchPapers", providerExecuted: true };
  const serviceCallChunks: Chunk[] = [
    { type: "tool-input-start", ...serviceCall },
    { type: "tool-input-available", ...serviceCall, input: { query: "cats" } },
  ];
  const clientCallChunks = toolCall("readFile", "r1", { path: "main.tex" });
  const finished: Chunk[] = [{ type: "finish-step" }, { type: "finish" }];
  const failedReply: Chunk[] = [{ type: "error", errorText: "The model is overloaded." }];
  const endedUnfinished = { state: "output-error", errorText: "The reply ended before it was complete." };
  it.each<[string, Chunk[], Response[], Record<string, unknown>, number]>([
    ["alone, when its reply finishes", [...serviceCallChunks, ...finished], [], endedUnfinished, 1],
    ["alone, when its reply is cut off", serviceCallChunks, [], endedUnfinished, 1],
    ["alone, when its reply fails", [...serviceCallChunks, ...failedReply], [], endedUnfinished, 1],
    [
      "beside a client call, whose re-send brings its result",
      [...serviceCallChunks, ...clientCallChunks, ...finished],
      [sse(reply({ type: "tool-output-available", toolCallId: "s1", output: "found" }))],
      { state: "output-available", output: "found" },
      2,
    ],
    [
      "beside a client call, whose re-send ends without its result",
      [...serviceCallChunks, ...clientCallChunks, ...finished],
      [sse(textReply("ok"))],
      endedUnfinished,
      2,
    ],
    [
      "not flagged as the provider's, which holds back the re-send",
      [...toolCall("searchPapers", "s1", { query: "cats" }), ...finished],
      [sse(textReply("ok"))],
      endedUnfinished,
      2,
    ],
  ])("a call the service runs, %s", async (_, first, later, expected, requestCount) => {
    const store = makeStore();
    await settle();
    replies.push(sse([{ type: "start" }, { type: "start-step" }, ...first]), ...later);
    void store.getState().sendMessage({ text: "Find" });
    const call = () => toolParts(store.getState().messages[1] ?? ({ parts: [] } as never)).find((p) => p.toolCallId === "s1");
    await until(() => replies.length === 0 && store.getState().status !== "submitted" && store.getState().status !== "streaming" && call()?.state === expected.state);
    expect(call()).toMatchObject({ input: { query: "cats" }, ...expected });
    expect(requests).toHaveLength(requestCount);
  });

  // The service may name a call with an id it used before: the call is not run a second time,
  // and it ends with a failure the model can read rather than waiting for ever. The failure goes
  // back to the service at once, also in the same message, where the chat client puts the call
  // back in its first place, before the new step.
  it.each<[string, Response[][]]>([
    [
      "in a later message",
      [
        [sse(reply(...toolCall("readFile", "r1", { path: "main.tex" }))), sse(textReply("Read."))],
        [sse(reply(...toolCall("readFile", "r1", { path: "other.tex" }))), sse(textReply("ok"))],
      ],
    ],
    [
      "in the same message",
      [[sse(reply(...toolCall("readFile", "r1", { path: "main.tex" }))), sse(reply(...toolCall("readFile", "r1", { path: "other.tex" }))), sse(textReply("ok"))]],
    ],
  ])("a call id used again %s is not run again and its failure goes back at once", async (_, questions) => {
    const store = makeStore();
    await until(() => files.readFile.mock.calls.length === 1);
    files.readFile.mockClear();
    for (const answers of questions) {
      replies.push(...answers);
      await store.getState().sendMessage({ text: "Read" });
      await until(() => replies.length === 0 && store.getState().status === "ready");
    }
    const reused = () => toolParts(store.getState().messages.at(-1)!).filter((p) => p.toolCallId === "r1").at(-1);
    await until(() => reused()?.state === "output-error");
    expect(reused()).toMatchObject({ input: { path: "other.tex" }, errorText: "Tool call r1 was already run" });
    expect(files.readFile.mock.calls.map(([args]) => args.path)).toEqual(["/p/main.tex"]);
    const answerCount = questions.flat().length;
    await until(() => requests.length === answerCount);
    const lastSent = (requests[answerCount - 1].body.messages as UIMessage[]).at(-1)!;
    expect(toolParts(lastSent).filter((p) => p.toolCallId === "r1").at(-1)).toMatchObject({ state: "output-error" });
    // The reply to the failure is the last: the failure, once sent, brings no further re-send.
    await settle();
    expect(requests).toHaveLength(answerCount);
  });

  it("drops a result that arrives after New chat", async () => {
    compile.compileLatex.mockResolvedValue(null);
    const store = makeStore();
    replies.push(sse(reply(...toolCall("compileProject", "c1", {}))));
    await store.getState().sendMessage({ text: "Compile" });
    await until(() => channels.length === 1);
    store.getState().clearChat();
    channels[0].onmessage({ type: "Finished", success: true, pdf_path: "/p/main.pdf" });
    await settle();
    expect(store.getState().messages).toEqual([]);
    expect(store.getState().status).toBe("ready");
    expect(fetched).toHaveBeenCalledTimes(1);
  });
});

describe("approvals", () => {
  const editCall = (input: Chunk) =>
    reply(...toolCall("editFile", "e1", input), { type: "tool-approval-request", approvalId: "a1", toolCallId: "e1" });
  const request = (input: Chunk) => ({ toolName: "editFile" as const, input, toolCallId: "e1", approvalId: "a1" });

  async function askForEdit(input: Chunk) {
    const store = makeStore();
    replies.push(sse(editCall(input)));
    await store.getState().sendMessage({ text: "Edit" });
    expect(toolParts(store.getState().messages[1])[0].state).toBe("approval-requested");
    return store;
  }

  it("approve writes the change, answers the approval, then records the result", async () => {
    files.readFile.mockResolvedValue("\\title{Old Title}\r\n");
    const input = { path: "main.tex", old_string: "Old Title", new_string: "New $& Title" };
    const store = await askForEdit(input);
    replies.push(sse(reply()), sse(reply()), sse(textReply("Updated.")));
    await store.getState().approve(request(input));
    expect(files.writeFile).toHaveBeenCalledWith({ path: "/p/main.tex", content: "\\title{New $& Title}\r\n" });
    expect(hooks.onFileEdited).toHaveBeenCalledWith("/p/main.tex");
    // The approval goes out at once; the result follows with a later request.
    expect(await resultSent()).toMatchObject({ state: "output-available", output: "Successfully edited main.tex" });
    expect(sentToolPart(requests[1])).toMatchObject({ state: "approval-responded", approval: { id: "a1", approved: true } });
    expect(store.getState().messages.map((m) => m.role)).toEqual(["user", "assistant"]);
  });

  it("a second approve of the same card while the first runs changes nothing", async () => {
    files.readFile.mockResolvedValue("Old Title");
    const input = { path: "main.tex", old_string: "Old Title", new_string: "New" };
    const store = await askForEdit(input);
    replies.push(sse(reply()), sse(reply()), sse(textReply("ok")));
    const first = store.getState().approve(request(input));
    expect(store.getState().approvalsInFlight.has("a1")).toBe(true);
    await store.getState().approve(request(input));
    await store.getState().deny(request(input));
    await first;
    expect(files.writeFile).toHaveBeenCalledTimes(1);
    expect(store.getState().approvalsInFlight.size).toBe(0);
    await resultSent();
    await store.getState().approve(request(input));
    expect(files.writeFile).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Chunk, () => void, string]>([
    ["text not in the file", { path: "main.tex", old_string: "zzz", new_string: "y" }, () => files.readFile.mockResolvedValue("abc"), "Target text not found in file"],
    ["a path outside the project", { path: "../x.tex", old_string: "a", new_string: "b" }, () => {}, "Failed to write file"],
    ["the project root itself", { path: ".", old_string: "", new_string: "b" }, () => {}, "Failed to write file"],
    ["a file that is not text", { path: "main.tex", old_string: "", new_string: "b" }, () => files.readFile.mockRejectedValue("Failed to read /p/main.tex: stream did not contain valid UTF-8"), "Failed to write file"],
    ["a failing write", { path: "main.tex", old_string: "", new_string: "b" }, () => files.writeFile.mockRejectedValue("Failed to write"), "Failed to write file"],
  ])("edit failure: %s writes nothing and still answers approved", async (name, input, arrange, errorText) => {
    const store = await askForEdit(input);
    arrange();
    files.writeFile.mockClear();
    replies.push(sse(reply()), sse(reply()), sse(textReply("ok")));
    await store.getState().approve(request(input));
    // Only the failing write reaches the disk, and it fails.
    if (!name.includes("failing write")) expect(files.writeFile).not.toHaveBeenCalled();
    expect(await resultSent()).toMatchObject({ state: "output-error", errorText, approval: { approved: true } });
  });

  it("an edit of a missing file creates it", async () => {
    files.readFile.mockRejectedValue("Failed to read /p/new.tex: No such file or directory (os error 2)");
    const input = { path: "new.tex", old_string: "", new_string: "x" };
    const store = await askForEdit(input);
    replies.push(sse(reply()), sse(reply()), sse(textReply("ok")));
    await store.getState().approve(request(input));
    expect(files.writeFile).toHaveBeenCalledWith({ path: "/p/new.tex", content: "x\n" });
  });

  it.each<["createFile" | "deleteFile", Chunk, string]>([
    ["createFile", { path: "notes.tex", content: "hi" }, "Successfully created notes.tex"],
    ["deleteFile", { path: "old.tex" }, "Successfully deleted old.tex"],
  ])("%s applies and reports", async (toolName, input, output) => {
    const store = makeStore();
    replies.push(sse(reply(...toolCall(toolName, "e1", input), { type: "tool-approval-request", approvalId: "a1", toolCallId: "e1" })));
    await store.getState().sendMessage({ text: "Go" });
    replies.push(sse(reply()), sse(reply()), sse(textReply("ok")));
    await store.getState().approve({ toolName, input, toolCallId: "e1", approvalId: "a1" });
    if (toolName === "createFile") {
      expect(files.writeFile).toHaveBeenCalledWith({ path: "/p/notes.tex", content: "hi" });
      expect(hooks.onFileEdited).toHaveBeenCalledWith("/p/notes.tex");
    } else {
      expect(files.deleteEntry).toHaveBeenCalledWith({ path: "/p/old.tex" });
      expect(hooks.onFileDeleted).toHaveBeenCalledWith("/p/old.tex");
    }
    expect(await resultSent()).toMatchObject({ state: "output-available", output });
  });

  it("deny answers with the reason, writes nothing and sends the answer back at once", async () => {
    const input = { path: "main.tex", old_string: "a", new_string: "b" };
    const store = await askForEdit(input);
    replies.push(sse(reply({ type: "tool-output-denied", toolCallId: "e1" })));
    await store.getState().deny(request(input));
    await until(() => requests.length === 2 && store.getState().status === "ready");
    expect(files.writeFile).not.toHaveBeenCalled();
    expect(toolParts((requests[1].body.messages as UIMessage[])[1])[0]).toMatchObject({
      state: "approval-responded",
      approval: { id: "a1", approved: false, reason: "User denied the edit" },
    });
    expect(toolParts(store.getState().messages[1])[0].state).toBe("output-denied");
  });

  it("two edits of one file approved in quick succession both reach it", async () => {
    // A file on a slow disk: each read and write takes a moment, so the two
    // actions overlap unless they wait for each other.
    let onDisk = "first second";
    files.readFile.mockImplementation(() => new Promise((resolve) => setTimeout(() => resolve(onDisk), 5)));
    files.writeFile.mockImplementation(({ content }) => new Promise<void>((resolve) => setTimeout(() => resolve(void (onDisk = content)), 5)));
    const edits = [
      { approvalId: "a1", toolCallId: "e1", input: { path: "main.tex", old_string: "first", new_string: "1st" } },
      { approvalId: "a2", toolCallId: "e2", input: { path: "main.tex", old_string: "second", new_string: "2nd" } },
    ];
    const store = makeStore();
    replies.push(
      sse(reply(...edits.flatMap(({ approvalId, toolCallId, input }) => [...toolCall("editFile", toolCallId, input), { type: "tool-approval-request", approvalId, toolCallId }]))),
    );
    await store.getState().sendMessage({ text: "Edit" });
    replies.push(sse(reply()), sse(reply()), sse(reply()), sse(textReply("ok")));
    await Promise.all(edits.map((edit) => store.getState().approve({ toolName: "editFile", ...edit })));
    expect(onDisk).toBe("1st 2nd");
  });

  it.each<["editFile" | "createFile" | "deleteFile", Chunk, string]>([
    ["editFile", { path: "main.tex", old_string: "", new_string: "x" }, "Failed to write file"],
    ["createFile", { path: "main.tex", content: "x" }, "Failed to create file"],
    ["deleteFile", { path: "main.tex" }, "Failed to delete file"],
  ])("%s approved after another project was opened changes nothing in it", async (toolName, input, errorText) => {
    const store = makeStore();
    replies.push(sse(reply(...toolCall(toolName, "e1", input), { type: "tool-approval-request", approvalId: "a1", toolCallId: "e1" })));
    await store.getState().sendMessage({ text: "Go" });
    store.getState().setInputs({ ...inputs, projectRoot: "/q" });
    replies.push(sse(reply()), sse(reply()), sse(textReply("ok")));
    await store.getState().approve({ toolName, input, toolCallId: "e1", approvalId: "a1" });
    expect(files.writeFile).not.toHaveBeenCalled();
    expect(files.deleteEntry).not.toHaveBeenCalled();
    expect(await resultSent()).toMatchObject({ state: "output-error", errorText, approval: { approved: true } });
  });

  it("a change approved back in the project it was made for is applied there", async () => {
    const input = { path: "notes.tex", content: "hi" };
    const store = makeStore();
    replies.push(sse(reply(...toolCall("createFile", "e1", input), { type: "tool-approval-request", approvalId: "a1", toolCallId: "e1" })));
    await store.getState().sendMessage({ text: "Go" });
    store.getState().setInputs({ ...inputs, projectRoot: "/q" });
    store.getState().setInputs(inputs);
    replies.push(sse(reply()), sse(reply()), sse(textReply("ok")));
    await store.getState().approve({ toolName: "createFile", input, toolCallId: "e1", approvalId: "a1" });
    expect(files.writeFile).toHaveBeenCalledWith({ path: "/p/notes.tex", content: "hi" });
  });

  it.each<[string, Chunk, string]>([
    ["readFile", { path: "out/secret.tex" }, "Could not read file: out/secret.tex"],
    ["listFiles", { path: "out" }, "Could not list directory: out"],
    ["editFile", { path: "out/secret.tex", old_string: "", new_string: "x" }, "Failed to write file"],
    ["createFile", { path: "out/new.tex", content: "x" }, "Failed to create file"],
    ["deleteFile", { path: "out/secret.tex" }, "Failed to delete file"],
  ])("%s of a path that a link in the project leads out of touches nothing", async (toolName, input, errorText) => {
    const store = makeStore();
    await until(() => files.readFile.mock.calls.length > 0);
    files.readFile.mockClear();
    files.readDirectory.mockClear();
    files.checkProjectPath.mockImplementation(async ({ path }: { path: string }) => {
      if (path.startsWith("/p/out")) throw `Not inside the project: ${path}`;
      return null;
    });
    const approval = toolName.endsWith("File") && toolName !== "readFile";
    replies.push(sse(reply(...toolCall(toolName, "e1", input), ...(approval ? [{ type: "tool-approval-request", approvalId: "a1", toolCallId: "e1" }] : []))));
    replies.push(sse(reply()), sse(reply()), sse(textReply("ok")));
    await store.getState().sendMessage({ text: "Go" });
    if (approval) await store.getState().approve({ toolName: toolName as "editFile", input, toolCallId: "e1", approvalId: "a1" });
    expect(await resultSent()).toMatchObject({ state: "output-error", errorText });
    expect(files.checkProjectPath).toHaveBeenCalledWith({ projectRoot: "/p", path: `/p/${input.path as string}` });
    for (const command of [files.readFile, files.readDirectory, files.writeFile, files.deleteEntry]) expect(command).not.toHaveBeenCalled();
  });

  it("a card whose call is no longer in the last message can't act", async () => {
    const input = { path: "main.tex", old_string: "a", new_string: "b" };
    const store = await askForEdit(input);
    replies.push(sse(textReply("Something else")));
    await store.getState().sendMessage({ text: "Never mind" });
    await store.getState().approve(request(input));
    await store.getState().deny(request(input));
    expect(files.writeFile).not.toHaveBeenCalled();
    expect(fetched).toHaveBeenCalledTimes(2);
  });
});
