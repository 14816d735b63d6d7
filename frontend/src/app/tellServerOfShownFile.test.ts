import { describe, expect, it } from "vitest";
import { createStore } from "zustand/vanilla";
import { tellServerOfShownFile } from "./tellServerOfShownFile";

type Files = { activeTab: string | null; fileContents: Record<string, string> };
type Session = { isReady: boolean; opened: string[] };
type Step = ["files", Partial<Files>] | ["session", Partial<Session>];

// After each step, the documents the server was told of (path=text).
describe("telling the server of the shown file", () => {
  it.each<[string, Files, Step[], string[]]>([
    ["a shown file whose text is held is told at once", { activeTab: "/a.tex", fileContents: { "/a.tex": "A" } }, [], ["/a.tex=A"]],
    ["a shown file is told once its text arrives",
      { activeTab: "/a.tex", fileContents: {} }, [["files", { fileContents: { "/a.tex": "A" } }]], ["/a.tex=A"]],
    ["typing into the shown file tells nothing more",
      { activeTab: "/a.tex", fileContents: { "/a.tex": "A" } },
      [["files", { fileContents: { "/a.tex": "AB" } }], ["files", { fileContents: { "/a.tex": "ABC" } }]], ["/a.tex=A"]],
    ["the session's own updates (a document closed) tell nothing",
      { activeTab: "/a.tex", fileContents: { "/a.tex": "A" } }, [["session", { opened: [] }]], ["/a.tex=A"]],
    ["a server that becomes ready hears of the shown file again",
      { activeTab: "/a.tex", fileContents: { "/a.tex": "A" } },
      [["session", { isReady: true }], ["files", { fileContents: { "/a.tex": "AB" } }]], ["/a.tex=A", "/a.tex=A"]],
    ["another tab is told when shown, but only once its text is held",
      { activeTab: "/a.tex", fileContents: { "/a.tex": "A" } },
      [["files", { activeTab: "/b.tex" }], ["files", { fileContents: { "/a.tex": "A", "/b.tex": "B" } }]], ["/a.tex=A", "/b.tex=B"]],
    ["no shown file tells nothing", { activeTab: null, fileContents: { "/a.tex": "A" } }, [], []],
  ])("%s", (_name, files, steps, told) => {
    const heard: string[] = [];
    const openFiles = createStore<Files>(() => files);
    const lsp = createStore(() => ({
      isReady: false,
      opened: [] as string[],
      notifyOpen: (path: string, text: string) => heard.push(`${path}=${text}`),
    }));
    const stop = tellServerOfShownFile(openFiles, lsp, (run) => run());
    for (const step of steps) {
      if (step[0] === "files") openFiles.setState(step[1]);
      else lsp.setState(step[1]);
    }
    stop();
    openFiles.setState({ activeTab: "/after-stop.tex", fileContents: { "/after-stop.tex": "X" } });
    expect(heard).toEqual(told);
  });
});

// The telling waits for its turn (the task after the next paint): what was told before that turn
// and after it.
describe("telling the server after the text is drawn", () => {
  it.each<[string, Files, Step[], string[], string[]]>([
    ["a text's arrival is told only in the turn after it",
      { activeTab: "/a.tex", fileContents: {} }, [["files", { fileContents: { "/a.tex": "A" } }]], [], ["/a.tex=A"]],
    ["the text held when the turn comes is the one told",
      { activeTab: "/a.tex", fileContents: {} },
      [["files", { fileContents: { "/a.tex": "A" } }], ["files", { fileContents: { "/a.tex": "AB" } }]], [], ["/a.tex=AB"]],
    ["every file shown before the turn is told, in the order shown",
      { activeTab: "/a.tex", fileContents: { "/a.tex": "A", "/b.tex": "B" } },
      [["files", { activeTab: "/b.tex" }], ["files", { activeTab: "/a.tex" }]], [], ["/b.tex=B", "/a.tex=A"]],
    ["a file no longer held when the turn comes is not told",
      { activeTab: "/a.tex", fileContents: { "/a.tex": "A" } },
      [["files", { activeTab: "/b.tex", fileContents: { "/b.tex": "B" } }]], [], ["/b.tex=B"]],
  ])("%s", (_name, files, steps, beforeTurn, afterTurn) => {
    const heard: string[] = [];
    const turns: (() => void)[] = [];
    const openFiles = createStore<Files>(() => files);
    const lsp = createStore(() => ({
      isReady: false,
      opened: [] as string[],
      notifyOpen: (path: string, text: string) => heard.push(`${path}=${text}`),
    }));
    const stop = tellServerOfShownFile(openFiles, lsp, (run) => turns.push(run));
    for (const step of steps) {
      if (step[0] === "files") openFiles.setState(step[1]);
      else lsp.setState(step[1]);
    }
    expect(heard).toEqual(beforeTurn);
    for (const turn of turns.splice(0)) turn();
    expect(heard).toEqual([...beforeTurn, ...afterTurn]);
    stop();
  });

  it("tells nothing once stopped, even in a turn asked for before", () => {
    const heard: string[] = [];
    const turns: (() => void)[] = [];
    const openFiles = createStore<Files>(() => ({ activeTab: "/a.tex", fileContents: { "/a.tex": "A" } }));
    const lsp = createStore(() => ({ isReady: false, notifyOpen: (path: string) => heard.push(path) }));
    const stop = tellServerOfShownFile(openFiles, lsp, (run) => turns.push(run));
    stop();
    for (const turn of turns.splice(0)) turn();
    expect(heard).toEqual([]);
  });
});
