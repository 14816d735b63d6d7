// The preview's document life against the real worker rotation, with the renderer replaced: a
// document that opened but whose first page can't be had must still be destroyed, or the worker
// it holds never ends.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const renderer = vi.hoisted(() => ({
  workers: [] as { destroyed: boolean; destroy(): void }[],
  /** The first page of each document opened; `onBroken` as the opener was given it. */
  firstPage: (_onBroken: (error: unknown) => void): Promise<unknown> => Promise.reject(new Error("unset")),
}));

vi.mock("pdfjs-dist", () => ({
  GlobalWorkerOptions: {},
  PDFWorker: class {
    destroyed = false;
    constructor() {
      renderer.workers.push(this);
    }
    destroy() {
      this.destroyed = true;
    }
  },
}));
vi.mock("pdfjs-dist/build/pdf.worker.min.mjs?url", () => ({ default: "/pdf.worker.js" }));
vi.mock("./warmUpRenderer", () => ({ warmUpRenderer: () => Promise.resolve() }));
vi.mock("./pdfByParts", () => ({
  openPdfByParts: async (_path: string, _worker: unknown, onBroken: (error: unknown) => void) => ({
    numPages: 1,
    getPage: () => renderer.firstPage(onBroken),
    destroy: () => Promise.resolve(),
  }),
}));

beforeEach(() => {
  // A fresh renderer set-up, and with it a fresh worker rotation, for each case.
  vi.resetModules();
  renderer.workers.length = 0;
  vi.stubGlobal("document", { createElement: () => ({ style: {}, addEventListener() {} }) });
  vi.stubGlobal("requestAnimationFrame", () => 1);
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("a document whose first page can't be had", () => {
  it.each<[string, (onBroken: (error: unknown) => void) => Promise<unknown>]>([
    ["a damaged page tree", () => Promise.reject(new Error("Invalid page request."))],
    [
      "a file written anew while the page is read",
      (onBroken) => {
        // The part the page needs never comes; the opener reports the file broken instead.
        queueMicrotask(() => onBroken(new Error("The PDF changed while it was read")));
        return new Promise(() => {});
      },
    ],
  ])("is destroyed, so the worker it was opened on ends once retired (%s)", async (_, firstPage) => {
    renderer.firstPage = firstPage;
    const { PdfPageView } = await import("./PdfPageView");
    const view = new PdfPageView({ onPageCount: vi.fn(), onInverseSearch: vi.fn() });
    // Enough of them to retire the first worker.
    for (let i = 0; i < 4; i++) await view.open(`/p/damaged-${i}.pdf`);
    expect(renderer.workers[0].destroyed).toBe(true);
  });
});
