import { describe, expect, it } from "vitest";
import { clickToPagePoint, pageNumberOf } from "./pagePoint";

const letter = { width: 612, height: 792 };

describe("clickToPagePoint", () => {
  it.each([
    ["centre at zoom 1", { left: 0, top: 0, width: 612, height: 792 }, 306, 396, { x: 306, y: 396 }],
    ["centre at zoom 3", { left: 40, top: -900, width: 1836, height: 2376 }, 40 + 918, -900 + 1188, { x: 306, y: 396 }],
    ["centre shrunk to a narrow pane", { left: 10, top: 20, width: 300, height: 300 * (792 / 612) }, 160, 20 + 150 * (792 / 612), { x: 306, y: 396 }],
    ["top-left corner", { left: 16, top: 16, width: 918, height: 1188 }, 16, 16, { x: 0, y: 0 }],
    ["bottom-right corner", { left: 16, top: 16, width: 918, height: 1188 }, 934, 1204, { x: 612, y: 792 }],
    ["a quarter in at zoom 0.25", { left: 0, top: 100, width: 153, height: 198 }, 38.25, 149.5, { x: 153, y: 198 }],
  ])("%s", (_name, rect, clickX, clickY, expected) => {
    const point = clickToPagePoint(rect, clickX, clickY, letter);
    expect(point.x).toBeCloseTo(expected.x, 9);
    expect(point.y).toBeCloseTo(expected.y, 9);
  });
});

describe("pageNumberOf", () => {
  it.each<[string | undefined, number]>([
    ["1", 1],
    ["12", 12],
    ["012", 12],
    [undefined, 0],
    ["", 0],
    ["x", 0],
    ["0", 0],
    ["-3", 0],
  ])("%s reads %i", (text, page) => {
    expect(pageNumberOf(text)).toBe(page);
  });
});
