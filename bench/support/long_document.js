// A long document for the PDF benches: a 300-page article whose every tenth
// page holds a figure of its own. The figures are noise, which no compression
// shrinks, so the PDF reaches about 10 MB the way a thesis full of photographs
// does, and each figure is decoded when its page is drawn.
import { deflateSync } from 'node:zlib';

export const PAGES = 300;
const FIGURE_EVERY = 10;
const FIGURE_SIDE = 330;

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

/** An RGB PNG of `side` × `side` pixels of noise from a seeded generator (the same bytes every run). */
export function noisePng(side, seed) {
  let state = seed >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return state >>> 0;
  };
  const rows = Buffer.alloc(side * (1 + side * 3));
  for (let y = 0; y < side; y += 1) {
    const start = y * (1 + side * 3);
    rows[start] = 0; // no filter
    for (let i = 1; i <= side * 3; i += 1) rows[start + i] = next() & 0xff;
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 1 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function paragraph(page, index) {
  const words = [];
  for (let i = 0; i < 70; i += 1) words.push(`word${(page * 31 + index * 7 + i) % 97}`);
  return `${words.join(' ')} with $\\sum_{k=1}^{${page}} k^2 = \\frac{n(n+1)(2n+1)}{6}$.`;
}

/** The project's files: `main.tex` and the figures it includes, path → content. */
export function longDocumentFiles() {
  const files = {};
  const body = [];
  for (let page = 1; page <= PAGES; page += 1) {
    body.push(`\\section*{Page ${page}}`);
    if (page % FIGURE_EVERY === 1) {
      const name = `figures/figure${page}.png`;
      files[name] = noisePng(FIGURE_SIDE, page);
      body.push(`\\begin{center}\\includegraphics[width=0.7\\textwidth]{${name}}\\end{center}`);
      body.push(paragraph(page, 0));
    } else {
      for (let index = 0; index < 4; index += 1) body.push(paragraph(page, index), '');
    }
    body.push('\\newpage');
  }
  files['main.tex'] = [
    '\\documentclass{article}',
    '\\usepackage{graphicx}',
    '\\begin{document}',
    ...body,
    '\\end{document}',
    '',
  ].join('\n');
  return files;
}
