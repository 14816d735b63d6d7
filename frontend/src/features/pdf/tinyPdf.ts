// A one-page PDF made here: a line of text in a standard font and a small picture. Drawing it once
// when the pane first shows runs the renderer's parser, its page evaluation and its painting
// before the first compile's PDF needs them, so that PDF does not pay for their first run.

const PAGE_SIDE = 200;
const PICTURE_SIDE = 8;

/** The PDF's bytes, with a cross-reference table that points at each object. */
export function tinyPdf(): Uint8Array {
  const picture = Array.from({ length: PICTURE_SIDE * PICTURE_SIDE * 3 }, (_, i) =>
    String.fromCharCode((i * 37) & 255),
  ).join("");
  const content = "BT /F1 24 Tf 20 150 Td (Lumeno) Tj ET q 64 0 0 64 20 20 cm /Im1 Do Q";
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${PAGE_SIDE} ${PAGE_SIDE}] ` +
      "/Resources << /Font << /F1 4 0 R >> /XObject << /Im1 6 0 R >> >> /Contents 5 0 R >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    stream("", content),
    stream(
      `/Type /XObject /Subtype /Image /Width ${PICTURE_SIDE} /Height ${PICTURE_SIDE} /ColorSpace /DeviceRGB /BitsPerComponent 8 `,
      picture,
    ),
  ];
  let text = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((body, index) => {
    offsets.push(text.length);
    text += `${index + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, "0")} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  // Every character is below 256: one byte each, so the offsets above are byte offsets.
  return Uint8Array.from(text, (char) => char.charCodeAt(0));
}

function stream(entries: string, data: string): string {
  return `<< ${entries}/Length ${data.length} >>\nstream\n${data}\nendstream`;
}
