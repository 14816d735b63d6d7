import { beforeEach, describe, expect, it, vi } from "vitest";
import { createDirectory, createFile, deleteEntry, readFile, renameEntry } from "../../api/files";
import { createEntry, deleteEntryAt, renameEntryTo } from "./explorerActions";

vi.mock("../../api/files", () => ({
  createFile: vi.fn(),
  createDirectory: vi.fn(),
  renameEntry: vi.fn(),
  deleteEntry: vi.fn(),
  readFile: vi.fn(),
}));

const steps: string[] = [];
const callbacks = {
  refreshTree: vi.fn(async () => void steps.push("refresh")),
  onOpenFile: vi.fn((path: string) => void steps.push(`open ${path}`)),
  onFileDeleted: vi.fn((path: string) => void steps.push(`deleted ${path}`)),
  onFileRenamed: vi.fn((oldPath: string, newPath: string) => void steps.push(`renamed ${oldPath} → ${newPath}`)),
};

beforeEach(() => {
  vi.clearAllMocks();
  steps.length = 0;
  for (const command of [createFile, createDirectory, deleteEntry]) {
    vi.mocked(command).mockImplementation(async ({ path }) => {
      steps.push(`call ${path}`);
      return null;
    });
  }
  // Every new name is looked for first; nothing is there unless a case says so.
  vi.mocked(readFile).mockRejectedValue("Failed to read /p/x: No such file or directory (os error 2)");
  vi.mocked(renameEntry).mockImplementation(
async ({ oldPath, newPath }) => {
    steps.push(`call ${oldPath} → ${newPath}`);
    return null;
  });
});

describe("explorer actions", () => {
  it.each([
    {
      action: () => createEntry("file", "C:\\p\\ch", "a.tex", callbacks),
      steps: ["call C:\\p\\ch/a.tex", "refresh", "open C:\\p\\ch/a.tex"],
    },
    { action: () => createEntry("folder", "/p", "figs", callbacks), steps: ["call /p/figs", "refresh"] },
    {
      action: () => renameEntryTo("C:\\p\\ch\\a.tex", "b.tex", callbacks),
      steps: ["call C:\\p\\ch\\a.tex → C:\\p\\ch/b.tex", "renamed C:\\p\\ch\\a.tex → C:\\p\\ch/b.tex", "refresh"],
    },
    { action: () => deleteEntryAt("/p/a.tex", callbacks), steps: ["call /p/a.tex", "deleted /p/a.tex", "refresh"] },
  ])("run their steps in order: $steps", async ({ action, steps: expected }) => {
    await action();
    expect(steps).toEqual(expected);
  });

  it("create a folder with create_directory and a file with create_file", async () => {
    await createEntry("folder", "/p", "figs", callbacks);
    await createEntry("file", "/p", "a.tex", callbacks);
    expect(createDirectory).toHaveBeenCalledWith({ path: "/p/figs" });
    expect(createFile).toHaveBeenCalledWith({ path: "/p/a.tex" });
  });

  it.each([
    { command: createFile, action: () => createEntry("file", "/p", "a.tex", callbacks), log: "Create failed:" },
    { command: createDirectory, action: () => createEntry("folder", "/p", "f", callbacks), log: "Create failed:" },
    { command: renameEntry, action: () => renameEntryTo("/p/a.tex", "b.tex", callbacks), log: "Rename failed:" },
    { command: deleteEntry, action: () => deleteEntryAt("/p/a.tex", callbacks), log: "Delete failed:" },
  ])("log a failure as $log and skip the rest", async ({ command, action, log }) => {
    vi.mocked(command).mockRejectedValueOnce("os error");
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await action();
    expect(logged).toHaveBeenCalledWith(log, "os error");
    expect(steps).toEqual([]);
    logged.mockRestore();
  });

  // The tree does not list these names, so the input cannot see that one is taken: a file there
  // must be neither emptied nor replaced.
  const readAsText = () => vi.mocked(readFile).mockResolvedValueOnce("kept\n");
  const notText = () => vi.mocked(readFile).mockRejectedValueOnce("Failed to read /p/.DS_Store: stream did not contain valid UTF-8");
  it.each([
    { name: ".latexmkrc", read: readAsText, action: () => createEntry("file", "/p", ".latexmkrc", callbacks), log: "Create failed:" },
    { name: "target", read: readAsText, action: () => createEntry("file", "/p", "target", callbacks), log: "Create failed:" },
    { name: ".gitignore", read: readAsText, action: () => renameEntryTo("/p/a.tex", ".gitignore", callbacks), log: "Rename failed:" },
    { name: ".DS_Store", read: notText, action: () => createEntry("file", "/p", ".DS_Store", callbacks), log: "Create failed:" },
  ])("leave an unlisted file named $name as it is", async ({ name, read, action, log }) => {
    read();
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await action();
    expect(logged).toHaveBeenCalledWith(log, new Error(`A file or folder named ${name} already exists here`));
    expect(steps).toEqual([]);
    logged.mockRestore();
  });

  it.each([
    { action: () => createEntry("file", "/p", ".latexmkrc", callbacks), steps: ["call /p/.latexmkrc", "refresh", "open /p/.latexmkrc"] },
    {
      action: () => renameEntryTo("/p/a.tex", ".hidden.tex", callbacks),
      steps: ["call /p/a.tex → /p/.hidden.tex", "renamed /p/a.tex → /p/.hidden.tex", "refresh"],
    },
  ])("go ahead with an unlisted name nothing holds yet: $steps", async ({ action, steps: expected }) => {
    await action();
    expect(steps).toEqual(expected);
  });
});
