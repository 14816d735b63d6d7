import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BibEntry } from "../../api/types";

const backEnd = vi.hoisted(() => ({ findBibFiles: vi.fn(), parseBibtex: vi.fn() }));
vi.mock("../../api/bibtex", () => backEnd);

const { createBibliographyStore } = await import("./bibliographyStore");

const entry = (key: string): BibEntry => ({ key, entry_type: "article", title: "", author: "", year: "" });
const keys = (entries: BibEntry[]) => entries.map((e) => e.key);

beforeEach(() => {
  backEnd.findBibFiles.mockReset();
  backEnd.parseBibtex.mockReset();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("BibliographyStore", () => {
  it("collects the entries of every file in file order, skipping a file that fails", async () => {
    backEnd.findBibFiles.mockResolvedValue(["/p/a.bib", "/p/sub/b.bib", "/p/c.bib"]);
    backEnd.parseBibtex.mockImplementation(async ({ path }: { path: string }) => {
      if (path === "/p/sub/b.bib") throw "Failed to read file: denied";
      return path === "/p/a.bib" ? [entry("a1"), entry("a2")] : [entry("c1")];
    });
    const store = createBibliographyStore();
    await store.getState().setProjectRoot("/p");
    expect(store.getState().bibFiles).toEqual(["/p/a.bib", "/p/sub/b.bib", "/p/c.bib"]);
    expect(keys(store.getState().citations)).toEqual(["a1", "a2", "c1"]);
    expect(console.error).toHaveBeenCalledWith("Failed to parse /p/sub/b.bib:", "Failed to read file: denied");
  });

  it("keeps both lists when the file search fails", async () => {
    backEnd.findBibFiles.mockResolvedValueOnce(["/p/a.bib"]).mockRejectedValueOnce("Failed to read dir");
    backEnd.parseBibtex.mockResolvedValue([entry("a1")]);
    const store = createBibliographyStore();
    await store.getState().setProjectRoot("/p");
    await store.getState().rescan();
    expect(store.getState().bibFiles).toEqual(["/p/a.bib"]);
    expect(keys(store.getState().citations)).toEqual(["a1"]);
    expect(console.error).toHaveBeenCalledWith("Failed to scan bib files:", "Failed to read dir");
  });

  it("does nothing without a folder", async () => {
    const store = createBibliographyStore();
    await store.getState().rescan();
    expect(backEnd.findBibFiles).not.toHaveBeenCalled();
  });

  it("a scan of the previous folder finishing late does not overwrite the new folder's entries", async () => {
    let finishOld!: (entries: BibEntry[]) => void;
    backEnd.findBibFiles.mockImplementation(async ({ projectRoot }: { projectRoot: string }) => [`${projectRoot}/refs.bib`]);
    backEnd.parseBibtex.mockImplementation(({ path }: { path: string }) =>
      path.startsWith("/old") ? new Promise((resolve) => (finishOld = resolve)) : Promise.resolve([entry("new")]),
    );
    const store = createBibliographyStore();
    const oldScan = store.getState().setProjectRoot("/old");
    await vi.waitFor(() => expect(finishOld).toBeDefined());
    await store.getState().setProjectRoot("/new");
    finishOld([entry("old")]);
    await oldScan;
    expect(store.getState().bibFiles).toEqual(["/new/refs.bib"]);
    expect(keys(store.getState().citations)).toEqual(["new"]);
  });

  // A .bib written twice in quick succession (a reference manager's export) starts two scans of
  // the same folder; whichever of their answers comes last, the lists are those of the later one.
  it.each([
    { held: "file search", holdFind: true },
    { held: "parse", holdFind: false },
  ])("an earlier scan of the same folder whose $held answers last leaves the later scan's lists", async ({ holdFind }) => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    let scans = 0;
    backEnd.findBibFiles.mockImplementation(async () => {
      const first = ++scans === 1;
      if (first && holdFind) await held;
      return first ? ["/p/old.bib"] : ["/p/new.bib"];
    });
    backEnd.parseBibtex.mockImplementation(async ({ path }: { path: string }) => {
      if (path === "/p/old.bib") {
        if (!holdFind) await held;
        return [entry("old")];
      }
      return [entry("new")];
    });
    const store = createBibliographyStore();
    store.setState({ projectRoot: "/p" });
    const earlier = store.getState().rescan();
    await vi.waitFor(() => expect(holdFind ? backEnd.findBibFiles : backEnd.parseBibtex).toHaveBeenCalled());
    await store.getState().rescan();
    release();
    await earlier;
    expect(store.getState().bibFiles).toEqual(["/p/new.bib"]);
    expect(keys(store.getState().citations)).toEqual(["new"]);
  });

  it("an earlier scan still sets the lists when the later one's file search fails", async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    backEnd.findBibFiles
      .mockImplementationOnce(async () => {
        await held;
        return ["/p/refs.bib"];
      })
      .mockRejectedValueOnce("Failed to read dir");
    backEnd.parseBibtex.mockResolvedValue([entry("r1")]);
    const store = createBibliographyStore();
    store.setState({ projectRoot: "/p" });
    const earlier = store.getState().rescan();
    await store.getState().rescan();
    release();
    await earlier;
    expect(store.getState().bibFiles).toEqual(["/p/refs.bib"]);
    expect(keys(store.getState().citations)).toEqual(["r1"]);
  });
});
