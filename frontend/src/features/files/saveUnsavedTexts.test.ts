import { beforeEach, describe, expect, it, vi } from "vitest";
import { readFile, writeFile } from "../../api/files";
import { createOpenFilesStore, type OpenFilesStore } from "./openFilesStore";
import { saveUnsavedTexts } from "./saveUnsavedTexts";

vi.mock("../../api/files", () => ({ readFile: vi.fn(), writeFile: vi.fn() }));

const read = vi.mocked(readFile);
const write = vi.mocked(writeFile);

let disk: Record<string, string>;
let store: OpenFilesStore;

beforeEach(() => {
  vi.resetAllMocks();
  disk = {
    "/p/edited.tex": "a",
    "/p/clean.tex": "b",
    "/p/closed.tex": "c",
    "/p/refused.tex": "d",
    "/p/shown.tex": "e",
    "/p/deleted.tex": "f",
    "/p/deleted-open.tex": "g",
  };
  read.mockImplementation(async ({ path }) => {
    if (path === "/p/binary.tex") throw `Failed to read ${path}: stream did not contain valid UTF-8`;
    if (!(path in disk)) throw `Failed to read ${path}: No such file or directory (os error 2)`;
    return disk[path];
  });
  write.mockImplementation(async ({ path, content }) => {
    if (path.includes("refused")) throw `Failed to write ${path}: Permission denied`;
    disk[path] = content;
    return null;
  });
  store = createOpenFilesStore();
});

describe("saveUnsavedTexts", () => {
  it("writes the edited texts of open and closed tabs, and nothing else", async () => {
    const { openFile, updateContent, closeTab } = store.getState();
    for (const path of Object.keys(disk)) await openFile(path);
    await openFile("/p/binary.tex").catch(() => {});
    updateContent("/p/edited.tex", "a edited");
    updateContent("/p/closed.tex", "c edited");
    updateContent("/p/refused.tex", "d edited");
    updateContent("/p/binary.tex", "typed into an unreadable file");
    updateContent("/p/deleted.tex", "f edited");
    updateContent("/p/deleted-open.tex", "g edited");
    // An edit taken back leaves the file as it was.
    updateContent("/p/shown.tex", "e changed");
    updateContent("/p/shown.tex", "e");
    closeTab("/p/closed.tex");
    closeTab("/p/deleted.tex");
    // Another program deletes two of them.
    delete disk["/p/deleted.tex"];
    delete disk["/p/deleted-open.tex"];

    const failed = await saveUnsavedTexts(store);

    expect(failed).toEqual(["/p/refused.tex"]);
    // The open tab of a deleted file is saved back, as Ctrl+S would; a closed one is not made again.
    expect(disk).toEqual({
      "/p/edited.tex": "a edited",
      "/p/clean.tex": "b",
      "/p/closed.tex": "c edited",
      "/p/refused.tex": "d",
      "/p/shown.tex": "e",
      "/p/deleted-open.tex": "g edited",
    });
    expect(write.mock.calls.map(([{ path }]) => path).sort()).toEqual([
      "/p/closed.tex",
      "/p/deleted-open.tex",
      "/p/edited.tex",
      "/p/refused.tex",
    ]);
  });
});
