import { describe, expect, it } from "vitest";
import type { FileEntry } from "../../api/types";
import { resolveProjectFile } from "./errorLocation";
import { chooseMainFile, currentMainFile, nextMainFileChoice, type MainFileChoice } from "./mainFile";
import { addRecentProject } from "./recentProjects";
import { workspaceShortcut, type KeyPress } from "./shortcuts";
import { windowTitle } from "./windowTitle";

const file = (name: string): FileEntry => ({ name, path: `/p/${name}`, is_dir: false, children: null });
const folder = (name: string, children: FileEntry[]): FileEntry => ({ name, path: `/p/${name}`, is_dir: true, children });

describe("chooseMainFile", () => {
  it.each<[string, FileEntry[], string | null]>([
    ["main.tex wins over earlier .tex files", [file("a.tex"), file("main.tex")], "main.tex"],
    ["names compare exactly", [file("Main.tex"), file("a.tex")], "Main.tex"],
    ["the first top-level .tex file otherwise", [file("notes.txt"), file("b.tex"), file("c.tex")], "b.tex"],
    ["a nested main.tex does not count", [folder("src", [file("main.tex")]), file("paper.tex")], "paper.tex"],
    ["folders named like files do not count", [folder("x.tex", []), file("y.tex")], "y.tex"],
    ["letter case of the extension as written", [file("A.TEX")], null],
    ["no .tex file at the top", [folder("ch", [file("one.tex")]), file("refs.bib")], null],
    ["an empty tree", [], null],
  ])("%s", (_case, tree, expected) => {
    expect(chooseMainFile(tree)).toBe(expected);
  });
});

// Opening another folder: its tree is read after the folder is open, and the previous folder's tree
// is shown until then.
describe("the main file across folder openings", () => {
  const paper = [file("main.tex")];
  const thesis = [file("thesis.tex")];
  it.each<[string, MainFileChoice | null, string, string | null, FileEntry[], string | null]>([
    ["the previous folder's choice does not hold for the new one", { root: "/paper", file: "main.tex" }, "/thesis", "/paper", paper, null],
    ["nor is a choice made from the previous folder's tree", null, "/thesis", "/paper", paper, null],
    ["the new folder's own tree gives its choice", { root: "/paper", file: "main.tex" }, "/thesis", "/thesis", thesis, "thesis.tex"],
    ["a choice holds while the folder stays open", { root: "/thesis", file: "thesis.tex" }, "/thesis", "/thesis", paper, "thesis.tex"],
    ["a folder without a top-level .tex file chooses again once one appears", { root: "/thesis", file: null }, "/thesis", "/thesis", thesis, "thesis.tex"],
    ["an empty tree chooses nothing", null, "/thesis", "/thesis", [], null],
  ])("%s", (_case, choice, projectRoot, treeRoot, tree, expected) => {
    const next = nextMainFileChoice(choice, projectRoot, treeRoot, tree) ?? choice;
    expect(currentMainFile(next, projectRoot)).toBe(expected);
  });

  it("settles: a choice made is not made again", () => {
    for (const tree of [thesis, [file("notes.txt")]]) {
      const made = nextMainFileChoice(null, "/thesis", "/thesis", tree);
      expect(nextMainFileChoice(made, "/thesis", "/thesis", tree)).toBeNull();
    }
  });
});

describe("windowTitle", () => {
  it.each<[string | null, string | null, string]>([
    [null, null, "Lumeno"],
    [null, "/p/a.tex", "Lumeno"],
    ["thesis", null, "Lumeno \u2014 thesis"],
    ["thesis", "/home/u/thesis/ch1.tex", "Lumeno \u2014 thesis \u2014 ch1.tex"],
    ["thesis", "c:/Work/thesis/ch1.tex", "Lumeno \u2014 thesis \u2014 ch1.tex"],
  ])("project %s, tab %s", (project, tab, expected) => {
    expect(windowTitle(project, tab)).toBe(expected);
  });
});

describe("addRecentProject", () => {
  const ten = Array.from({ length: 10 }, (_, i) => `/p${i}`);
  it.each<[string, string[], string, string[]]>([
    ["a new path goes first", ["/a"], "/b", ["/b", "/a"]],
    ["an existing path moves to the top, once", ["/a", "/b", "/c"], "/b", ["/b", "/a", "/c"]],
    ["an eleventh path drops the oldest", ten, "/new", ["/new", ...ten.slice(0, 9)]],
    ["texts compare exactly", ["/A"], "/a", ["/a", "/A"]],
  ])("%s", (_case, recent, path, expected) => {
    expect(addRecentProject(recent, path)).toEqual(expected);
  });
});

describe("workspaceShortcut", () => {
  const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...mods,
  });
  it.each<[string, KeyPress, string | null]>([
    ["Ctrl+S saves", press("s", { ctrlKey: true }), "save"],
    ["Cmd+S saves", press("s", { metaKey: true }), "save"],
    ["Ctrl+Shift+S (key S) does nothing", press("S", { ctrlKey: true, shiftKey: true }), null],
    ["Ctrl+Enter compiles", press("Enter", { ctrlKey: true }), "compile"],
    ["Ctrl+Alt+Enter is left to the editor's find widget", press("Enter", { ctrlKey: true, altKey: true }), null],
    ["Ctrl+J toggles the output", press("j", { ctrlKey: true }), "toggle-output"],
    ["Ctrl+Alt+J is left to the editor", press("j", { ctrlKey: true, altKey: true }), null],
    ["Ctrl+Shift+K toggles the assistant", press("K", { ctrlKey: true, shiftKey: true }), "toggle-assistant"],
    ["Ctrl+K does nothing", press("k", { ctrlKey: true }), null],
    ["S alone does nothing", press("s"), null],
    ["Shift+Enter does nothing", press("Enter", { shiftKey: true }), null],
  ])("%s", (_case, keyPress, expected) => {
    expect(workspaceShortcut(keyPress)).toBe(expected);
  });
});

describe("resolveProjectFile", () => {
  it.each([
    ["/home/u/paper", "./main.tex", "/home/u/paper/main.tex"],
    ["/home/u/paper", "./chapters/one.tex", "/home/u/paper/chapters/one.tex"],
    ["/home/u/paper/", "chapters/one.tex", "/home/u/paper/chapters/one.tex"],
    ["/home/u/paper", "/usr/share/texmf/tex/latex/x.sty", "/usr/share/texmf/tex/latex/x.sty"],
  ])("%s + %s", (root, file, expected) => {
    expect(resolveProjectFile(root, file)).toBe(expected);
  });
});
