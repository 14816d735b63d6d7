import { describe, expect, it } from "vitest";
import type { ForwardSearchResult } from "../../api/types";
import { highlightBox } from "./highlightBox";

const letter = { width: 612, height: 792 };
const result = (fields: Partial<ForwardSearchResult>): ForwardSearchResult => ({
  page: 1, x: 0, y: 0, h: 0, v: 0, width: 0, height: 0, ...fields,
});

describe("highlightBox", () => {
  it.each([
    [
      "h and v at zoom 1, placed at the canvas's offset",
      result({ x: 1, y: 1, h: 72, v: 144, width: 306, height: 20 }),
      { width: 612, height: 792 },
      { left: 16, top: 16 },
      { left: 88, top: 140, width: 306, height: 20 },
    ],
    [
      "h 0 uses x, v 0 uses y",
      result({ x: 100, y: 200, width: 400, height: 30 }),
      { width: 612, height: 792 },
      { left: 0, top: 0 },
      { left: 100, top: 170, width: 400, height: 30 },
    ],
    [
      "a width of 0 gives 200 px and a height of 0 gives 16 px",
      result({ h: 306, v: 396 }),
      { width: 612, height: 792 },
      { left: 0, top: 0 },
      { left: 306, top: 380, width: 200, height: 16 },
    ],
    [
      "scaled with the displayed size (zoom 2)",
      result({ h: 306, v: 396, width: 200, height: 12 }),
      { width: 1224, height: 1584 },
      { left: 16, top: 1000 },
      { left: 16 + 612, top: 1000 + 792 - 24, width: 400, height: 24 },
    ],
    [
      "the minimums hold when the page is shown small",
      result({ h: 612, v: 792, width: 612, height: 10 }),
      { width: 153, height: 198 },
      { left: 16, top: 16 },
      { left: 16 + 153, top: 16 + 198 - 16, width: 200, height: 16 },
    ],
  ])("%s", (_name, forward, displayed, offset, expected) => {
    const box = highlightBox(forward, letter, displayed, offset);
    for (const key of ["left", "top", "width", "height"] as const) expect(box[key]).toBeCloseTo(expected[key], 9);
  });
});
