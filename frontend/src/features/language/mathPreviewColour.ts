// The colour a typeset formula is drawn in: light on a dark page, dark on a light one.
const RGB = /rgba?\((\d+),\s*(\d+),\s*(\d+)/;

export const LIGHT_INK = "#e0e0e0";
export const DARK_INK = "#1a1a1a";

/** `background`: a computed CSS colour such as "rgb(10, 10, 12)"; anything else gives dark ink. */
export function inkForBackground(background: string | null | undefined): string {
  const match = background ? RGB.exec(background) : null;
  if (!match) return DARK_INK;
  const mean = (Number(match[1]) + Number(match[2]) + Number(match[3])) / 3;
  return mean < 128 ? LIGHT_INK : DARK_INK;
}

export function mathPreviewColour(): string {
  if (typeof document === "undefined" || !document.body) return DARK_INK;
  return inkForBackground(getComputedStyle(document.body).backgroundColor);
}
