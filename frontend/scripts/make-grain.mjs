// Writes src/styles/grain.png, the tile of the grain laid over the sign-in and welcome screens:
// fractal noise (base frequency 0.8, three octaves, seed 0, stitched into a seamless 160 px
// tile, each of red, green, blue and alpha a noise of its own, the colour channels computed in
// linear light and written in sRGB), at 0.035 opacity. It is the noise an SVG turbulence filter
// with those settings draws, made once here because the web view drew the filter anew for
// every frame the screens painted, which without a GPU made their first frames slow.
//
//   node scripts/make-grain.mjs
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const SIZE = 160;
const BASE_FREQUENCY = 0.8;
const OCTAVES = 3;
const OPACITY = 0.035;

// The turbulence of the SVG filter effects: a Perlin lattice set up from a seeded random
// sequence, four gradient tables (one per channel).
const B = 0x100;
const PERLIN_N = 0x1000;
const RAND_M = 2147483647;
const RAND_A = 16807;
const RAND_Q = 127773;
const RAND_R = 2836;

function lattice(seed) {
  let state = seed <= 0 ? -(seed % (RAND_M - 1)) + 1 : Math.min(seed, RAND_M - 1);
  const random = () => {
    let result = RAND_A * (state % RAND_Q) - RAND_R * Math.trunc(state / RAND_Q);
    if (result <= 0) result += RAND_M;
    state = result;
    return result;
  };
  const selector = new Int32Array(B + B + 2);
  const gradient = Array.from({ length: 4 }, () => Array.from({ length: B + B + 2 }, () => [0, 0]));
  for (let k = 0; k < 4; k += 1) {
    for (let i = 0; i < B; i += 1) {
      selector[i] = i;
      for (let j = 0; j < 2; j += 1) gradient[k][i][j] = ((random() % (B + B)) - B) / B;
      const length = Math.hypot(gradient[k][i][0], gradient[k][i][1]);
      gradient[k][i][0] /= length;
      gradient[k][i][1] /= length;
    }
  }
  for (let i = B - 1; i > 0; i -= 1) {
    const k = selector[i];
    const j = random() % B;
    selector[i] = selector[j];
    selector[j] = k;
  }
  for (let i = 0; i < B + 2; i += 1) {
    selector[B + i] = selector[i];
    for (let k = 0; k < 4; k += 1) gradient[k][B + i] = [...gradient[k][i]];
  }
  return { selector, gradient };
}

const sCurve = (t) => t * t * (3 - 2 * t);
const lerp = (t, a, b) => a + t * (b - a);

function noise2({ selector, gradient }, channel, x, y, stitch) {
  let t = x + PERLIN_N;
  let bx0 = Math.trunc(t) & 0xff;
  let bx1 = (bx0 + 1) & 0xff;
  const rx0 = t - Math.trunc(t);
  const rx1 = rx0 - 1;
  t = y + PERLIN_N;
  let by0 = Math.trunc(t) & 0xff;
  let by1 = (by0 + 1) & 0xff;
  const ry0 = t - Math.trunc(t);
  const ry1 = ry0 - 1;
  if (bx0 >= stitch.wrapX) bx0 -= stitch.width;
  if (bx1 >= stitch.wrapX) bx1 -= stitch.width;
  if (by0 >= stitch.wrapY) by0 -= stitch.height;
  if (by1 >= stitch.wrapY) by1 -= stitch.height;
  bx0 &= 0xff;
  bx1 &= 0xff;
  by0 &= 0xff;
  by1 &= 0xff;
  const i = selector[bx0];
  const j = selector[bx1];
  const g = gradient[channel];
  const sx = sCurve(rx0);
  const sy = sCurve(ry0);
  const a = lerp(sx, rx0 * g[selector[i + by0]][0] + ry0 * g[selector[i + by0]][1], rx1 * g[selector[j + by0]][0] + ry0 * g[selector[j + by0]][1]);
  const b = lerp(sx, rx0 * g[selector[i + by1]][0] + ry1 * g[selector[i + by1]][1], rx1 * g[selector[j + by1]][0] + ry1 * g[selector[j + by1]][1]);
  return lerp(sy, a, b);
}

function fractalNoise(table, channel, x, y) {
  // Stitching rounds the frequency to a whole number of cycles over the tile.
  const cycles = SIZE * BASE_FREQUENCY;
  const low = Math.floor(cycles) / SIZE;
  const high = Math.ceil(cycles) / SIZE;
  const frequency = low === 0 || BASE_FREQUENCY / low >= high / BASE_FREQUENCY ? high : low;
  const stitch = { width: Math.round(SIZE * frequency), height: Math.round(SIZE * frequency) };
  stitch.wrapX = PERLIN_N + stitch.width;
  stitch.wrapY = PERLIN_N + stitch.height;
  let sum = 0;
  let vx = x * frequency;
  let vy = y * frequency;
  let ratio = 1;
  for (let octave = 0; octave < OCTAVES; octave += 1) {
    sum += noise2(table, channel, vx, vy, stitch) / ratio;
    vx *= 2;
    vy *= 2;
    ratio *= 2;
    stitch.width *= 2;
    stitch.wrapX = 2 * stitch.wrapX - PERLIN_N;
    stitch.height *= 2;
    stitch.wrapY = 2 * stitch.wrapY - PERLIN_N;
  }
  return Math.min(1, Math.max(0, (sum + 1) / 2));
}

const toSrgb = (linear) => (linear <= 0.0031308 ? 12.92 * linear : 1.055 * linear ** (1 / 2.4) - 0.055);

const table = lattice(0);
const rows = [];
for (let y = 0; y < SIZE; y += 1) {
  const row = Buffer.alloc(1 + SIZE * 4); // filter byte 0: none
  for (let x = 0; x < SIZE; x += 1) {
    for (let channel = 0; channel < 3; channel += 1) {
      row[1 + x * 4 + channel] = Math.round(255 * toSrgb(fractalNoise(table, channel, x, y)));
    }
    row[1 + x * 4 + 3] = Math.round(255 * OPACITY * fractalNoise(table, 3, x, y));
  }
  rows.push(row);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
const header = Buffer.alloc(13);
header.writeUInt32BE(SIZE, 0);
header.writeUInt32BE(SIZE, 4);
header[8] = 8; // bits per channel
header[9] = 6; // RGBA
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk("IHDR", header),
  chunk("IDAT", deflateSync(Buffer.concat(rows), { level: 9 })),
  chunk("IEND", Buffer.alloc(0)),
]);
writeFileSync(new URL("../src/styles/grain.png", import.meta.url), png);
console.log(`grain.png: ${png.length} bytes`);
