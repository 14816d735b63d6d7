import { beforeEach, describe, expect, it, vi } from "vitest";
import { readDirectory } from "../../api/files";
import { openFolderDialog } from "../../api/shell";
import type { FileEntry } from "../../api/types";
import { createFileTreeStore, type FileTreeStore } from "./fileTreeStore";

vi.mock("../../api/files", () => ({ readDirectory: vi.fn() }));
vi.mock("../../api/shell", () => ({ openFolderDialog: vi.fn() }));

const listDirectory = vi.mocked(readDirectory);
const pickFolder = vi.mocked(openFolderDialog);

const file = (folder: string, name: string): FileEntry => ({
  name,
  path: `${folder}/${name}`,
  is_dir: false,
  children: null,
});

/** Listings the test answers when it wants, by folder. */
function pendingListings() {
  const answers = new Map<string, Array<(tree: FileEntry[]) => void>>();
  listDirectory.mockImplementation(
    ({ path }) =>
      new Promise((resolve) => {
        answers.set(path, [...(answers.get(path) ?? []), resolve]);
      }),
  );
  return (path: string, index = 0) => answers.get(path)![index]([file(path, `${index}.tex`)]);
}

let store: FileTreeStore;
const state = () => store.getState();

beforeEach(() => {
  vi.resetAllMocks();
  listDirectory.mockImplementation(async ({ path }) => [file(path, "main.tex")]);
  store = createFileTreeStore();
});

describe("opening a folder", () => {
  it.each([
    ["C:\\Work\\thesis", "thesis"],
    ["/home/u/paper", "paper"],
    ["C:\\", "C:\\"],
    ["/", "/"],
  ])("%s is named %s and its tree is read", async (path, name) => {
    await state().openPath(path);
    expect(state()).toMatchObject({ projectRoot: path, projectName: name, error: null });
    expect(state().tree).toEqual([file(path, "main.tex")]);
  });

  it("tells which folder the shown tree was read from while another is being read", async () => {
    const answer = pendingListings();
    const opened = state().openPath("/a");
    answer("/a");
    await opened;
    const next = state().openPath("/b");
    expect(state()).toMatchObject({ projectRoot: "/b", treeRoot: "/a", tree: [file("/a", "0.tex")] });
    answer("/b");
    await next;
    expect(state()).toMatchObject({ projectRoot: "/b", treeRoot: "/b", tree: [file("/b", "0.tex")] });
  });

  it("shows the read error and keeps the old tree behind it", async () => {
    await state().openPath("/p");
    listDirectory.mockRejectedValueOnce("Not a directory: /gone");
    await state().openPath("/gone");
    expect(state()).toMatchObject({ projectRoot: "/gone", projectName: "gone", error: "Not a directory: /gone" });
    expect(state().tree).toEqual([file("/p", "main.tex")]);
  });

  it("takes an Error's message", async () => {
    listDirectory.mockRejectedValueOnce(new Error("boom"));
    await state().openPath("/p");
    expect(state().error).toBe("boom");
  });

  it("clears an earlier error", async () => {
    listDirectory.mockRejectedValueOnce("Not a directory: /gone");
    await state().openPath("/gone");
    await state().openPath("/p");
    expect(state().error).toBeNull();
  });

  it("never shows the previous folder's tree when its answer comes last", async () => {
    const answer = pendingListings();
    const first = state().openPath("/a");
    const second = state().openPath("/b");
    answer("/b");
    answer("/a");
    await Promise.all([first, second]);
    expect(state().projectRoot).toBe("/b");
    expect(state().tree).toEqual([file("/b", "0.tex")]);
  });
});

describe("the folder picker", () => {
  it("opens the chosen folder and returns it", async () => {
    pickFolder.mockResolvedValueOnce("/home/u/paper");
    await expect(state().openFolder()).resolves.toBe("/home/u/paper");
    expect(state().projectRoot).toBe("/home/u/paper");
    expect(state().tree).toHaveLength(1);
  });

  it("returns null and reads nothing when cancelled", async () => {
    pickFolder.mockResolvedValueOnce(null);
    await expect(state().openFolder()).resolves.toBeNull();
    expect(listDirectory).not.toHaveBeenCalled();
    expect(state().projectRoot).toBeNull();
  });

  it("returns null and shows the failure when the picker fails", async () => {
    pickFolder.mockRejectedValueOnce("dialog unavailable");
    await expect(state().openFolder()).resolves.toBeNull();
    expect(state().error).toBe("dialog unavailable");
  });
});

describe("refreshing", () => {
  it("does nothing without a folder", async () => {
    await state().refreshTree();
    expect(listDirectory).not.toHaveBeenCalled();
  });

  it("replaces the tree", async () => {
    await state().openPath("/p");
    listDirectory.mockResolvedValueOnce([file("/p", "new.tex")]);
    await state().refreshTree();
    expect(state().tree).toEqual([file("/p", "new.tex")]);
  });

  it("shows the tree of a folder that could not be read when it was opened, once it can be", async () => {
    listDirectory.mockRejectedValueOnce("No such file or directory: /p");
    await state().openPath("/p");
    expect(state().error).toBe("No such file or directory: /p");
    listDirectory.mockResolvedValueOnce([file("/p", "back.tex")]);
    await state().refreshTree();
    expect(state()).toMatchObject({ tree: [file("/p", "back.tex")], error: null });
  });

  it("logs a failure and keeps the tree and the error", async () => {
    await state().openPath("/p");
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    listDirectory.mockRejectedValueOnce("Not a directory: /p");
    await state().refreshTree();
    expect(logged).toHaveBeenCalledWith("[useFileTree] Failed to refresh tree:", "Not a directory: /p");
    expect(state()).toMatchObject({ tree: [file("/p", "main.tex")], error: null });
    logged.mockRestore();
  });

  it("keeps the newer listing when an older refresh answers after it", async () => {
    await state().openPath("/p");
    const answer = pendingListings();
    const older = state().refreshTree();
    const newer = state().refreshTree();
    answer("/p", 1);
    answer("/p", 0);
    await Promise.all([older, newer]);
    expect(state().tree).toEqual([file("/p", "1.tex")]);
  });
});
