// The pages of the open document, kept outside React: canvases get pixels only near the visible
// part of the pane, a new document or zoom is drawn beside the shown pages and swapped in once the
// page filling most of the view is ready, and pdf.js documents are destroyed once nothing shows them.
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from "pdfjs-dist";
import type { ForwardSearchResult } from "../../api/types";
import { afterNextPaint } from "../../lib/afterNextPaint";
import { HIGHLIGHT_FADE_MS, HIGHLIGHT_SHOWN_MS, highlightBox } from "./highlightBox";
import { loadPdfjs } from "./loadPdfjs";
import { clickToPagePoint, pageNumberOf, type PageSize } from "./pagePoint";
import {
  CONTAINER_INSET,
  canvasSize,
  drawZoom,
  layoutPages,
  mainPage,
  pageWindow,
  renderScale,
  scrollTopAfterSwap,
  type PageLayout,
  type Viewport,
} from "./pageWindow";
import { DEFAULT_ZOOM, ZOOM_SETTLE_MS } from "./zoom";

/**
 * An open document and what is known of its pages. A page's size is learnt when the page is
 * first taken; until then it is laid out at the first page's size, which most documents share.
 */
interface OpenDocument {
  doc: PDFDocumentProxy;
  /** The file it was read from. */
  path: string;
  pages: (PDFPageProxy | undefined)[];
  /** Each page's size at scale 1, in PDF points. */
  sizes: PageSize[];
  /** Pages (0-based) whose size is the page's own, not the first page's stand-in. */
  sized: Set<number>;
  /** The sizes of the other pages have been asked for. */
  sizesAsked: boolean;
  /** The file can no longer be read (written anew since): no more pages are drawn from it. */
  broken: boolean;
  /** Rejects when the document breaks, so nothing waits for ever on a part that never comes. */
  failed: Promise<never>;
  fail(error: unknown): void;
}

function openDocument(doc: PDFDocumentProxy, path: string): OpenDocument {
  let fail: (error: unknown) => void = () => {};
  const failed = new Promise<never>((_, reject) => (fail = reject));
  failed.catch(() => {});
  return { doc, path, pages: [], sizes: [], sized: new Set(), sizesAsked: false, broken: false, failed, fail };
}

/** One document at one zoom: a canvas per page, drawn or not. */
interface PageSet {
  document: OpenDocument;
  zoom: number;
  /** The width the pages are drawn for (the pane's, less its inset). */
  width: number;
  canvases: HTMLCanvasElement[];
  /** Pages (0-based) whose canvas holds pixels, or whose drawing failed and is not retried. */
  drawn: Set<number>;
  /**
   * The previous document's drawings of pages in view, shown in place of these pages' canvases
   * until they are drawn: a recompile swaps its pages in once the main one is ready, and the
   * others keep their old look for the moment instead of going blank.
   */
  standIns: Map<number, HTMLCanvasElement>;
}

interface Drawing {
  set: PageSet;
  index: number;
  task: RenderTask;
}

export interface PdfPageViewCallbacks {
  onPageCount(count: number): void;
  /** A Ctrl/Cmd+click on page `page` at (x, y) PDF points from its top-left corner. */
  onInverseSearch(page: number, x: number, y: number): void;
}

const PAGE_SHADOW = "0 1px 6px rgba(0,0,0,0.12), 0 0 0 1px rgba(0,0,0,0.05)";

export class PdfPageView {
  /** The page container: the canvases in page order, and the highlight boxes over them. */
  readonly container: HTMLDivElement;
  private scroller: HTMLElement | null = null;
  private resizeObserver: ResizeObserver | null = null;
  /** The last known scroll position and size of the scrolling area, kept while it is not shown. */
  private scrollTop = 0;
  private viewSize = { width: 0, height: 0 };
  private zoom = DEFAULT_ZOOM;
  private shown: PageSet | null = null;
  private staged: PageSet | null = null;
  private drawing: Drawing | null = null;
  private pumping = false;
  /** New pages were swapped in and have not been painted yet. */
  private swapped = false;
  private frame = 0;
  private zoomTimer: ReturnType<typeof setTimeout> | undefined;
  private loadTicket = 0;
  /** An `open` is under way (and not abandoned). */
  private loading = false;
  /**
   * The load was abandoned for a compile that will name the next file: the shown file, rewritten
   * by that compile meanwhile, is not read again half-written.
   */
  private awaitingNextFile = false;
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private destroyed = false;

  constructor(private readonly callbacks: PdfPageViewCallbacks) {
    this.container = document.createElement("div");
    this.container.style.position = "relative";
    this.container.style.padding = `${CONTAINER_INSET}px`;
    this.container.addEventListener("click", this.onClick);
  }

  /** Shows the pages in `scroller`, at the scroll position they had when last shown. */
  attach(scroller: HTMLElement): void {
    this.scroller = scroller;
    scroller.appendChild(this.container);
    this.measure();
    scroller.scrollTop = this.scrollTop;
    scroller.addEventListener("scroll", this.onScroll, { passive: true });
    this.resizeObserver = new ResizeObserver(() => {
      this.measure();
      // Above zoom 1 a page's pixels follow the pane's width: a wider pane needs them anew.
      const latest = this.staged ?? this.shown;
      if (latest && this.drawnOtherwise(latest)) this.restageSoon();
      this.schedule();
    });
    this.resizeObserver.observe(scroller);
    this.schedule();
  }

  detach(): void {
    this.resizeObserver?.disconnect();
    this.resizeObserver = null;
    this.scroller?.removeEventListener("scroll", this.onScroll);
    this.container.remove();
    this.scroller = null;
  }

  /**
   * Loads the renderer, starts its worker and draws a built-in page with it ahead of the first
   * document, so the first compile's pages wait for none of it. A failure is left for the first
   * document to report.
   */
  warmUp(): void {
    loadPdfjs().then(
      ({ pdfWorker, warmUpRenderer }) => {
        if (!this.destroyed) warmUpRenderer(pdfWorker()).catch(() => {});
      },
      () => {},
    );
  }

  /** Reads the PDF at `path` and shows it; a later open or `abandonLoad` drops this one. */
  async open(path: string): Promise<void> {
    const ticket = ++this.loadTicket;
    const current = () => ticket === this.loadTicket && !this.destroyed;
    let opened: OpenDocument | null = null;
    this.loading = true;
    this.awaitingNextFile = false;
    try {
      const { openPdf } = await loadPdfjs();
      if (!current()) return;
      const doc = await openPdf(path, (error) => {
        if (opened) this.onBroken(opened, error);
      });
      opened = openDocument(doc, path);
      if (!current()) return void doc.destroy();
      const first = await Promise.race([doc.getPage(1), opened.failed]);
      if (!current()) return void doc.destroy();
      const firstSize = sizeOf(first);
      opened.pages[0] = first;
      opened.sizes = Array.from({ length: doc.numPages }, () => firstSize);
      opened.sized.add(0);
      this.callbacks.onPageCount(doc.numPages);
      this.stage(opened, this.zoom);
    } catch (error) {
      if (current()) console.error("Failed to load PDF:", error);
      // Opened but never shown: nothing else would destroy it, and it holds its renderer worker.
      if (opened && this.staged?.document !== opened && this.shown?.document !== opened) void opened.doc.destroy();
    } finally {
      if (ticket === this.loadTicket) this.loading = false;
    }
  }

  /** Drops the load under way: a compile has started, and its end names the file to show. */
  abandonLoad(): void {
    this.loadTicket++;
    this.loading = false;
    this.awaitingNextFile = true;
  }

  /**
   * Draws the pages at `zoom` once the zoom has stayed there a moment: a run of clicks draws once,
   * at the last zoom, instead of starting large canvases at every step on the way.
   */
  setZoom(zoom: number): void {
    if (zoom === this.zoom) return;
    this.zoom = zoom;
    this.restageSoon();
  }

  /** Draws the latest document anew at the current zoom and width once they have stayed put. */
  private restageSoon(): void {
    clearTimeout(this.zoomTimer);
    this.zoomTimer = setTimeout(() => {
      this.zoomTimer = undefined;
      const latest = this.staged ?? this.shown;
      if (latest && !this.destroyed && this.drawnOtherwise(latest)) this.stage(latest.document, this.zoom);
    }, ZOOM_SETTLE_MS);
  }

  /** The set's pages are drawn at another zoom than the current zoom and width ask for. */
  private drawnOtherwise(set: PageSet): boolean {
    if (set.zoom !== this.zoom) return true;
    const first = set.document.sizes[0];
    return first !== undefined && drawZoom(first, set.zoom, set.width) !== drawZoom(first, this.zoom, this.availableWidth());
  }

  /** The size in points of a shown page (1-based), if there is such a page. */
  pageSize(page: number): PageSize | undefined {
    const document = this.shown?.document;
    return document && page > 0 && document.sized.has(page - 1) ? document.sizes[page - 1] : undefined;
  }

  /** Scrolls to the forward-search result's page and flashes a box where it landed. */
  highlight(result: ForwardSearchResult): void {
    if (!this.shown || !this.scroller || !Number.isInteger(result.page) || result.page <= 0) return;
    const index = result.page - 1;
    const canvas = this.shown.standIns.get(index) ?? this.shown.canvases[index];
    if (!canvas) return;
    canvas.scrollIntoView({ behavior: "smooth", block: "center" });
    const opened = this.shown.document;
    if (opened.sized.has(index)) return this.flashBox(canvas, result);
    // The page has not been taken yet, so its size is not known: take it, then lay the box.
    this.takePage(opened, index).then(
      () => {
        const shown = this.shown;
        if (shown && (shown.standIns.get(index) ?? shown.canvases[index]) === canvas) this.flashBox(canvas, result);
      },
      () => {},
    );
  }

  private flashBox(canvas: HTMLCanvasElement, result: ForwardSearchResult): void {
    const size = this.pageSize(result.page);
    if (!size) return;
    const rect = canvas.getBoundingClientRect();
    const box = highlightBox(result, size, rect, { left: canvas.offsetLeft, top: canvas.offsetTop });
    const element = document.createElement("div");
    Object.assign(element.style, {
      position: "absolute",
      left: `${box.left}px`,
      top: `${box.top}px`,
      width: `${box.width}px`,
      height: `${box.height}px`,
      background: "rgba(255, 213, 79, 0.4)",
      border: "2px solid rgba(255, 213, 79, 0.8)",
      borderRadius: "2px",
      pointerEvents: "none",
      transition: "opacity 0.5s ease-out",
      zIndex: "10",
    });
    this.container.appendChild(element);
    this.after(HIGHLIGHT_SHOWN_MS, () => {
      element.style.opacity = "0";
      this.after(HIGHLIGHT_FADE_MS, () => element.remove());
    });
  }

  destroy(): void {
    this.destroyed = true;
    this.loadTicket++;
    this.detach();
    cancelAnimationFrame(this.frame);
    clearTimeout(this.zoomTimer);
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    this.drawing?.task.cancel();
    for (const set of [this.staged, this.shown]) if (set) this.drop(set, null);
    this.staged = null;
    this.shown = null;
  }

  private after(ms: number, run: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      run();
    }, ms);
    this.timers.add(timer);
  }

  /** Starts drawing a new set beside the shown one; any set staged before is abandoned. */
  private stage(document: OpenDocument, zoom: number): void {
    const set: PageSet = {
      document,
      zoom,
      width: this.availableWidth(),
      canvases: document.sizes.map((size, index) => pageCanvas(size, zoom, index + 1)),
      drawn: new Set(),
      standIns: new Map(),
    };
    const abandoned = this.staged;
    this.staged = set;
    if (abandoned) this.drop(abandoned, set.document.doc);
    if (this.drawing && this.drawing.set !== this.shown) this.drawing.task.cancel();
    // At once, not at the next frame: frames come slowly while the compile's end is shown.
    void this.pump();
  }

  /** Frees a set's pixels, and its document unless `keep` or the shown set still uses it. */
  private drop(set: PageSet, keep: PDFDocumentProxy | null): void {
    for (const index of set.drawn) releaseCanvas(set.canvases[index]);
    set.drawn.clear();
    for (const standIn of set.standIns.values()) releaseCanvas(standIn);
    set.standIns.clear();
    const doc = set.document.doc;
    const inUse = doc === keep || (set !== this.shown && doc === this.shown?.document.doc);
    if (!inUse) void doc.destroy();
  }

  /**
   * The document's file changed under it: what is drawn stays, nothing more is drawn from it. The
   * shown document is read again from its file (written by something other than a compile here,
   * which would have opened the new file itself), its pages kept until the new ones are drawn.
   */
  private onBroken(document: OpenDocument, error: unknown): void {
    if (document.broken) return;
    document.broken = true;
    document.fail(error);
    if (this.drawing?.set.document === document) this.drawing.task.cancel();
    if (this.staged?.document === document) {
      console.error("Failed to load PDF:", error);
      this.drop(this.staged, null);
      this.staged = null;
    }
    if (this.shown?.document === document && !this.staged && !this.loading && !this.awaitingNextFile && !this.destroyed) {
      void this.open(document.path);
    }
    this.schedule();
  }

  /**
   * Takes the sizes of the shown document's pages not taken yet, once the pages near the view are
   * drawn: asking for hundreds of pages at once holds up the renderer's worker and the page.
   */
  private learnSizesWhenIdle(): void {
    const document = this.shown?.document;
    if (!document || document.sizesAsked || document.broken || document.sized.size === document.sizes.length) return;
    document.sizesAsked = true;
    void this.learnSizes(document);
  }

  private async learnSizes(document: OpenDocument): Promise<void> {
    const missing = document.sizes.flatMap((_, index) => (document.sized.has(index) ? [] : [index]));
    await Promise.all(
      missing.map(async (index) => {
        try {
          await this.takePage(document, index);
        } catch {
          // Left at the stand-in size; drawing the page reports the failure.
        }
      }),
    );
  }

  /** The page (0-based) of the document, its size learnt and its canvases fitted to it. */
  private async takePage(document: OpenDocument, index: number): Promise<PDFPageProxy> {
    const page = document.pages[index] ?? (await Promise.race([document.doc.getPage(index + 1), document.failed]));
    document.pages[index] = page;
    if (!document.sized.has(index)) {
      document.sized.add(index);
      const size = sizeOf(page);
      const before = document.sizes[index];
      document.sizes[index] = size;
      if (size.width !== before.width || size.height !== before.height) {
        for (const set of [this.shown, this.staged]) {
          if (set?.document === document) fitCanvas(set.canvases[index], size, set.zoom);
        }
        this.schedule();
      }
    }
    return page;
  }

  private swap(): void {
    const next = this.staged;
    if (!next) return;
    const before = this.shown;
    if (before) {
      this.scrollTop = scrollTopAfterSwap(this.scrollTop, this.layoutOf(before), this.layoutOf(next), before.zoom === next.zoom);
      if (before.zoom === next.zoom) this.lendDrawings(before, next);
    }
    this.container.replaceChildren(...next.canvases.map((canvas, index) => next.standIns.get(index) ?? canvas));
    this.shown = next;
    this.staged = null;
    if (before) this.drop(before, next.document.doc);
    if (this.scroller) this.scroller.scrollTop = this.scrollTop;
    this.swapped = true;
  }

  /** Hands the pages in view that `next` has not drawn yet the drawings `before` has of them. */
  private lendDrawings(before: PageSet, next: PageSet): void {
    for (const index of pageWindow(this.layoutOf(next), { scrollTop: this.scrollTop, height: this.viewSize.height }, 0)) {
      if (next.drawn.has(index) || !before.drawn.has(index)) continue;
      next.standIns.set(index, before.canvases[index]);
      before.drawn.delete(index);
    }
  }

  /** Puts the page's own canvas back in place of the drawing that stood in for it. */
  private retireStandIn(set: PageSet, index: number): void {
    const standIn = set.standIns.get(index);
    if (!standIn) return;
    set.standIns.delete(index);
    standIn.replaceWith(set.canvases[index]);
    releaseCanvas(standIn);
  }

  /** The scrolling area's size; its scroll position is followed by `onScroll` alone, so a new,
   * still unscrolled area does not overwrite the position to restore. */
  private measure(): void {
    if (!this.scroller) return;
    this.viewSize = { width: this.scroller.clientWidth, height: this.scroller.clientHeight };
  }

  private availableWidth(): number {
    return this.viewSize.width - 2 * CONTAINER_INSET;
  }

  private layoutOf(set: PageSet): PageLayout {
    return layoutPages(set.document.sizes, set.zoom, this.availableWidth());
  }

  private viewOf(set: PageSet): Viewport {
    const scrollTop =
      set === this.staged && this.shown
        ? scrollTopAfterSwap(this.scrollTop, this.layoutOf(this.shown), this.layoutOf(set), this.shown.zoom === set.zoom)
        : this.scrollTop;
    return { scrollTop, height: this.viewSize.height };
  }

  /**
   * The next page to draw. A staged set needs only the page filling most of the view before it
   * replaces the shown one; the shown set gets the pages within a screen of the visible part
   * (those in view first) and gives back the pixels of pages more than two screens away.
   */
  private nextPage(): { set: PageSet; index: number } | null {
    const screen = this.viewSize.height;
    const staged = this.staged;
    if (staged) {
      const main = mainPage(this.layoutOf(staged), this.viewOf(staged));
      if (main !== undefined && !staged.drawn.has(main)) return { set: staged, index: main };
      this.swap();
    }
    const shown = this.shown;
    if (!shown) return null;
    const layout = this.layoutOf(shown);
    const view = this.viewOf(shown);
    const keep = new Set(pageWindow(layout, view, 2 * screen));
    for (const index of shown.standIns.keys()) if (!keep.has(index)) this.retireStandIn(shown, index);
    for (const index of shown.drawn) {
      if (keep.has(index)) continue;
      releaseCanvas(shown.canvases[index]);
      shown.drawn.delete(index);
      shown.document.pages[index]?.cleanup();
    }
    if (shown.document.broken) return null;
    const missing = pageWindow(layout, view, screen).find((index) => !shown.drawn.has(index));
    return missing === undefined ? null : { set: shown, index: missing };
  }

  private schedule(): void {
    if (this.frame !== 0 || this.destroyed) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      void this.pump();
    });
  }

  /** Draws one page at a time until every wanted page is drawn; never two at once. */
  private async pump(): Promise<void> {
    if (this.pumping) return;
    this.pumping = true;
    try {
      for (let next = this.nextPage(); !this.destroyed; next = this.nextPage()) {
        if (this.swapped) {
          // The swapped-in page reaches the screen before the next drawing takes the main thread.
          this.swapped = false;
          await nextPaint();
          continue;
        }
        if (!next) break;
        await this.draw(next.set, next.index);
      }
      if (!this.destroyed) this.learnSizesWhenIdle();
    } finally {
      this.pumping = false;
    }
  }

  private async draw(set: PageSet, index: number): Promise<void> {
    const canvas = set.canvases[index];
    let page: PDFPageProxy;
    try {
      page = await this.takePage(set.document, index);
    } catch (error) {
      console.error("Failed to render PDF page:", error);
      set.drawn.add(index);
      return;
    }
    // Abandoned while the page was taken: nothing to draw it for.
    if (set !== this.staged && set !== this.shown) return;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) {
      set.drawn.add(index);
      return;
    }
    const pageSize = set.document.sizes[index];
    const zoom = drawZoom(pageSize, set.zoom, set.width);
    const size = canvasSize(pageSize, zoom);
    canvas.width = size.width;
    canvas.height = size.height;
    const viewport = page.getViewport({ scale: renderScale(pageSize, zoom) });
    const task = page.render({ canvas, canvasContext: context, viewport });
    this.drawing = { set, index, task };
    try {
      await task.promise;
      set.drawn.add(index);
      this.retireStandIn(set, index);
    } catch (error) {
      releaseCanvas(canvas);
      if (!isCancelled(error)) {
        console.error("Failed to render PDF page:", error);
        set.drawn.add(index);
        this.retireStandIn(set, index);
      }
    } finally {
      this.drawing = null;
    }
  }

  private readonly onScroll = () => {
    if (!this.scroller) return;
    this.scrollTop = this.scroller.scrollTop;
    this.schedule();
  };

  private readonly onClick = (event: MouseEvent) => {
    if (!event.ctrlKey && !event.metaKey) return;
    const canvas = event.target;
    if (!(canvas instanceof HTMLCanvasElement)) return;
    event.preventDefault();
    const page = pageNumberOf(canvas.dataset.page);
    const size = this.pageSize(page);
    if (!size) return;
    const { x, y } = clickToPagePoint(canvas.getBoundingClientRect(), event.clientX, event.clientY, size);
    this.callbacks.onInverseSearch(page, x, y);
  };
}

/** A page's canvas, laid out at its full size before it holds any pixels. */
function pageCanvas(size: PageSize, zoom: number, page: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  releaseCanvas(canvas);
  fitCanvas(canvas, size, zoom);
  Object.assign(canvas.style, {
    height: "auto",
    maxWidth: "100%",
    display: "block",
    margin: "0 auto 12px auto",
    borderRadius: "4px",
    boxShadow: PAGE_SHADOW,
  });
  canvas.dataset.page = String(page);
  return canvas;
}

function fitCanvas(canvas: HTMLCanvasElement, size: PageSize, zoom: number): void {
  canvas.style.width = `${zoom * size.width}px`;
  // A canvas without pixels has no shape of its own: the page's keeps its place.
  canvas.style.aspectRatio = `${size.width} / ${size.height}`;
}

function sizeOf(page: PDFPageProxy): PageSize {
  const { width, height } = page.getViewport({ scale: 1 });
  return { width, height };
}

function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

/** Resolves once the next frame has been painted. */
function nextPaint(): Promise<void> {
  return new Promise((resolve) => afterNextPaint(resolve));
}

function isCancelled(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { name?: unknown }).name === "RenderingCancelledException";
}
