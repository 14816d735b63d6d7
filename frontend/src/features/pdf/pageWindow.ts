// Which pages hold drawn canvases. Drawing every page of a long document at a high zoom would need
// gigabytes, so only the pages near the visible part of the pane get pixels, nearest first, up to
// a cap; the rest keep their place in the layout with an empty canvas.
import type { PageSize } from "./pagePoint";

/** Pages are drawn at this many times their display size and shown scaled down. */
export const RENDER_SCALE = 1.5;
/** The page container's inset and the gap under each page, in CSS pixels. */
export const CONTAINER_INSET = 16;
export const PAGE_GAP = 12;
/**
 * At most this many canvas pixels are held at once (4 bytes each), the pages in view always
 * taken: at zoom 3 a letter page's canvas has nearly ten million, so the pages next to the two in
 * view wait until they come into view, while at zoom 1 every page within reach is ready.
 */
export const PIXEL_CAP = 20_000_000;

export interface PageLayout {
  /** Each page's top and height in the scrolling area, in CSS pixels. */
  tops: number[];
  heights: number[];
  /** Each page's canvas pixels when drawn. */
  pixels: number[];
  /** The height of the whole page container. */
  total: number;
}

/**
 * The zoom a page is drawn at. A page wider than the pane is shown shrunk to the pane's width, so
 * above zoom 1 it gets the pixels that width needs and no more (at zoom 3 in a narrow pane, nine
 * times fewer); up to zoom 1 it is drawn at its zoom, as sharp as ever.
 */
export function drawZoom(page: PageSize, zoom: number, availableWidth: number): number {
  if (zoom <= 1) return zoom;
  return Math.min(zoom, Math.max(1, availableWidth / page.width));
}

/**
 * The most pixels, and the longest side, a page's canvas gets. The web view leaves a canvas past
 * its own limits (268 million pixels) blank, so a page that would need more (a poster of several
 * metres at zoom 1) is drawn at a lower resolution instead, shown at its size all the same. The
 * bound is well inside that limit: one such page still holds 128 MB of pixels.
 */
export const MAX_CANVAS_PIXELS = 2 ** 25;
export const MAX_CANVAS_SIDE = 16_384;

/** The scale a page is drawn at: zoom × 1.5, lowered as far as its canvas must be to fit the limits. */
export function renderScale(page: PageSize, zoom: number): number {
  const scale = zoom * RENDER_SCALE;
  const pixels = page.width * page.height * scale * scale;
  const side = Math.max(page.width, page.height) * scale;
  return scale * Math.min(1, Math.sqrt(MAX_CANVAS_PIXELS / pixels), MAX_CANVAS_SIDE / side);
}

/**
 * A page's canvas size in pixels at a zoom: its viewport at `renderScale`, in whole pixels.
 */
export function canvasSize(page: PageSize, zoom: number): { width: number; height: number } {
  const scale = renderScale(page, zoom);
  return { width: Math.floor(page.width * scale), height: Math.floor(page.height * scale) };
}

/**
 * Where each page sits: shown zoom × its width in points, shrunk to `availableWidth` (the
 * container's inner width) when wider, with its own aspect ratio.
 */
export function layoutPages(pages: PageSize[], zoom: number, availableWidth: number): PageLayout {
  const tops: number[] = [];
  const heights: number[] = [];
  const pixels: number[] = [];
  let top = CONTAINER_INSET;
  for (const page of pages) {
    const width = Math.min(zoom * page.width, Math.max(0, availableWidth));
    const height = (width * page.height) / page.width;
    tops.push(top);
    heights.push(height);
    const canvas = canvasSize(page, drawZoom(page, zoom, availableWidth));
    pixels.push(canvas.width * canvas.height);
    top += height + PAGE_GAP;
  }
  return { tops, heights, pixels, total: top + CONTAINER_INSET };
}

export interface Viewport {
  scrollTop: number;
  height: number;
}

/**
 * The pages to hold drawn, most wanted first: those within `margin` pixels of the visible part,
 * by their distance from it. Pages are taken while their pixels fit under `cap`; pages that are
 * visible are always taken.
 */
export function pageWindow(layout: PageLayout, view: Viewport, margin: number, cap = PIXEL_CAP): number[] {
  const top = view.scrollTop;
  const bottom = view.scrollTop + view.height;
  const near: { index: number; distance: number }[] = [];
  layout.tops.forEach((pageTop, index) => {
    const pageBottom = pageTop + layout.heights[index];
    const distance = pageBottom < top ? top - pageBottom : pageTop > bottom ? pageTop - bottom : 0;
    if (distance <= margin) near.push({ index, distance });
  });
  near.sort((a, b) => a.distance - b.distance || a.index - b.index);
  const chosen: number[] = [];
  let held = 0;
  for (const { index, distance } of near) {
    if (distance > 0 && held + layout.pixels[index] > cap) break;
    held += layout.pixels[index];
    chosen.push(index);
  }
  return chosen;
}

/**
 * The page that fills most of the visible part (the upper one of two that fill it alike), or
 * undefined when no page is in view. A new document is shown once this page is drawn.
 */
export function mainPage(layout: PageLayout, view: Viewport): number | undefined {
  const top = view.scrollTop;
  const bottom = view.scrollTop + view.height;
  let best: number | undefined;
  let bestShown = 0;
  layout.tops.forEach((pageTop, index) => {
    const shown = Math.min(bottom, pageTop + layout.heights[index]) - Math.max(top, pageTop);
    if (shown > bestShown) {
      best = index;
      bestShown = shown;
    }
  });
  return best;
}

/**
 * The scroll position to keep when new pages replace the shown ones: the same one for a new
 * document at the same zoom (a recompile), the same share of the whole after a zoom change.
 */
export function scrollTopAfterSwap(scrollTop: number, before: PageLayout, after: PageLayout, sameZoom: boolean): number {
  if (sameZoom || before.total <= 0) return scrollTop;
  return (scrollTop / before.total) * after.total;
}
