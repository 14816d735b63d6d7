// The box that flashes where a forward search landed.
import type { ForwardSearchResult } from "../../api/types";
import type { PageSize } from "./pagePoint";

export const HIGHLIGHT_SHOWN_MS = 1500;
export const HIGHLIGHT_FADE_MS = 500;
const MIN_BOX_WIDTH = 200;
const MIN_BOX_HEIGHT = 16;

export interface HighlightBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * The box in pixels over the page container, for a canvas shown `displayed` large at `offset`
 * within it. The result's `h`/`v` (falling back on `x`/`y` when 0) give the left edge and the
 * baseline; the box sits on the baseline and is never smaller than 200 × 16 pixels.
 */
export function highlightBox(
  result: ForwardSearchResult,
  page: PageSize,
  displayed: { width: number; height: number },
  offset: { left: number; top: number },
): HighlightBox {
  const left = ((result.h || result.x) / page.width) * displayed.width;
  const baseline = ((result.v || result.y) / page.height) * displayed.height;
  const width = Math.max((result.width / page.width) * displayed.width, MIN_BOX_WIDTH);
  const height = Math.max((result.height / page.height) * displayed.height, MIN_BOX_HEIGHT);
  return { left: offset.left + left, top: offset.top + baseline - height, width, height };
}
