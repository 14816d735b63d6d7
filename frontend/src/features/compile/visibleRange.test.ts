import { expect, it } from "vitest";
import { visibleRange } from "./visibleRange";

it.each([
  ["an empty list", [0, 200, 20, 0, 10], { first: 0, last: 0 }],
  ["the top of a long list", [0, 200, 20, 20000, 10], { first: 0, last: 20 }],
  ["the middle", [10000, 200, 20, 20000, 10], { first: 490, last: 520 }],
  ["the bottom", [399800, 200, 20, 20000, 10], { first: 19980, last: 20000 }],
  ["a list shorter than the viewport", [0, 500, 20, 3, 10], { first: 0, last: 3 }],
  ["a scroll position past the end", [999999, 200, 20, 5, 2], { first: 5, last: 5 }],
] as const)("%s", (_case, [top, height, row, count, overscan], expected) => {
  expect(visibleRange(top, height, row, count, overscan)).toEqual(expected);
});
