import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Monaco } from "../editor";

const backEnd = vi.hoisted(() => ({
  calls: [] as string[],
  answers: {} as Record<string, unknown>,
  diagnostics: null as null | ((payload: unknown) => void),
  opened: [] as string[],
  previews: new Set<unknown>(),
}));

vi.mock("../../api/lsp", () => {
  const command = (name: string) => async (args: Record<string, unknown> = {}) => {
    backEnd.calls.push(`${name}${"version" in args ? ` v${args.version}` : ""}${"text" in args ? ` ${args.text}` : ""}`);
    return backEnd.answers[name] ?? null;
  };
  return {
    lspDetectTexlab: async () => "/bin/texlab",
    lspStart: command("start"),
    lspStop: command("stop"),
    lspDidOpen: command("open"),
    lspDidChange: command("change"),
    lspDidClose: command("close"),
    lspDidSave: command("save"),
    lspCompletion: command("completion"),
    lspHover: command("hover"),
    lspDefinition: command("definition"),
    lspFormatting: command("formatting"),
    downloadTexlab: command("download"),
  };
});
vi.mock("../../api/events", () => ({
  onAppEvent: (_name: string, handler: (payload: unknown) => void) => {
    backEnd.diagnostics = handler;
    return Promise.resolve(() => {});
  },
}));
vi.mock("../../api/shell", () => ({ Channel: class {} }));
vi.mock("../../lib/windowEvents", () => ({ sendOpenFile: (path: string) => backEnd.opened.push(path) }));
vi.mock("../editor", async () => ({
  languageForPath: (await import("../editor/languageForPath")).languageForPath,
  // Previews of definitions in other files are seen in the real window.
  lendPreviewModel: async () => {},
  isPreviewModel: (model: unknown) => backEnd.previews.has(model),
}));
vi.mock("../../api/files", () => ({ readFile: async () => "" }));

const { registerLanguageProviders } = await import("./registerLanguageProviders");
const { createLspSessionStore } = await import("./lspSessionStore");

interface FakeModel {
  uri: { toString(): string };
  text: string;
  markers: unknown[] | null;
}

// The parts of the editor component the providers touch; enums as the component numbers them.
function fakeMonaco(models: FakeModel[]) {
  const providers: Record<string, { provideCompletionItems?: Function; provideHover?: Function; provideDefinition?: Function }[]> = {};
  const register = (kind: string) => (_language: string, provider: object) => {
    (providers[kind] ??= []).push(provider);
  };
  let opener: { openCodeEditor: Function } | null = null;
  const monaco = {
    languages: {
      CompletionItemKind: { Text: 18, Method: 0, Function: 1, Reference: 21, Keyword: 17 },
      registerCompletionItemProvider: register("completion"),
      registerHoverProvider: register("hover"),
      registerDefinitionProvider: register("definition"),
      registerDocumentFormattingEditProvider: register("formatting"),
    },
    MarkerSeverity: { Hint: 1, Info: 2, Warning: 4, Error: 8 },
    Uri: { parse: (uri: string) => ({ toString: () => uri }) },
    editor: {
      registerEditorOpener: (registered: { openCodeEditor: Function }) => (opener = registered),
      getModels: () => models,
      onDidCreateModel: () => ({ dispose() {} }),
      setModelMarkers: (model: FakeModel, owner: string, markers: unknown[]) => {
        expect(owner).toBe("texlab");
        model.markers = markers;
      },
    },
  };
  registerLanguageProviders(monaco as unknown as Monaco);
  return { providers, opener: () => opener! };
}

// An edit (a new `text`) makes a new version, as in the editor component.
function model(uri: string, initial: string) {
  let text = initial;
  let version = 1;
  const fake: FakeModel = {
    uri: { toString: () => uri },
    get text() {
      return text;
    },
    set text(next) {
      text = next;
      version += 1;
    },
    markers: null,
  };
  return Object.assign(fake, {
    getVersionId: () => version,
    getValue: () => fake.text,
    getLineContent: (line: number) => fake.text.split("\n")[line - 1],
    getWordUntilPosition: () => ({ word: "", startColumn: 1, endColumn: 1 }),
    getOffsetAt: ({ column }: { column: number }) => column - 1,
    getPositionAt: (offset: number) => ({ lineNumber: 1, column: offset + 1 }),
  });
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  backEnd.calls.length = 0;
  backEnd.opened.length = 0;
  backEnd.answers = {};
  vi.spyOn(console, "log").mockImplementation(() => {});
});

describe("registered providers", () => {
  it("send the edit the server has not seen before asking about it", async () => {
    const main = model("file:///p/main.tex", "\\");
    const { providers } = fakeMonaco([main]);
    const session = createLspSessionStore(vi.fn());
    session.getState().setProjectRoot("/p", null);
    await settle();
    session.getState().notifyOpen("/p/main.tex", "");
    backEnd.calls.length = 0;
    backEnd.answers.completion = [{ label: "\\section", kind: 3 }];
    const [lsp] = providers.completion;
    const result = await lsp.provideCompletionItems!(main, { lineNumber: 1, column: 2 });
    expect(backEnd.calls).toEqual(["change v2 \\", "completion"]);
    expect(result.suggestions[0]).toMatchObject({ label: "\\section", kind: 1 });
    main.text = "\\s";
    backEnd.answers.hover = { contents: "section" };
    await providers.hover[0].provideHover!(main, { lineNumber: 1, column: 2 });
    await providers.definition[0].provideDefinition!(main, { lineNumber: 1, column: 2 });
    expect(backEnd.calls.slice(2)).toEqual(["change v3 \\s", "hover", "definition"]);
    session.getState().dispose();
  });

  // The peek of a definition in a file no tab has open shows a model made for the preview.
  it("ask about a preview's model without opening its file to the server", async () => {
    const defs = model("file:///p/defs.tex", "Definitions live here.");
    backEnd.previews.add(defs);
    const { providers } = fakeMonaco([defs]);
    const session = createLspSessionStore(vi.fn());
    session.getState().setProjectRoot("/p", null);
    await settle();
    backEnd.calls.length = 0;
    await providers.hover[0].provideHover!(defs, { lineNumber: 1, column: 2 });
    await providers.definition[0].provideDefinition!(defs, { lineNumber: 1, column: 2 });
    expect(backEnd.calls).toEqual(["hover", "definition"]);
    expect(session.getState().opened.size).toBe(0);
    session.getState().dispose();
    backEnd.previews.clear();
  });

  it("show the server's hover as untrusted markdown without HTML", async () => {
    const { providers } = fakeMonaco([]);
    backEnd.answers.hover = { contents: { kind: "markdown", value: "<img src=x onerror=alert(1)>" } };
    const hover = await providers.hover[0].provideHover!(model("file:///p/a.tex", "x"), { lineNumber: 1, column: 1 });
    expect(hover.contents).toEqual([{ value: "<img src=x onerror=alert(1)>", isTrusted: false, supportHtml: false }]);
  });

  it("fall back to the package data's documentation when the server has none", async () => {
    const { providers } = fakeMonaco([]);
    const hover = await providers.hover[0].provideHover!(model("file:///p/a.tex", "\\frac{1}{2}"), { lineNumber: 1, column: 3 });
    expect(hover.contents).toHaveLength(1);
    expect(hover.contents[0]).toMatchObject({ isTrusted: false, supportHtml: false });
    expect(hover.contents[0].value).toMatch(/^```latex\n\\frac/);
    expect(hover.contents[0].value).not.toContain("Package:");
    expect(hover.range).toEqual({ startLineNumber: 1, startColumn: 1, endLineNumber: 1, endColumn: 6 });
    // The first lookup builds the indexes of the whole package data.
  }, 30_000);

  it("offer the citation list inside a citation command only", async () => {
    const { setCitationList } = await import("./citationList");
    setCitationList([{ key: "knuth84", entry_type: "book", title: "The TeXbook", author: "Knuth", year: "1984" }]);
    const { providers } = fakeMonaco([]);
    const cite = providers.completion[1];
    const inside = cite.provideCompletionItems!(model("file:///p/a.tex", "\\cite{kn"), { lineNumber: 1, column: 9 });
    const optional = cite.provideCompletionItems!(model("file:///p/a.tex", "\\cite[p. 2]{"), { lineNumber: 1, column: 13 });
    expect(inside.suggestions).toEqual([
      {
        label: "knuth84",
        insertText: "knuth84",
        detail: "Knuth (1984)",
        documentation: "The TeXbook",
        kind: 21,
        range: { startLineNumber: 1, startColumn: 1, endLineNumber: 1, endColumn: 9 },
      },
    ]);
    expect(optional.suggestions).toEqual([]);
  });
});

describe("diagnostics", () => {
  const range = { start: { line: 0, character: 0 }, end: { line: 0, character: 3 } };

  it("reach the model however the server spells its URI", () => {
    const shown = model("file:///home/anna/My%20Paper/%C3%9Cbung.tex", "");
    const other = model("file:///home/anna/other.tex", "");
    fakeMonaco([other, shown]);
    backEnd.diagnostics!({
      uri: "file:///home/anna/My Paper/%c3%9cbung.tex",
      diagnostics: [{ range, severity: 2, message: "Command terminated with space." }],
    });
    expect(shown.markers).toEqual([
      {
        startLineNumber: 1,
        startColumn: 1,
        endLineNumber: 1,
        endColumn: 4,
        severity: 4,
        message: "Command terminated with space.",
        source: "texlab",
      },
    ]);
    expect(other.markers).toBeNull();
  });

  it("for a file without a model are dropped", () => {
    const shown = model("file:///p/a.tex", "");
    fakeMonaco([shown]);
    backEnd.diagnostics!({ uri: "file:///p/b.tex", diagnostics: [{ range, message: "x" }] });
    expect(shown.markers).toBeNull();
  });
});

describe("definition opener", () => {
  it.each([
    ["another file opens in its tab", "file:///p/chapters/one%20two.tex", false, ["/p/chapters/one two.tex"]],
    ["the shown file is the editor's own move", "file:///p/main.tex", true, []],
  ])("%s", (_case, target, sameFile, opened) => {
    const { opener } = fakeMonaco([]);
    const source = { getModel: () => model("file:///p/main.tex", "") };
    const handled = opener().openCodeEditor(source, { toString: () => target });
    expect(handled).toBe(!sameFile);
    expect(backEnd.opened).toEqual(opened);
  });
});
