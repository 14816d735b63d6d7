import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { synctexForward } from "../../api/synctex";
import { isForwardSearchKey, runForwardSearch, type ForwardSearchRequest } from "./forwardSearch";

vi.mock("../../api/synctex", () => ({ synctexForward: vi.fn() }));

const forward = vi.mocked(synctexForward);

describe("isForwardSearchKey", () => {
  it.each([
    [{ key: "j", ctrlKey: true, metaKey: false, altKey: true }, true],
    [{ key: "j", ctrlKey: false, metaKey: true, altKey: true }, true],
    [{ key: "J", ctrlKey: true, metaKey: false, altKey: true }, false],
    [{ key: "j", ctrlKey: true, metaKey: false, altKey: false }, false],
    [{ key: "j", ctrlKey: false, metaKey: false, altKey: true }, false],
    [{ key: "k", ctrlKey: true, metaKey: false, altKey: true }, false],
  ])("%o → %s", (event, expected) => {
    expect(isForwardSearchKey(event)).toBe(expected);
  });
});

describe("runForwardSearch", () => {
  const sent: unknown[] = [];
  const request: ForwardSearchRequest = {
    filePath: "/p/main.tex",
    caret: { lineNumber: 12, column: 5 },
    pdfPath: "/p/.lumeno/build/main.pdf",
    texlivePath: null,
  };

  beforeEach(() => {
    sent.length = 0;
    forward.mockReset();
    const target = new EventTarget();
    target.addEventListener("lumeno:sync-to-pdf", (event) => sent.push((event as CustomEvent).detail));
    vi.stubGlobal("window", target);
  });

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("sends the caret to SyncTeX and the answer's seven fields to the PDF pane", async () => {
    forward.mockResolvedValue({ page: 3, x: 72, y: 100, h: 70, v: 110, width: 300, height: 10 });
    await runForwardSearch({ ...request, texlivePath: "/usr/bin" });
    expect(forward).toHaveBeenCalledWith({
      texFile: "/p/main.tex",
      line: 12,
      column: 5,
      pdfPath: "/p/.lumeno/build/main.pdf",
      texlivePath: "/usr/bin",
    });
    expect(sent).toEqual([{ page: 3, x: 72, y: 100, h: 70, v: 110, width: 300, height: 10 }]);
  });

  it.each<[string, Partial<ForwardSearchRequest>]>([
    ["no PDF", { pdfPath: null }],
    ["no file", { filePath: null }],
    ["no editor", { caret: null }],
  ])("does nothing with %s", async (_name, change) => {
    await runForwardSearch({ ...request, ...change });
    expect(forward).not.toHaveBeenCalled();
    expect(sent).toEqual([]);
  });

  it("writes a refusal to the console and sends nothing", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    forward.mockRejectedValue("synctex binary not found in TeX Live installation");
    await runForwardSearch(request);
    expect(warn).toHaveBeenCalledWith("SyncTeX forward lookup failed:", "synctex binary not found in TeX Live installation");
    expect(sent).toEqual([]);
  });
});
