import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { synctexInverse } from "../../api/synctex";
import { runInverseSearch } from "./inverseSearch";

vi.mock("../../api/synctex", () => ({ synctexInverse: vi.fn() }));

const inverse = vi.mocked(synctexInverse);

describe("runInverseSearch", () => {
  const target = new EventTarget();
  let sent: [string, unknown][] = [];
  const record = (event: Event) => sent.push([event.type, (event as CustomEvent).detail]);
  const request = { page: 2, x: 306, y: 396, pdfPath: "/p/.lumeno/build/main.pdf", texlivePath: null };

  beforeEach(() => {
    sent = [];
    vi.stubGlobal("window", target);
    target.addEventListener("lumeno:open-file", record);
    target.addEventListener("lumeno:goto-line", record);
  });
  afterEach(() => {
    target.removeEventListener("lumeno:open-file", record);
    target.removeEventListener("lumeno:goto-line", record);
    vi.unstubAllGlobals();
    vi.resetAllMocks();
  });

  it("asks with exactly the request's keys", async () => {
    inverse.mockResolvedValue({ file: "", line: 0, column: 0 });
    await runInverseSearch({ ...request, texlivePath: "/usr/bin" }, null);
    expect(inverse).toHaveBeenCalledWith({ page: 2, x: 306, y: 396, pdfPath: "/p/.lumeno/build/main.pdf", texlivePath: "/usr/bin" });
  });

  it.each<[string, { file: string; line: number }, string | null, [string, unknown][]]>([
    ["the same file: only the line", { file: "/p/main.tex", line: 12 }, "/p/main.tex", [["lumeno:goto-line", { line: 12, path: "/p/main.tex" }]]],
    [
      "another file: opened, and the line asked for at once",
      { file: "/p/chapters/one.tex", line: 7 },
      "/p/main.tex",
      [
        ["lumeno:open-file", { path: "/p/chapters/one.tex" }],
        ["lumeno:goto-line", { line: 7, path: "/p/chapters/one.tex" }],
      ],
    ],
    ["another spelling counts as another file", { file: "/p/./main.tex", line: 3 }, "/p/main.tex", [
      ["lumeno:open-file", { path: "/p/./main.tex" }],
      ["lumeno:goto-line", { line: 3, path: "/p/./main.tex" }],
    ]],
    ["no file open: only the line", { file: "/p/main.tex", line: 12 }, null, [["lumeno:goto-line", { line: 12 }]]],
    ["an empty file does nothing", { file: "", line: 12 }, "/p/main.tex", []],
    ["line 0 does nothing", { file: "/p/main.tex", line: 0 }, "/p/main.tex", []],
  ])("%s", async (_name, answer, activeFile, expected) => {
    inverse.mockResolvedValue({ ...answer, column: 0 });
    await runInverseSearch(request, activeFile);
    expect(sent).toEqual(expected);
  });

  it("writes a refusal to the console and goes nowhere", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    inverse.mockRejectedValue("synctex binary not found in TeX Live installation");
    await runInverseSearch(request, "/p/main.tex");
    expect(warn).toHaveBeenCalledWith("SyncTeX inverse lookup failed:", "synctex binary not found in TeX Live installation");
    expect(sent).toEqual([]);
    warn.mockRestore();
  });
});
