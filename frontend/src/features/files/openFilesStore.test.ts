import { beforeEach, describe, expect, it, vi } from "vitest";
import { readFile, writeFile } from "../../api/files";
import { createOpenFilesStore, type OpenFilesStore } from "./openFilesStore";

vi.mock("../../api/files", () => ({ readFile: vi.fn(), writeFile: vi.fn() }));

const read = vi.mocked(readFile);
const write = vi.mocked(writeFile);

/** A read whose answer the test gives when it wants. */
function pendingRead() {
  let answer!: (text: string) => void;
  let fail!: (reason: string) => void;
  read.mockImplementationOnce(
    () =>
      new Promise<string>((resolve, reject) => {
        answer = resolve;
        fail = reject;
      }),
  );
  return { answer: (text: string) => answer(text), fail: (reason: string) => fail(reason) };
}

let disk: Record<string, string>;
let store: OpenFilesStore;

beforeEach(() => {
  vi.resetAllMocks();
  disk = {};
  read.mockImplementation(async ({ path }) => {
    if (!(path in disk)) throw `Failed to read ${path}: stream did not contain valid UTF-8`;
    return disk[path];
  });
  write.mockImplementation(async ({ path, content }) => {
    disk[path] = content;
    return null;
  });
  store = createOpenFilesStore();
});

const state = () => store.getState();
const tabOf = (path: string) => state().tabs.find((tab) => tab.path === path);

async function openAll(...paths: string[]) {
  for (const path of paths) {
    disk[path] ??= `text of ${path}`;
    await state().openFile(path);
  }
}

describe("opening files", () => {
  it("gives one tab per file whichever spelling names it", async () => {
    disk["c:/p/main.tex"] = "x";
    await state().openFile("C:\\p\\main.tex");
    await state().openFile("c:/p/main.tex");
    await state().openFile("C:/p/./main.tex");
    expect(state().tabs).toEqual([{ path: "c:/p/main.tex", name: "main.tex", dirty: false }]);
    expect(state().activeTab).toBe("c:/p/main.tex");
    expect(read).toHaveBeenCalledTimes(1);
    expect(read).toHaveBeenCalledWith({ path: "c:/p/main.tex" });
  });

  it("opens an empty file clean and reads it once", async () => {
    disk["/p/empty.tex"] = "";
    await state().openFile("/p/empty.tex");
    state().closeTab("/p/empty.tex");
    await state().openFile("/p/empty.tex");
    expect(state().fileContents["/p/empty.tex"]).toBe("");
    expect(tabOf("/p/empty.tex")?.dirty).toBe(false);
    expect(read).toHaveBeenCalledTimes(1);
  });

  it("keeps tabs in opening order and activates the opened one", async () => {
    await openAll("/p/a.tex", "/p/b.tex");
    await state().openFile("/p/a.tex");
    expect(state().tabs.map((tab) => tab.name)).toEqual(["a.tex", "b.tex"]);
    expect(state().activeTab).toBe("/p/a.tex");
  });

  it("takes the answer that arrives last when a file is opened twice before its read returns", async () => {
    const first = pendingRead();
    const second = pendingRead();
    const opening = [state().openFile("/p/a.tex"), state().openFile("/p/a.tex")];
    second.answer("second");
    first.answer("first");
    await Promise.all(opening);
    expect(state().fileContents["/p/a.tex"]).toBe("first");
    expect(state().tabs).toHaveLength(1);
  });
});

describe("closing tabs", () => {
  it.each([
    { open: ["a", "b", "c"], active: "c", close: "c", tabs: ["a", "b"], after: "b" },
    { open: ["a", "b", "c"], active: "a", close: "a", tabs: ["b", "c"], after: "c" },
    { open: ["a", "b", "c"], active: "a", close: "b", tabs: ["a", "c"], after: "a" },
    { open: ["a"], active: "a", close: "a", tabs: [], after: null },
    { open: ["a", "b"], active: "a", close: "z", tabs: ["a", "b"], after: "a" },
  ])("closing $close with $active active among $open", async ({ open, active, close, tabs, after }) => {
    await openAll(...open.map((name) => `/p/${name}`));
    state().setActiveTab(`/p/${active}`);
    state().closeTab(`/p/${close}`);
    expect(state().tabs.map((tab) => tab.name)).toEqual(tabs);
    expect(state().activeTab).toBe(after === null ? null : `/p/${after}`);
  });

  it("shows the unsaved text again, with the dirty mark off, when a closed file is reopened", async () => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "unsaved");
    state().closeTab("/p/a.tex");
    await state().openFile("/p/a.tex");
    expect(state().fileContents["/p/a.tex"]).toBe("unsaved");
    expect(tabOf("/p/a.tex")?.dirty).toBe(false);
    expect(read).toHaveBeenCalledTimes(1);
    state().updateContent("/p/a.tex", "unsaved!");
    expect(tabOf("/p/a.tex")?.dirty).toBe(true);
  });
});

describe("dirty mark", () => {
  // The tab list stays the same list when the last edit leaves every mark as it was: the
  // workspace, which follows the list, then does not redraw on each key.
  it.each([
    { edits: ["changed"], dirty: true, sameList: false },
    { edits: ["changed", "changed again"], dirty: true, sameList: true },
    { edits: ["changed", "saved"], dirty: false, sameList: false },
    { edits: [""], dirty: true, sameList: false },
    { edits: ["saved"], dirty: false, sameList: true },
  ])("after edits $edits the tab is dirty: $dirty, the list kept: $sameList", async ({ edits, dirty, sameList }) => {
    disk["/p/a.tex"] = "saved";
    await state().openFile("/p/a.tex");
    let before = state().tabs;
    for (const text of edits) {
      before = state().tabs;
      state().updateContent("/p/a.tex", text);
    }
    expect(tabOf("/p/a.tex")?.dirty).toBe(dirty);
    expect(state().tabs === before).toBe(sameList);
  });

  it("is cleared by a save, which writes the held text", async () => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "new");
    await state().saveActiveFile();
    expect(write).toHaveBeenCalledWith({ path: "/p/a.tex", content: "new" });
    expect(tabOf("/p/a.tex")?.dirty).toBe(false);
    expect(state().savedContents["/p/a.tex"]).toBe("new");
  });

  it("stays after a failed write, which rejects", async () => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "new");
    write.mockRejectedValueOnce("Failed to write /p/a.tex: No space left on device (os error 28)");
    await expect(state().saveFile("/p/a.tex")).rejects.toBe(
      "Failed to write /p/a.tex: No space left on device (os error 28)",
    );
    expect(tabOf("/p/a.tex")?.dirty).toBe(true);
    expect(state().savedContents["/p/a.tex"]).toBe("text of /p/a.tex");
  });

  it("stays when the text was edited while the write was under way", async () => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "first");
    let finishWrite!: () => void;
    write.mockImplementationOnce(() => new Promise((resolve) => (finishWrite = () => resolve(null))));
    const saving = state().saveFile("/p/a.tex");
    state().updateContent("/p/a.tex", "first and more");
    finishWrite();
    await saving;
    expect(state().savedContents["/p/a.tex"]).toBe("first");
    expect(tabOf("/p/a.tex")?.dirty).toBe(true);
  });

  it("ends with the latest text on disk when a save is asked for while another one is under way", async () => {
    await openAll("/p/a.tex");
    // Writes land when the test says, in any order, as the back end's side-by-side writes may.
    const landing: (() => void)[] = [];
    write.mockImplementation(
      ({ path, content }) =>
        new Promise((resolve) =>
          landing.push(() => {
            disk[path] = content;
            resolve(null);
          }),
        ),
    );
    state().updateContent("/p/a.tex", "first");
    const first = state().saveFile("/p/a.tex");
    state().updateContent("/p/a.tex", "first and more");
    const second = state().saveFile("/p/a.tex");
    const third = state().saveFile("/p/a.tex");
    await Promise.resolve();
    expect(landing).toHaveLength(1);
    landing[0]();
    await first;
    await vi.waitFor(() => expect(landing).toHaveLength(2));
    landing[1]();
    await Promise.all([second, third]);
    expect(write).toHaveBeenCalledTimes(2);
    expect(disk["/p/a.tex"]).toBe("first and more");
    expect(tabOf("/p/a.tex")?.dirty).toBe(false);
  });

  it("writes the next save after a failed one", async () => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "new");
    let failWrite!: () => void;
    write.mockImplementationOnce(() => new Promise((_, reject) => (failWrite = () => reject("Failed to write /p/a.tex"))));
    const failing = state().saveFile("/p/a.tex");
    const retry = state().saveFile("/p/a.tex");
    failWrite();
    await expect(failing).rejects.toBe("Failed to write /p/a.tex");
    await retry;
    expect(disk["/p/a.tex"]).toBe("new");
    expect(tabOf("/p/a.tex")?.dirty).toBe(false);
  });

  it("does not write a clean tab back over a change made outside", async () => {
    await openAll("/p/a.tex");
    disk["/p/a.tex"] = "changed outside, not reported yet";
    await state().saveActiveFile();
    state().updateContent("/p/a.tex", "edited");
    state().updateContent("/p/a.tex", "text of /p/a.tex");
    await state().saveActiveFile();
    expect(write).not.toHaveBeenCalled();
  });

  it("saves nothing when no text is held or no tab is active", async () => {
    await state().saveFile("/p/never-opened.tex");
    await state().saveActiveFile();
    expect(write).not.toHaveBeenCalled();
  });
});

describe("renaming", () => {
  it("moves the tab, its texts and the active mark to the new path", async () => {
    await openAll("/p/a.tex", "/p/b.tex");
    state().setActiveTab("/p/a.tex");
    state().updateContent("/p/a.tex", "edited");
    state().renameTab("/p/a.tex", "/p/c.tex");
    expect(state().tabs).toEqual([
      { path: "/p/c.tex", name: "c.tex", dirty: true },
      { path: "/p/b.tex", name: "b.tex", dirty: false },
    ]);
    expect(state().activeTab).toBe("/p/c.tex");
    expect(state().fileContents["/p/c.tex"]).toBe("edited");
    expect(state().savedContents["/p/c.tex"]).toBe("text of /p/a.tex");
    expect("/p/a.tex" in state().fileContents).toBe(false);
  });

  it("takes native paths from the tree", async () => {
    await openAll("c:/p/a.tex");
    state().renameTab("C:\\p\\a.tex", "C:\\p/z.tex");
    expect(state().tabs.map((tab) => tab.path)).toEqual(["c:/p/z.tex"]);
  });

  it("leaves the tabs of files inside a renamed folder on their old paths", async () => {
    await openAll("/p/ch/a.tex");
    state().renameTab("/p/ch", "/p/chapters");
    expect(state().tabs.map((tab) => tab.path)).toEqual(["/p/ch/a.tex"]);
    expect(state().activeTab).toBe("/p/ch/a.tex");
  });

  it("keeps one tab when the file moves onto one that is open", async () => {
    await openAll("/p/a.tex", "/p/b.tex");
    state().renameTab("/p/a.tex", "/p/b.tex");
    expect(state().tabs).toEqual([{ path: "/p/b.tex", name: "b.tex", dirty: false }]);
    expect(state().fileContents["/p/b.tex"]).toBe("text of /p/a.tex");
  });
});

describe("a path that stops naming its file", () => {
  it.each([
    ["moved away", ["/p/c.tex"]],
    ["moved onto", ["/p/d.tex"]],
  ])("counts up when %s", async (_case, counted) => {
    await openAll("/p/c.tex", "/p/d.tex");
    state().renameTab("/p/c.tex", "/p/d.tex");
    for (const path of counted) expect(state().pathGenerations[path]).toBe(1);
  });

  it("forgets a deleted file's texts, so a file made later at its path is read", async () => {
    await openAll("/p/a.tex", "/p/d.tex");
    state().updateContent("/p/d.tex", "unsaved");
    state().forgetFile("/p/d.tex");
    expect(state().tabs.map((tab) => tab.path)).toEqual(["/p/a.tex"]);
    expect(state().pathGenerations["/p/d.tex"]).toBe(1);
    disk["/p/d.tex"] = "";
    await state().openFile("/p/d.tex");
    expect(state().fileContents["/p/d.tex"]).toBe("");
    expect(tabOf("/p/d.tex")?.dirty).toBe(false);
  });

  it.each([
    ["deleted", () => state().forgetFile("/p/d.tex")],
    ["renamed away", () => state().renameTab("/p/d.tex", "/p/e.tex")],
  ])("keeps a %s file's text off its old path when a read of it was under way", async (_case, goAway) => {
    await openAll("/p/d.tex");
    const reload = pendingRead();
    const reloading = state().reloadFile("/p/d.tex");
    goAway();
    reload.answer("text of /p/d.tex");
    await reloading;
    expect(state().fileContents).not.toHaveProperty("/p/d.tex");
  });
});

describe("reloading", () => {
  it("takes the disk's text as held and saved text and clears the dirty mark", async () => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "edited");
    disk["/p/a.tex"] = "from disk";
    await state().reloadFile("/p/a.tex");
    expect(state().fileContents["/p/a.tex"]).toBe("from disk");
    expect(state().savedContents["/p/a.tex"]).toBe("from disk");
    expect(tabOf("/p/a.tex")?.dirty).toBe(false);
  });

  it("rejects and changes nothing when the read fails", async () => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "edited");
    const before = state();
    delete disk["/p/a.tex"];
    await expect(state().reloadFile("/p/a.tex")).rejects.toMatch(/^Failed to read/);
    expect(state()).toBe(before);
  });
});

describe("reaction to changed files", () => {
  it("reloads a clean tab named in native form and leaves a dirty one", async () => {
    await openAll("c:/p/clean.tex", "c:/p/dirty.tex");
    state().updateContent("c:/p/dirty.tex", "unsaved");
    disk["c:/p/clean.tex"] = "clean, changed outside";
    disk["c:/p/dirty.tex"] = "dirty, changed outside";
    read.mockClear();
    await state().handleFilesChanged(["C:\\p\\clean.tex", "C:\\p\\dirty.tex", "C:\\p\\other.tex"]);
    expect(read).toHaveBeenCalledTimes(2);
    expect(state().fileContents["c:/p/clean.tex"]).toBe("clean, changed outside");
    expect(state().fileContents["c:/p/dirty.tex"]).toBe("unsaved");
    expect(tabOf("c:/p/dirty.tex")?.dirty).toBe(true);
  });

  // A tool (a branch switch, a formatter) rewrites the file of a tab with unsaved edits: the
  // tab is dirty as long as its text differs from what the disk now holds, and a save writes it.
  it.each([
    // The user takes the edit back to the text the file held before: the disk no longer holds it.
    { what: "and the edit taken back", change: "rewritten by a tool", shown: "text of /p/a.tex", dirty: true },
    { what: "to the edited text", change: "edited", shown: "edited", dirty: false },
  ])("keeps a dirty tab's edits over a file rewritten outside, $what", async ({ change, shown, dirty }) => {
    await openAll("/p/a.tex");
    state().updateContent("/p/a.tex", "edited");
    disk["/p/a.tex"] = change;
    await state().handleFilesChanged(["/p/a.tex"]);
    state().updateContent("/p/a.tex", shown);
    expect(state().fileContents["/p/a.tex"]).toBe(shown);
    expect(tabOf("/p/a.tex")?.dirty).toBe(dirty);
    await state().saveActiveFile();
    expect(disk["/p/a.tex"]).toBe(shown);
  });

  it("is done once the reloads of its clean tabs are", async () => {
    await openAll("/p/a.tex");
    const reading = pendingRead();
    let done = false;
    const reacting = state().handleFilesChanged(["/p/a.tex"]).then(() => (done = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(done).toBe(false);
    reading.answer("changed outside");
    await reacting;
    expect(state().fileContents["/p/a.tex"]).toBe("changed outside");
  });

  it("reads a file once when the batch names it in two spellings", async () => {
    await openAll("/p/a.tex");
    read.mockClear();
    await state().handleFilesChanged(["/p/a.tex", "/p//a.tex"]);
    expect(read).toHaveBeenCalledTimes(1);
  });

  // A closed file whose text had no unsaved edits is read anew when it is opened again after a
  // change; one with unsaved edits still shows them.
  it.each([
    { what: "without edits", edit: null, change: "changed outside", shown: "changed outside" },
    { what: "with unsaved edits", edit: "unsaved", change: "changed outside", shown: "unsaved" },
    { what: "emptied outside", edit: null, change: "", shown: "" },
  ])("reopens a closed file changed on disk: $what", async ({ edit, change, shown }) => {
    await openAll("/p/a.tex");
    if (edit !== null) state().updateContent("/p/a.tex", edit);
    state().closeTab("/p/a.tex");
    disk["/p/a.tex"] = change;
    await state().handleFilesChanged(["/p/a.tex"]);
    await state().openFile("/p/a.tex");
    expect(state().fileContents["/p/a.tex"]).toBe(shown);
    expect(tabOf("/p/a.tex")?.dirty).toBe(false);
  });

  it("survives a failed reload and keeps the tab", async () => {
    await openAll("/p/a.tex");
    delete disk["/p/a.tex"];
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await state().handleFilesChanged(["/p/a.tex"]);
    expect(logged).toHaveBeenCalled();
    expect(state().fileContents["/p/a.tex"]).toBe("text of /p/a.tex");
    logged.mockRestore();
  });
});

// A file made anew where a deleted one was is shown as it is: the deleted file's text (its
// unsaved edits included) must not appear in its tab, nor be written into it.
describe("a file deleted while its closed tab's text is kept", () => {
  const missing = (path: string) => `Failed to read ${path}: No such file or directory (os error 2)`;

  it.each([
    { what: "deleted by the program", edit: "unsaved", dropped: true, deleteIt: () => state().forgetFile("/p/a.tex") },
    { what: "in a folder the program deleted", edit: "unsaved", dropped: true, deleteIt: () => state().forgetFile("/p") },
    { what: "deleted outside, without edits", edit: null, dropped: true, deleteIt: () => state().handleFilesChanged(["/p/a.tex"]) },
    // Unsaved edits are the user's own text: a deletion the user did not ask for keeps them.
    { what: "deleted outside, with unsaved edits", edit: "unsaved", dropped: false, deleteIt: () => state().handleFilesChanged(["/p/a.tex"]) },
  ])("shows in a file made anew what is left of it: $what", async ({ edit, dropped, deleteIt }) => {
    await openAll("/p/a.tex");
    if (edit !== null) state().updateContent("/p/a.tex", edit);
    state().closeTab("/p/a.tex");
    delete disk["/p/a.tex"];
    read.mockImplementation(async ({ path }) => {
      if (!(path in disk)) throw missing(path);
      return disk[path];
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await deleteIt();
    disk["/p/a.tex"] = "";
    await state().openFile("/p/a.tex");
    expect(state().fileContents["/p/a.tex"]).toBe(dropped ? "" : edit);
    await state().saveActiveFile();
    expect(disk["/p/a.tex"]).toBe(dropped ? "" : edit);
  });

  it("leaves the texts of other files, and an open tab inside a deleted folder, alone", async () => {
    await openAll("/p/a.tex", "/p/ab.tex", "/p/sub/b.tex");
    state().updateContent("/p/sub/b.tex", "unsaved b");
    state().closeTab("/p/ab.tex");
    state().forgetFile("/p/a.tex");
    state().forgetFile("/p/sub");
    expect(state().fileContents["/p/ab.tex"]).toBe("text of /p/ab.tex");
    expect(state().fileContents["/p/sub/b.tex"]).toBe("unsaved b");
    expect(state().tabs.map((tab) => tab.path)).toEqual(["/p/sub/b.tex"]);
  });

  it("keeps a tab opened again while the reload that finds the file gone is under way", async () => {
    await openAll("/p/a.tex");
    state().closeTab("/p/a.tex");
    delete disk["/p/a.tex"];
    const reload = pendingRead();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const handled = state().handleFilesChanged(["/p/a.tex"]);
    await state().openFile("/p/a.tex");
    state().updateContent("/p/a.tex", "typed meanwhile");
    reload.fail("Failed to read /p/a.tex: No such file or directory (os error 2)");
    await handled;
    expect(state().tabs.map((tab) => tab.path)).toEqual(["/p/a.tex"]);
    expect(state().fileContents["/p/a.tex"]).toBe("typed meanwhile");
    await state().saveActiveFile();
    expect(disk["/p/a.tex"]).toBe("typed meanwhile");
  });
});

describe("edits made while a read is under way", () => {
  it("win over the first read of a file", async () => {
    const reading = pendingRead();
    const opening = state().openFile("/p/a.tex");
    state().updateContent("/p/a.tex", "typed early");
    reading.answer("on disk");
    await opening;
    expect(state().fileContents["/p/a.tex"]).toBe("typed early");
    expect(state().savedContents["/p/a.tex"]).toBe("on disk");
    expect(tabOf("/p/a.tex")?.dirty).toBe(true);
  });

  it("win over a reload begun while the tab was clean", async () => {
    await openAll("/p/a.tex");
    const reading = pendingRead();
    const reacting = state().handleFilesChanged(["/p/a.tex"]);
    state().updateContent("/p/a.tex", "typed meanwhile");
    reading.answer("changed outside");
    await reacting;
    expect(state().fileContents["/p/a.tex"]).toBe("typed meanwhile");
    expect(state().savedContents["/p/a.tex"]).toBe("changed outside");
    expect(tabOf("/p/a.tex")?.dirty).toBe(true);
  });

  it("leave the tab clean when they end on the text that arrives", async () => {
    await openAll("/p/a.tex");
    const reading = pendingRead();
    const reloading = state().reloadFile("/p/a.tex");
    state().updateContent("/p/a.tex", "same");
    reading.answer("same");
    await reloading;
    expect(tabOf("/p/a.tex")?.dirty).toBe(false);
  });
});

// The back end runs reads side by side, so one begun earlier (on a slow disk, a network folder)
// can answer after one begun later. A reload is asked for because the file changed since the reads
// before it began: once one has been taken, an older read's text must not replace it.
describe("a read that answers after a later reload of the same file", () => {
  it.each([
    { earlier: "the opening read", dirty: false },
    { earlier: "an earlier reload of a clean tab", dirty: false },
    { earlier: "an earlier read of a dirty tab's file", dirty: true },
  ])("leaves the later reload's text: $earlier", async ({ earlier, dirty }) => {
    let earlierRead: ReturnType<typeof pendingRead>;
    let opening: Promise<void> | null = null;
    if (earlier === "the opening read") {
      earlierRead = pendingRead();
      opening = state().openFile("/p/a.tex");
    } else {
      await openAll("/p/a.tex");
      if (dirty) state().updateContent("/p/a.tex", "unsaved");
      // The first change's reaction: its read is the one held back.
      earlierRead = pendingRead();
      void state().handleFilesChanged(["/p/a.tex"]);
    }
    const laterRead = pendingRead();
    const reacting = state().handleFilesChanged(["/p/a.tex"]);
    laterRead.answer("second change");
    await reacting;
    earlierRead.answer("first change");
    await opening;
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(state().savedContents["/p/a.tex"]).toBe("second change");
    expect(state().fileContents["/p/a.tex"]).toBe(dirty ? "unsaved" : "second change");
    expect(tabOf("/p/a.tex")?.dirty).toBe(dirty);
  });
});

describe("a file that cannot be read as text", () => {
  const image = "/p/figure.png";

  it("opens a read-only tab that takes no edits and is never written", async () => {
    await expect(state().openFile(image)).rejects.toMatch(/valid UTF-8/);
    expect(tabOf(image)).toEqual({ path: image, name: "figure.png", dirty: false });
    expect(state().activeTab).toBe(image);
    expect(state().readOnlyPaths.has(image)).toBe(true);
    state().updateContent(image, "typed");
    await state().saveFile(image);
    await state().saveActiveFile();
    expect(write).not.toHaveBeenCalled();
    expect(image in state().fileContents).toBe(false);
  });

  it("is never written even with text typed before its read failed", async () => {
    const reading = pendingRead();
    const opening = state().openFile(image);
    state().updateContent(image, "typed while loading");
    reading.fail("Failed to read /p/figure.png: stream did not contain valid UTF-8");
    await expect(opening).rejects.toMatch(/valid UTF-8/);
    await state().saveFile(image);
    expect(write).not.toHaveBeenCalled();
  });

  it("becomes editable once a read succeeds", async () => {
    await expect(state().openFile("/p/a.tex")).rejects.toBeDefined();
    disk["/p/a.tex"] = "now text";
    await state().handleFilesChanged(["/p/a.tex"]);
    expect(state().readOnlyPaths.has("/p/a.tex")).toBe(false);
    state().updateContent("/p/a.tex", "edited");
    await state().saveFile("/p/a.tex");
    expect(write).toHaveBeenCalledWith({ path: "/p/a.tex", content: "edited" });
  });

  // Another program writes bytes that are not text over a file whose text is held without edits:
  // the held text is no longer the file's, and typing into it must not lead to a write over those
  // bytes. A file that is gone may still be saved back.
  it.each([
    { what: "in an open tab", close: false, failure: "stream did not contain valid UTF-8", written: false },
    { what: "of a closed tab", close: true, failure: "stream did not contain valid UTF-8", written: false },
    { what: "deleted", close: false, failure: "No such file or directory (os error 2)", written: true },
  ])("takes no edits of a held text whose file fails to read again: $what", async ({ close, failure, written }) => {
    await openAll("/p/a.tex");
    if (close) state().closeTab("/p/a.tex");
    read.mockRejectedValueOnce(`Failed to read /p/a.tex: ${failure}`);
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await state().handleFilesChanged(["/p/a.tex"]);
    logged.mockRestore();
    if (close) await state().openFile("/p/a.tex");
    state().updateContent("/p/a.tex", "typed");
    await state().saveActiveFile();
    expect(write.mock.calls).toEqual(written ? [[{ path: "/p/a.tex", content: "typed" }]] : []);
    expect(state().readOnlyPaths.has("/p/a.tex")).toBe(!written);
  });

  it("keeps its read-only mark under a new name", async () => {
    await expect(state().openFile(image)).rejects.toBeDefined();
    state().renameTab(image, "/p/figure2.png");
    expect([...state().readOnlyPaths]).toEqual(["/p/figure2.png"]);
  });
});
