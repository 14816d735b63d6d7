import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterNextPaint } from "./afterNextPaint";

describe("after the next paint", () => {
  let frames: FrameRequestCallback[];
  beforeEach(() => {
    vi.useFakeTimers();
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  // Steps: wait some milliseconds, or let the browser run its frame's callbacks; after each
  // step, how many times the work has run.
  type Step = ["wait", number] | ["frame"];
  it.each<[string, Step[], number[]]>([
    ["in the task after the frame's callbacks, not inside them, once",
      [["wait", 16], ["frame"], ["wait", 0], ["wait", 500]], [0, 0, 1, 1]],
    ["without frames (a hidden window), at the latest time", [["wait", 99], ["wait", 1], ["wait", 500]], [0, 1, 1]],
    ["at the latest time when the frame comes later still, and not again after it",
      [["wait", 100], ["frame"], ["wait", 500]], [1, 1, 1]],
  ])("runs %s", (_name, steps, expected) => {
    let runs = 0;
    afterNextPaint(() => (runs += 1), 100);
    const seen: number[] = [];
    for (const step of steps) {
      if (step[0] === "frame") for (const frame of frames.splice(0)) frame(performance.now());
      else vi.advanceTimersByTime(step[1]);
      seen.push(runs);
    }
    expect(seen).toEqual(expected);
  });
});
