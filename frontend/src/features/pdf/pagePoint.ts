// Where a click on a page lands in the page's own coordinates, for inverse search.
export interface PageSize {
  /** PDF points (1/72 inch) at scale 1. */
  width: number;
  height: number;
}

export interface DisplayedRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * The clicked spot in PDF points from the page's top-left corner. It scales by the canvas's
 * displayed size, so it holds at every zoom and when the canvas is shrunk to the pane's width.
 */
export function clickToPagePoint(
  rect: DisplayedRect,
  clickX: number,
  clickY: number,
  page: PageSize,
): { x: number; y: number } {
  return {
    x: ((clickX - rect.left) / rect.width) * page.width,
    y: ((clickY - rect.top) / rect.height) * page.height,
  };
}

/** A canvas's `data-page` as a 1-based page number; 0 when absent or not a number. */
export function pageNumberOf(dataPage: string | undefined): number {
  const page = Number.parseInt(dataPage ?? "", 10);
  return Number.isFinite(page) && page > 0 ? page : 0;
}
