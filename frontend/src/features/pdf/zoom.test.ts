import { describe, expect, it } from "vitest";
import { DEFAULT_ZOOM, MAX_ZOOM, MIN_ZOOM, pageCountLabel, zoomIn, zoomLabel, zoomOut } from "./zoom";

describe("zoom steps", () => {
  it.each([
    ["out at the floor stays", zoomOut, MIN_ZOOM, MIN_ZOOM],
    ["in at the ceiling stays", zoomIn, MAX_ZOOM, MAX_ZOOM],
    ["out from 1", zoomOut, 1, 0.75],
    ["in from 1", zoomIn, 1, 1.25],
    ["in from 2.75 reaches the ceiling", zoomIn, 2.75, 3],
    ["out from 0.5 reaches the floor", zoomOut, 0.5, 0.25],
  ])("%s", (_name, step, from, to) => {
    expect(step(from)).toBe(to);
  });

  it("reaches 3 from 0.25 in eleven steps in, exactly", () => {
    let zoom = MIN_ZOOM;
    const labels: string[] = [];
    for (let i = 0; i < 11; i++) {
      zoom = zoomIn(zoom);
      labels.push(zoomLabel(zoom));
    }
    expect(zoom).toBe(3);
    expect(labels).toEqual(["50%", "75%", "100%", "125%", "150%", "175%", "200%", "225%", "250%", "275%", "300%"]);
  });
});

describe("labels", () => {
  it.each([
    [MIN_ZOOM, "25%"],
    [DEFAULT_ZOOM, "100%"],
    [MAX_ZOOM, "300%"],
    [1 / 3, "33%"],
  ])("zoom %s reads %s", (zoom, label) => {
    expect(zoomLabel(zoom)).toBe(label);
  });

  it.each([
    [0, "0 pages"],
    [1, "1 page"],
    [2, "2 pages"],
    [300, "300 pages"],
  ])("%i pages reads %s", (count, label) => {
    expect(pageCountLabel(count)).toBe(label);
  });
});
