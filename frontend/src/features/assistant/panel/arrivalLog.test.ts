import { describe, expect, it } from "vitest";
import { ARRIVAL_FADE_MS, ArrivalLog } from "./arrivalLog";

const F = ARRIVAL_FADE_MS;

describe("ArrivalLog", () => {
  it.each<[string, [length: number, now: number][], [from: number, to: number], [number, number, number | undefined][]]>([
    ["nothing recorded: all settled", [], [0, 10], [[0, 10, undefined]]],
    ["one drawing: all of it new", [[10, 1000]], [0, 10], [[0, 10, 1000]]],
    [
      "each drawing's text is a run of its own",
      [
        [10, 1000],
        [25, 1030],
        [40, 1060],
      ],
      [0, 40],
      [
        [0, 10, 1000],
        [10, 25, 1030],
        [25, 40, 1060],
      ],
    ],
    [
      "text older than the fade has settled",
      [
        [10, 1000],
        [25, 1000 + F],
        [40, 1000 + F + 30],
      ],
      [0, 40],
      [
        [0, 10, undefined],
        [10, 25, 1000 + F],
        [25, 40, 1000 + F + 30],
      ],
    ],
    [
      "a length seen before is no new arrival",
      [
        [10, 1000],
        [10, 1030],
        [8, 1060],
      ],
      [0, 10],
      [[0, 10, 1000]],
    ],
    [
      "a stretch inside one run",
      [
        [10, 1000],
        [25, 1030],
      ],
      [12, 20],
      [[12, 20, 1030]],
    ],
    [
      "a stretch across the settled end",
      [
        [10, 1000],
        [25, 1000 + F],
      ],
      [5, 15],
      [
        [5, 10, undefined],
        [10, 15, 1000 + F],
      ],
    ],
    [
      "text past the longest length (closing marks the renderer adds) goes with the newest run",
      [
        [10, 1000],
        [25, 1030],
      ],
      [20, 28],
      [[20, 28, 1030]],
    ],
    ["past the longest length with everything settled: settled", [[10, 1000], [10, 1000 + F]], [8, 12], [[8, 12, undefined]]],
  ])("%s", (_case, drawings, [from, to], expected) => {
    const log = new ArrivalLog();
    for (const [length, now] of drawings) log.record(length, now);
    expect(log.runs(from, to).map(({ from, to, at }) => [from, to, at])).toEqual(expected);
  });
});
