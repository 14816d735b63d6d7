import { describe, expect, it } from "vitest";
import {
  MAX_CANVAS_PIXELS,
  MAX_CANVAS_SIDE,
  canvasSize,
  drawZoom,
  layoutPages,
  mainPage,
  pageWindow,
  scrollTopAfterSwap,
} from "./pageWindow";

const letter = { width: 612, height: 792 };
const pages = (count: number) => Array.from({ length: count }, () => letter);

describe("layoutPages", () => {
  it.each([
    ["zoom 1 in a wide pane", 1, 2000, { top1: 16 + 792 + 12, height: 792 }],
    ["zoom 2 in a wide pane", 2, 2000, { top1: 16 + 1584 + 12, height: 1584 }],
    ["zoom 3 shrunk to a 612 px pane", 3, 612, { top1: 16 + 792 + 12, height: 792 }],
    ["zoom 0.25", 0.25, 2000, { top1: 16 + 198 + 12, height: 198 }],
  ])("%s", (_name, zoom, width, expected) => {
    const layout = layoutPages(pages(3), zoom, width);
    expect(layout.tops[0]).toBe(16);
    expect(layout.tops[1]).toBeCloseTo(expected.top1, 9);
    expect(layout.heights[2]).toBeCloseTo(expected.height, 9);
    expect(layout.total).toBeCloseTo(16 + 3 * (expected.height + 12) + 16, 9);
  });

  it("keeps each page's own aspect ratio", () => {
    const layout = layoutPages([letter, { width: 792, height: 612 }], 1, 700);
    expect(layout.heights).toEqual([792, (700 * 612) / 792]);
  });

  it.each([
    [1, { width: 918, height: 1188 }],
    [3, { width: 2754, height: 3564 }],
    [0.25, { width: 229, height: 297 }],
  ])("the canvas of a letter page at zoom %s is %o pixels", (zoom, size) => {
    expect(canvasSize(letter, zoom)).toEqual(size);
    expect(layoutPages([letter], zoom, 10_000).pixels[0]).toBe(size.width * size.height);
  });
});

// The web view leaves a canvas of more than 268,435,456 pixels, or a side longer than 32,767
// (its drawing surfaces' limit), blank: a larger page is drawn at a lower resolution, with its
// own shape.
const WEB_VIEW_CANVAS_PIXELS = 268_435_456;
const WEB_VIEW_CANVAS_SIDE = 32_767;

describe("the canvas of a very large page", () => {
  it.each([
    ["a 16,000 pt square page at zoom 1", { width: 16000, height: 16000 }, 1],
    ["an A0 poster at zoom 3", { width: 2384, height: 3370 }, 3],
    ["a 400 by 16,000 pt strip at zoom 3", { width: 400, height: 16000 }, 3],
  ])("%s fits the web view's limits", (_name, page, zoom) => {
    const size = canvasSize(page, zoom);
    expect(size.width * size.height).toBeLessThanOrEqual(WEB_VIEW_CANVAS_PIXELS);
    expect(Math.max(size.width, size.height)).toBeLessThanOrEqual(WEB_VIEW_CANVAS_SIDE);
    expect(size.width / size.height).toBeCloseTo(page.width / page.height, 2);
    // As sharp as our own limits allow, not needlessly smaller.
    expect(size.width * size.height > MAX_CANVAS_PIXELS * 0.99 || Math.max(size.width, size.height) === MAX_CANVAS_SIDE).toBe(true);
  });
});

describe("drawZoom", () => {
  it.each([
    ["zoom 3 in a pane narrower than the page: zoom 1's pixels", 3, 450, 1],
    ["zoom 3 in a pane as wide as the page at zoom 2", 3, 1224, 2],
    ["zoom 3 in a pane wide enough for it", 3, 2000, 3],
    ["zoom 2 in a pane between zoom 1 and 2", 2, 918, 1.5],
    ["zoom 1 in a narrow pane stays at 1", 1, 300, 1],
    ["zoom 0.5 stays at 0.5", 0.5, 2000, 0.5],
    ["zoom 2 in a pane not measured yet", 2, -32, 1],
  ])("%s", (_name, zoom, width, expected) => {
    expect(drawZoom(letter, zoom, width)).toBeCloseTo(expected, 9);
  });

  it("lays out the canvas pixels at the drawn zoom", () => {
    const narrow = layoutPages([letter], 3, 450);
    expect(narrow.heights[0]).toBeCloseTo((450 * 792) / 612, 9);
    expect(narrow.pixels[0]).toBe(918 * 1188);
  });
});

describe("pageWindow", () => {
  // 100 letter pages at zoom 1: each 792 high, every 804 px.
  const layout = layoutPages(pages(100), 1, 2000);
  const perPage = 918 * 1188;

  it.each([
    ["the first screen, no margin", { scrollTop: 0, height: 900 }, 0, Infinity, [0, 1]],
    ["the first screen, one screen of margin", { scrollTop: 0, height: 900 }, 900, Infinity, [0, 1, 2]],
    ["the middle, nearest first", { scrollTop: layout.tops[50], height: 900 }, 900, Infinity, [50, 51, 49, 52, 48]],
    ["a page just in view at the top counts as visible", { scrollTop: 16 + 791, height: 10 }, 0, Infinity, [0]],
    ["the end", { scrollTop: layout.total - 900, height: 900 }, 900, Infinity, [98, 99, 97]],
    ["the cap stops the far pages", { scrollTop: layout.tops[50], height: 900 }, 10_000, perPage * 3, [50, 51, 49]],
    ["visible pages pass the cap", { scrollTop: layout.tops[50], height: 900 }, 900, perPage, [50, 51]],
    ["a cap of nothing still draws what is seen", { scrollTop: 0, height: 100 }, 900, 0, [0]],
  ])("%s", (_name, view, margin, cap, expected) => {
    expect(pageWindow(layout, view, margin, cap)).toEqual(expected);
  });

  it("holds far fewer pixels than the whole document at zoom 3", () => {
    const big = layoutPages(pages(300), 3, 4000);
    const chosen = pageWindow(big, { scrollTop: big.tops[150], height: 1000 }, 2000);
    const held = chosen.reduce((sum, index) => sum + big.pixels[index], 0);
    expect(chosen.length).toBeGreaterThan(0);
    expect(held).toBeLessThanOrEqual(40_000_000);
  });

  it("is empty for an empty document", () => {
    expect(pageWindow(layoutPages([], 1, 800), { scrollTop: 0, height: 900 }, 900)).toEqual([]);
  });
});

describe("mainPage", () => {
  // Letter pages at zoom 1: page n spans [16 + 804n, 808 + 804n), a 12 px gap after each.
  const layout = layoutPages(pages(5), 1, 2000);
  const landscape = layoutPages([letter, { width: 792, height: 612 }, letter], 1, 2000);
  it.each([
    ["the top of the document", layout, { scrollTop: 0, height: 900 }, 0],
    ["a sliver of the page above does not count", layout, { scrollTop: 16 + 804 + 700, height: 900 }, 2],
    ["the lower page when it fills more", layout, { scrollTop: 16 + 400, height: 804 }, 1],
    ["the upper page of two that fill the view alike", layout, { scrollTop: 16 + 396, height: 804 }, 0],
    ["a view inside one page", layout, { scrollTop: 16 + 804 * 3 + 100, height: 300 }, 3],
    ["a view in the gap between two pages", layout, { scrollTop: 16 + 792 + 2, height: 8 }, undefined],
    ["below the last page", layout, { scrollTop: layout.total, height: 900 }, undefined],
    ["pages of their own sizes", landscape, { scrollTop: 16 + 804 + 300, height: 792 }, 2],
    ["an empty document", layoutPages([], 1, 800), { scrollTop: 0, height: 900 }, undefined],
  ])("%s", (_name, pageLayout, view, expected) => {
    expect(mainPage(pageLayout, view)).toBe(expected);
  });
});

describe("scrollTopAfterSwap", () => {
  const one = layoutPages(pages(10), 1, 2000);
  const two = layoutPages(pages(10), 2, 2000);
  it.each([
    ["a recompile keeps the position", 1200, one, one, true, 1200],
    ["a recompile with more pages keeps it", 1200, one, layoutPages(pages(12), 1, 2000), true, 1200],
    ["a zoom change keeps the share", 1200, one, two, false, (1200 / one.total) * two.total],
    ["from the top stays at the top", 0, one, two, false, 0],
  ])("%s", (_name, scrollTop, before, after, sameZoom, expected) => {
    expect(scrollTopAfterSwap(scrollTop, before, after, sameZoom)).toBeCloseTo(expected, 9);
  });
});
