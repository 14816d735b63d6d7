import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CodeEditor, Monaco } from "./monaco";
import { lendPreviewModel } from "./previewModels";
import { showFile } from "./showFile";

// A stand-in for the editor component's model registry: enough to see which model is created,
// written and attached.
class FakeModel {
  writes = 0;
  sets = 0;
  eolChanges: number[] = [];
  bracketColours = { enabled: true, independentColorPoolPerBracketType: false };
  coloursDuringWrites: boolean[] = [];
  /** Shown by an editor other than the tab's (a peek). */
  shownElsewhere = false;
  attachListeners: (() => void)[] = [];
  constructor(
    public text: string,
    public language: string,
    public uri: string,
  ) {}
  getValue() {
    return this.text;
  }
  getValueLength() {
    return this.text.length;
  }
  getLineCount() {
    return this.text.split("\n").length;
  }
  getFullModelRange() {
    return {};
  }
  pushStackElement() {}
  getOptions() {
    return { bracketPairColorizationOptions: this.bracketColours };
  }
  updateOptions(options: { bracketColorizationOptions: FakeModel["bracketColours"] }) {
    this.bracketColours = options.bracketColorizationOptions;
  }
  setValue(text: string) {
    this.coloursDuringWrites.push(this.bracketColours.enabled);
    this.text = text;
    this.sets += 1;
  }
  isAttachedToEditor() {
    return this === attached || this.shownElsewhere;
  }
  onDidChangeAttached(listener: () => void) {
    this.attachListeners.push(listener);
    return { dispose: () => (this.attachListeners = this.attachListeners.filter((other) => other !== listener)) };
  }
  dispose() {
    models.delete(this.uri);
  }
  setEOL(eol: number) {
    this.eolChanges.push(eol);
  }
  pushEditOperations(_selections: unknown, edits: { text: string }[]) {
    this.coloursDuringWrites.push(this.bracketColours.enabled);
    this.text = edits[0].text;
    this.writes += 1;
    return null;
  }
}

let models: Map<string, FakeModel>;
let attached: FakeModel | null;
let attachCount: number;
let viewStates: string[];
let monaco: Monaco;
let editor: CodeEditor;

beforeEach(() => {
  models = new Map();
  attached = null;
  attachCount = 0;
  viewStates = [];
  monaco = {
    Uri: { parse: (text: string) => ({ toString: () => text, scheme: text.split(":")[0] }) },
    editor: {
      EndOfLineSequence: { LF: 0, CRLF: 1 },
      getModel: (uri: { toString(): string }) => models.get(uri.toString()) ?? null,
      createModel: (text: string, language: string, uri: { toString(): string }) => {
        const model = new FakeModel(text, language, uri.toString());
        models.set(model.uri, model);
        return model;
      },
    },
  } as unknown as Monaco;
  editor = {
    getModel: () => attached,
    setModel: (model: FakeModel) => {
      attached = model;
      attachCount += 1;
    },
    saveViewState: () => (viewStates.push(`save ${attached?.uri}`), "state"),
    restoreViewState: (state: string) => viewStates.push(`restore ${state}`),
  } as unknown as CodeEditor;
});

const show = (path: string, content: string) => showFile(monaco, editor, path, content);

describe("showFile", () => {
  it("creates a model on a file's first showing, keyed by its URI, with its language", () => {
    expect(show("/p/My Paper/refs.bib", "@book{a,\n}")).toEqual({ path: "/p/My Paper/refs.bib", lineCount: 2 });
    expect([...models.keys()]).toEqual(["file:///p/My%20Paper/refs.bib"]);
    expect(attached).toMatchObject({ text: "@book{a,\n}", language: "bibtex", writes: 0 });
  });

  it("switching tabs attaches each file's own model and writes none", () => {
    show("/p/a.tex", "A");
    const modelA = attached;
    show("/p/b.tex", "B");
    show("/p/a.tex", "A");
    expect(attached).toBe(modelA);
    expect([...models.values()].map((model) => model.writes)).toEqual([0, 0]);
    expect(attachCount).toBe(3);
  });

  it("a new held text of the shown file replaces the model's text as an edit, keeping the view", () => {
    show("/p/a.tex", "old");
    show("/p/a.tex", "new\ntext");
    expect(attached).toMatchObject({ text: "new\ntext", writes: 1, sets: 0 });
    expect(attachCount).toBe(1);
    expect(viewStates).toEqual(["save file:///p/a.tex", "restore state"]);
  });

  it("the text arriving for a file first shown empty is set, not added as an undoable edit", () => {
    show("/p/a.tex", "");
    show("/p/a.tex", "loaded\ntext");
    expect(attached).toMatchObject({ text: "loaded\ntext", writes: 0, sets: 1 });
    expect(viewStates).toEqual([]);
  });

  it("a file whose held text changed while another was shown is brought up to date, then attached", () => {
    show("/p/a.tex", "A1");
    show("/p/b.tex", "B");
    const order: string[] = [];
    const modelA = models.get("file:///p/a.tex")!;
    const write = modelA.pushEditOperations.bind(modelA);
    modelA.pushEditOperations = (selections, edits) => (order.push(`write, attached ${attached?.uri}`), write(selections, edits));
    show("/p/a.tex", "A2");
    expect(order).toEqual(["write, attached file:///p/b.tex"]);
    expect(attached).toMatchObject({ uri: "file:///p/a.tex", text: "A2" });
    expect(viewStates).toEqual([]);
  });

  it("two forms of one path share one model; a renamed file gets a new one", () => {
    show("C:\\w\\main.tex", "x");
    show("c:/w/main.tex", "x");
    show("c:/w/thesis.tex", "x");
    expect([...models.keys()]).toEqual(["file:///c:/w/main.tex", "file:///c:/w/thesis.tex"]);
  });

  // The model of a path outlives the file's move or deletion; a file made there later must not undo
  // into the earlier file's text.
  it.each([
    ["another text", "Earlier file.", "Later file."],
    ["an empty file", "Earlier file.", ""],
    ["the same text", "Same.", "Same."],
  ])("the text of a later file at a path (%s) is set anew, not added as an undoable edit", (_case, earlier, later) => {
    show("/p/c.tex", earlier);
    show("/p/other.tex", earlier);
    showFile(monaco, editor, "/p/c.tex", later, 1);
    expect(attached).toMatchObject({ uri: "file:///p/c.tex", text: later, writes: 0, sets: 1 });
  });

  it("a reload of the later file is an edit again", () => {
    show("/p/c.tex", "Earlier file.");
    showFile(monaco, editor, "/p/c.tex", "Later file.", 1);
    showFile(monaco, editor, "/p/c.tex", "Later file, reloaded.", 1);
    expect(attached).toMatchObject({ text: "Later file, reloaded.", writes: 1, sets: 1 });
  });

  // A shown model's bracket pairs are parsed afresh after a whole new text rather than updated by it.
  it.each([
    ["the text arriving for an empty model", ""],
    ["a new held text", "old"],
  ])("%s is written with the bracket colours off, and they are on again after", (_case, before) => {
    show("/p/a.tex", before);
    show("/p/a.tex", "{new}");
    expect(attached!.coloursDuringWrites).toEqual([false]);
    expect(attached!.bracketColours).toEqual({ enabled: true, independentColorPoolPerBracketType: false });
  });

  it.each([
    ["a\r\nb", [1]],
    ["a\nb", [0]],
    ["ab", []],
  ])("takes the line ends of a replacing text %j", (content, eolChanges) => {
    show("/p/a.tex", "old");
    show("/p/a.tex", content);
    expect(attached!.eolChanges).toEqual(eolChanges);
  });
});

// A definition in a file no tab has shown is previewed from a model made for the moment; it must
// neither outlive that moment unseen nor give the file's tab an older text to undo into.
describe("a definition's preview model", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const uri = "file:///p/defs.tex";
  const lend = (text = "On disk.") => lendPreviewModel(monaco, monaco.Uri.parse(uri), async () => text);

  it.each<[string, () => void, string | null]>([
    ["is dropped once the preview has read it", () => {}, null],
    ["becomes the tab's model, with the tab's text and no undo into the read one", () => showFile(monaco, editor, "/p/defs.tex", "Held.", 0), "Held."],
    ["is kept while a peek shows it", () => void (models.get(uri)!.shownElsewhere = true), "On disk."],
  ])("%s", async (_case, meanwhile, kept) => {
    await lend();
    expect(models.get(uri)).toMatchObject({ text: "On disk.", language: "latex" });
    meanwhile();
    vi.runAllTimers();
    expect(models.get(uri)?.text ?? null).toBe(kept);
    if (kept === "Held.") expect(attached).toMatchObject({ writes: 0, sets: 1 });
  });

  it("is dropped when the peek lets go of it", async () => {
    await lend();
    const model = models.get(uri)!;
    model.shownElsewhere = true;
    vi.runAllTimers();
    model.shownElsewhere = false;
    for (const listener of model.attachListeners) listener();
    // Not while the peek is still closing: it goes on using the model after letting go of it.
    expect(models.has(uri)).toBe(true);
    vi.runAllTimers();
    expect(models.has(uri)).toBe(false);
  });

  it.each<[string, boolean, () => Promise<string>, string | null]>([
    ["a file that has a model", true, async () => "On disk.", "Held."],
    ["a file that can't be read", false, () => Promise.reject("Failed to read"), null],
  ])("is not made for %s", async (_case, shown, read, expected) => {
    if (shown) show("/p/defs.tex", "Held.");
    await lendPreviewModel(monaco, monaco.Uri.parse(uri), read);
    vi.runAllTimers();
    expect(models.get(uri)?.text ?? null).toBe(expected);
  });
});
