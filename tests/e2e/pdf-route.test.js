// The app's scheme serves PDF files from disk to its own page: the same bytes
// as on disk, in one binary body, and the refusals with their texts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { startApp } from './support/app.js';

// Fetches `path` through the route from the page; answers the status, the
// content type, the body's length and SHA-256 (hex), or the body's text when
// it is not a PDF, and the milliseconds the fetch took.
const FETCH_SCRIPT = `
  const [path, done] = arguments;
  const started = performance.now();
  fetch('/__pdf?path=' + encodeURIComponent(path), { cache: 'no-store' })
    .then(async (response) => {
      const type = response.headers.get('content-type');
      const body = await response.arrayBuffer();
      const ms = performance.now() - started;
      if (type !== 'application/pdf') {
        done({ status: response.status, type, text: new TextDecoder().decode(body), ms });
        return;
      }
      const digest = await crypto.subtle.digest('SHA-256', body);
      const sha256 = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
      done({ status: response.status, type, length: body.byteLength, sha256, ms });
    })
    .catch((e) => done({ error: String(e) }));
`;

// Fetches a part of `path` through the route from the page, with the request
// headers given; answers the status, the headers a reader of parts uses and
// the body as text.
const PART_SCRIPT = `
  const [path, headers, done] = arguments;
  fetch('/__pdf?path=' + encodeURIComponent(path), { cache: 'no-store', headers })
    .then(async (response) => done({
      status: response.status,
      range: response.headers.get('content-range'),
      accepts: response.headers.get('accept-ranges'),
      version: response.headers.get('etag'),
      text: await response.text(),
    }))
    .catch((e) => done({ error: String(e) }));
`;

// read_pdf_file through the bridge, parsed as the page parses answers.
const READ_COMMAND_SCRIPT = `
  const [path, done] = arguments;
  const started = performance.now();
  window.webkit.messageHandlers.lumeno.postMessage({ cmd: 'read_pdf_file', args: { path } }).then(
    (answer) => {
      const bytes = new Uint8Array(JSON.parse(answer).ok);
      done({ length: bytes.length, ms: performance.now() - started });
    },
    (e) => done({ error: String(e) }),
  );
`;

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

describe('the PDF route of the app scheme', () => {
  let driver;
  let folder;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'lumeno-pdf-route-'));
    driver = await startApp();
    await driver.manage().setTimeouts({ script: 120000 });
  });
  after(async () => {
    await driver?.quit();
    rmSync(folder, { recursive: true, force: true });
  });

  it('serves the file byte for byte, whatever its name holds', async () => {
    const everyByte = Buffer.from(Array.from({ length: 256 }, (_, i) => i));
    const cases = [
      { name: 'main.pdf', bytes: Buffer.concat([Buffer.from('%PDF-1.5\n'), everyByte]) },
      { name: 'with space, plus+percent%, #hash and é.PDF', bytes: randomBytes(70000) },
      { name: 'empty.pdf', bytes: Buffer.alloc(0) },
    ];
    for (const c of cases) {
      const path = join(folder, c.name);
      writeFileSync(path, c.bytes);
      const answer = await driver.executeAsyncScript(FETCH_SCRIPT, path);
      assert.deepEqual(
        { status: answer.status, type: answer.type, length: answer.length, sha256: answer.sha256 },
        { status: 200, type: 'application/pdf', length: c.bytes.length, sha256: sha256(c.bytes) },
        `${c.name}: ${JSON.stringify(answer)}`,
      );
    }
  });

  it('refuses what is not a readable PDF file with the texts', async () => {
    mkdirSync(join(folder, 'folder.pdf'));
    writeFileSync(join(folder, 'notes.txt'), 'not for the page');
    const cases = [
      { path: join(folder, 'missing.pdf'), status: 404, text: `PDF not found: ${join(folder, 'missing.pdf')}` },
      { path: join(folder, 'folder.pdf'), status: 500, text: 'Failed to read PDF: Is a directory (os error 21)' },
      { path: join(folder, 'notes.txt'), status: 403, text: `Not a PDF file: ${join(folder, 'notes.txt')}` },
      { path: 'main.pdf', status: 400, text: 'Not an absolute path: main.pdf' },
      { path: '', status: 400, text: 'No PDF path in the request' },
    ];
    for (const c of cases) {
      const answer = await driver.executeAsyncScript(FETCH_SCRIPT, c.path);
      assert.deepEqual(
        { status: answer.status, type: answer.type, text: answer.text },
        { status: c.status, type: 'text/plain; charset=utf-8', text: c.text },
      );
    }
  });

  it('serves parts of one version of the file', async () => {
    const path = join(folder, 'parts.pdf');
    writeFileSync(path, '%PDF-1.5 0123456789');
    const whole = await driver.executeAsyncScript(PART_SCRIPT, path, {});
    assert.equal(whole.status, 200, JSON.stringify(whole));
    assert.equal(whole.accepts, 'bytes');
    assert.ok(whole.version, JSON.stringify(whole));
    const cases = [
      { headers: { Range: 'bytes=9-12' }, status: 206, range: 'bytes 9-12/19', text: '0123' },
      { headers: { Range: 'bytes=-3', 'If-Match': whole.version }, status: 206, range: 'bytes 16-18/19', text: '789' },
      { headers: { Range: 'bytes=19-' }, status: 416, range: 'bytes */19', text: '' },
    ];
    for (const c of cases) {
      const answer = await driver.executeAsyncScript(PART_SCRIPT, path, c.headers);
      assert.deepEqual(
        { status: answer.status, range: answer.range, text: answer.text },
        { status: c.status, range: c.range, text: c.text },
        JSON.stringify(c.headers),
      );
    }
    // The next compile writes the file anew: a reader holding parts of the old one is refused.
    await new Promise((resolve) => setTimeout(resolve, 20));
    writeFileSync(path, '%PDF-1.5 abcdefghij');
    const stale = await driver.executeAsyncScript(PART_SCRIPT, path, { Range: 'bytes=9-12', 'If-Match': whole.version });
    assert.deepEqual({ status: stale.status, text: stale.text }, { status: 412, text: `PDF changed: ${path}` });
  });

  it('brings a 10 MB file far faster than the command does', async (t) => {
    const bytes = randomBytes(10 * 1024 * 1024);
    const path = join(folder, 'large.pdf');
    writeFileSync(path, bytes);
    const fetched = await driver.executeAsyncScript(FETCH_SCRIPT, path);
    assert.equal(fetched.sha256, sha256(bytes));
    const read = await driver.executeAsyncScript(READ_COMMAND_SCRIPT, path);
    assert.equal(read.length, bytes.length, JSON.stringify(read));
    t.diagnostic(`10 MB: route ${Math.round(fetched.ms)} ms, read_pdf_file ${Math.round(read.ms)} ms`);
    assert.ok(fetched.ms < read.ms, `route ${fetched.ms} ms, command ${read.ms} ms`);
  });
});

// The PDF renderer's chunk as the page loads it, opened on a PDF fetched
// through the route: a real worker under the page's policy, and page 1 drawn.
const RENDER_SCRIPT = `
  const [chunk, path, done] = arguments;
  (async () => {
    const module = await import(chunk);
    const pdfjs = Object.values(module).find((value) => value && typeof value.getDocument === 'function');
    const response = await fetch('/__pdf?path=' + encodeURIComponent(path));
    const data = new Uint8Array(await response.arrayBuffer());
    const task = pdfjs.getDocument({ data, isEvalSupported: false });
    const doc = await task.promise;
    const page = await doc.getPage(1);
    const viewport = page.getViewport({ scale: 1 });
    const canvas = document.createElement('canvas');
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    await page.render({ canvas, canvasContext: canvas.getContext('2d'), viewport }).promise;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let inked = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 200) inked++;
    const realWorker = task._worker?.port instanceof Worker;
    const answer = { pages: doc.numPages, width: viewport.width, height: viewport.height, inked, realWorker };
    await doc.destroy();
    return answer;
  })().then(done, (e) => done({ error: String(e) }));
`;

describe('the PDF renderer in the page', () => {
  let driver;
  let folder;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'lumeno-pdf-render-'));
    driver = await startApp();
  });
  after(async () => {
    await driver?.quit();
    rmSync(folder, { recursive: true, force: true });
  });

  it('opens a compiled PDF from the route with its worker', async () => {
    writeFileSync(
      join(folder, 'main.tex'),
      '\\documentclass{article}\n\\usepackage[paperwidth=612bp,paperheight=792bp]{geometry}\n' +
        '\\begin{document}\n\\Huge One.\\newpage\nTwo.\n\\end{document}\n',
    );
    execFileSync('pdflatex', ['-interaction=nonstopmode', 'main.tex'], { cwd: folder, stdio: 'ignore' });
    const assets = join(dirname(fileURLToPath(import.meta.url)), '../../frontend/dist/assets');
    const chunk = readdirSync(assets).find((name) => /^pdfjsSetup-.*\.js$/.test(name));
    assert.ok(chunk, 'the renderer is a chunk of its own');
    const answer = await driver.executeAsyncScript(RENDER_SCRIPT, `/assets/${chunk}`, join(folder, 'main.pdf'));
    assert.equal(answer.error, undefined, answer.error);
    assert.deepEqual(
      { pages: answer.pages, width: answer.width, height: answer.height, realWorker: answer.realWorker },
      { pages: 2, width: 612, height: 792, realWorker: true },
    );
    assert.ok(answer.inked > 50, `page 1 drawn with ${answer.inked} dark pixels`);
  });
});
