import { describe, expect, it } from "vitest";
import { DARK_INK, inkForBackground, LIGHT_INK } from "./mathPreviewColour";
import { svgDataUrl } from "./svgDataUrl";

describe("inkForBackground", () => {
  it.each([
    ["rgb(10, 10, 12)", LIGHT_INK],
    ["rgba(20,30,40, 0.5)", LIGHT_INK],
    ["rgb(127, 127, 127)", LIGHT_INK],
    ["rgb(128, 128, 128)", DARK_INK],
    ["rgb(255, 255, 255)", DARK_INK],
    ["transparent", DARK_INK],
    ["#000000", DARK_INK],
    ["", DARK_INK],
    [null, DARK_INK],
  ])("%j → %s", (background, ink) => {
    expect(inkForBackground(background)).toBe(ink);
  });
});

describe("svgDataUrl", () => {
  it.each(["<svg/>", "<svg><text>Übung ∫ 😀</text></svg>"])("Base64 of the UTF-8 bytes of %s", (svg) => {
    const url = svgDataUrl(svg);
    expect(url.startsWith("data:image/svg+xml;base64,")).toBe(true);
    const bytes = Buffer.from(url.slice("data:image/svg+xml;base64,".length), "base64");
    expect(bytes.toString("utf8")).toBe(svg);
  });

  it("encodes an image larger than one argument list", () => {
    const svg = `<svg>${"é".repeat(200_000)}</svg>`;
    expect(Buffer.from(svgDataUrl(svg).split(",")[1], "base64").toString("utf8")).toBe(svg);
  });
});
