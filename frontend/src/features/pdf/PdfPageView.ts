// The pages of the open document, kept outside React: canvases get pixels only near the visible
// part of the pane, a new document or zoom is drawn beside the shown pages and swapped in when its
// visible pages are ready, and pdf.js documents are destroyed once nothing shows them.
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from "pdfjs-dist";
import { fetchPdf } from "../../api/pdf";
import type { ForwardSearchResult } from "../../api/types";
import { HIGHLIGHT_FADE_MS, HIGHLIGHT_SHOWN_MS, highlightBox } from "./highlightBox";
import { loadPdfjs } from "./loadPdfjs";
import { clickToPagePoint, pageNumberOf, type PageSize } from "./pagePoint";
import {
  CONTAINER_INSET,
  RENDER_SCALE,
  canvasSize,
  layoutPages,
  pageWindow,
  scrollTopAfterSwap,
  type PageLayout,
  type Viewport,
} from "./pageWindow";
import { DEFAULT_ZOOM } from "./zoom";

/** One document at one zoom: a canvas per page, drawn or not. */
interface PageSet {
  doc: PDFDocumentProxy;
  pages: PDFPageProxy[];
  /** Each page's size at scale 1, in PDF points. */
  sizes: PageSize[];
  zoom: number;
  canvases: HTMLCanvasElement[];
  /** Pages (0-based) whose canvas holds pixels, or whose drawing failed and is not retried. */
  drawn: Set<number>;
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
  private frame = 0;
  private loadTicket = 0;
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

  /** Reads the PDF at `path` and shows it; a later open or `abandonLoad` drops this one. */
  async open(path: string): Promise<void> {
    const ticket = ++this.loadTicket;
    const current = () => ticket === this.loadTicket && !this.destroyed;
    try {
      const [data, { pdfjs, pdfWorker }] = await Promise.all([fetchPdf({ path }), loadPdfjs()]);
      if (!current()) return;
      const doc = await pdfjs.getDocument({ data, isEvalSupported: false, worker: pdfWorker() }).promise;
      if (!current()) return void doc.destroy();
      const pages = await Promise.all(Array.from({ length: doc.numPages }, (_, index) => doc.getPage(index + 1)));
      if (!current()) return void doc.destroy();
      const sizes = pages.map((page) => {
        const { width, height } = page.getViewport({ scale: 1 });
        return { width, height };
      });
      this.callbacks.onPageCount(doc.numPages);
      this.stage(doc, pages, sizes, this.zoom);
    } catch (error) {
      if (current()) console.error("Failed to load PDF:", error);
    }
  }

  abandonLoad(): void {
    this.loadTicket++;
  }

  setZoom(zoom: number): void {
    if (zoom === this.zoom) return;
    this.zoom = zoom;
    const latest = this.staged ?? this.shown;
    if (latest) this.stage(latest.doc, latest.pages, latest.sizes, zoom);
  }

  /** The size in points of a shown page (1-based), if there is such a page. */
  pageSize(page: number): PageSize | undefined {
    return page > 0 ? this.shown?.sizes[page - 1] : undefined;
  }

  /** Scrolls to the forward-search result's page and flashes a box where it landed. */
  highlight(result: ForwardSearchResult): void {
    if (!this.shown || !this.scroller || !Number.isInteger(result.page) || result.page <= 0) return;
    const canvas = this.shown.canvases[result.page - 1];
    if (!canvas) return;
    canvas.scrollIntoView({ behavior: "smooth", block: "center" });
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
  private stage(doc: PDFDocumentProxy, pages: PDFPageProxy[], sizes: PageSize[], zoom: number): void {
    const set: PageSet = {
      doc,
      pages,
      sizes,
      zoom,
      canvases: sizes.map((size, index) => pageCanvas(size, zoom, index + 1)),
      drawn: new Set(),
    };
    const abandoned = this.staged;
    this.staged = set;
    if (abandoned) this.drop(abandoned, set.doc);
    if (this.drawing && this.drawing.set !== this.shown) this.drawing.task.cancel();
    this.schedule();
  }

  /** Frees a set's pixels, and its document unless `keep` or the shown set still uses it. */
  private drop(set: PageSet, keep: PDFDocumentProxy | null): void {
    for (const index of set.drawn) releaseCanvas(set.canvases[index]);
    set.drawn.clear();
    const inUse = set.doc === keep || (set !== this.shown && set.doc === this.shown?.doc);
    if (!inUse) void set.doc.destroy();
  }

  private swap(): void {
    const next = this.staged;
    if (!next) return;
    const before = this.shown;
    if (before) {
      this.scrollTop = scrollTopAfterSwap(this.scrollTop, this.layoutOf(before), this.layoutOf(next), before.zoom === next.zoom);
    }
    this.container.replaceChildren(...next.canvases);
    this.shown = next;
    this.staged = null;
    if (before) this.drop(before, next.doc);
    if (this.scroller) this.scroller.scrollTop = this.scrollTop;
  }

  /** The scrolling area's size; its scroll position is followed by `onScroll` alone, so a new,
   * still unscrolled area does not overwrite the position to restore. */
  private measure(): void {
    if (!this.scroller) return;
    this.viewSize = { width: this.scroller.clientWidth, height: this.scroller.clientHeight };
  }

  private layoutOf(set: PageSet): PageLayout {
    return layoutPages(set.sizes, set.zoom, this.viewSize.width - 2 * CONTAINER_INSET);
  }

  private viewOf(set: PageSet): Viewport {
    const scrollTop =
      set === this.staged && this.shown
        ? scrollTopAfterSwap(this.scrollTop, this.layoutOf(this.shown), this.layoutOf(set), this.shown.zoom === set.zoom)
        : this.scrollTop;
    return { scrollTop, height: this.viewSize.height };
  }

  /**
   * The next page to draw. A staged set needs only its visible pages before it replaces the shown
   * one; the shown set gets the pages within a screen of the visible part and gives back the
   * pixels of pages more than two screens away.
   */
  private nextPage(): { set: PageSet; index: number } | null {
    const screen = this.viewSize.height;
    const staged = this.staged;
    if (staged) {
      const visible = pageWindow(this.layoutOf(staged), this.viewOf(staged), 0);
      const missing = visible.find((index) => !staged.drawn.has(index));
      if (missing !== undefined) return { set: staged, index: missing };
      this.swap();
    }
    const shown = this.shown;
    if (!shown) return null;
    const layout = this.layoutOf(shown);
    const view = this.viewOf(shown);
    const keep = new Set(pageWindow(layout, view, 2 * screen));
    for (const index of shown.drawn) {
      if (keep.has(index)) continue;
      releaseCanvas(shown.canvases[index]);
      shown.drawn.delete(index);
      shown.pages[index].cleanup();
    }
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
      for (let next = this.nextPage(); next && !this.destroyed; next = this.nextPage()) {
        await this.draw(next.set, next.index);
      }
    } finally {
      this.pumping = false;
    }
  }

  private async draw(set: PageSet, index: number): Promise<void> {
    const canvas = set.canvases[index];
    const context = canvas.getContext("2d");
    const size = canvasSize(set.sizes[index], set.zoom);
    if (!context) {
      set.drawn.add(index);
      return;
    }
    canvas.width = size.width;
    canvas.height = size.height;
    const viewport = set.pages[index].getViewport({ scale: set.zoom * RENDER_SCALE });
    const task = set.pages[index].render({ canvas, canvasContext: context, viewport });
    this.drawing = { set, index, task };
    try {
      await task.promise;
      set.drawn.add(index);
    } catch (error) {
      releaseCanvas(canvas);
      if (!isCancelled(error)) {
        console.error("Failed to render PDF page:", error);
        set.drawn.add(index);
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
  Object.assign(canvas.style, {
    width: `${zoom * size.width}px`,
    height: "auto",
    // A canvas without pixels has no shape of its own: the page's keeps its place.
    aspectRatio: `${size.width} / ${size.height}`,
    maxWidth: "100%",
    display: "block",
    margin: "0 auto 12px auto",
    borderRadius: "4px",
    boxShadow: PAGE_SHADOW,
  });
  canvas.dataset.page = String(page);
  return canvas;
}

function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

function isCancelled(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { name?: unknown }).name === "RenderingCancelledException";
}
