// The PDF preview in the real window with a 10 MB, 300-page PDF that Debian's
// TeX Live makes from a generated document (bench/support/long_document.js):
//   - from the compile's "Finished" to the first page of the new PDF on screen,
//     for the first PDF of the run (the renderer is loaded then) and for
//     recompiles (the previous pages stay shown until the new ones are drawn);
//   - scrolling through it at a steady pace: animation frames per second in the
//     preview and in a bare pdf.js viewer laid over it in the same page;
//   - the web process's memory (PSS) before the first PDF, with the PDF open,
//     and at zoom 3, while scrolling and after.
//
//   tests/e2e/run.sh build/release/lumeno bench/pdf_preview.bench.js
//
// The bare viewer is the app's own pdf.js module, imported into the page,
// drawing onto plain canvases of the same size as the preview's: the pages in
// view first, then the next one, the last ten drawn kept (as pdf.js's viewer
// does). It has nothing of the app around it: no React, no pixel cap, no
// staging of a new document. It is also where the PDF's way into the page is
// split into its parts (fetch, parse, the pages' sizes, the first page drawn).
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { busConnectionPid, busNameOwner, lumenoBinary } from '../tests/e2e/support/app.js';
import { byLabel, byText, click, visible } from '../tests/e2e/support/ui.js';
import { loadAverage as load, openBenchProject } from './support/bench_app.js';
import { embeddedAsset } from './support/embedded_assets.js';
import { longDocumentFiles, PAGES } from './support/long_document.js';
import { descendantNamed, pssMiB } from './support/process_memory.js';
import { percentile, spread } from './support/samples.js';

const RECOMPILES = 5;
const SCROLL_PX_PER_S = 1500;
const SCROLL_MS = 12000;
const SCROLLER = '[data-pdf-scroller]';
const BARE_SCROLLER = '#bare-pdfjs-viewer';
const SETTLE_MS = 3000;
const PAGE_SHADOW = '0 1px 6px rgba(0,0,0,0.12), 0 0 0 1px rgba(0,0,0,0.05)';

// Clicks Compile and waits for the new PDF's first page to be drawn in the pane. Canvases shown
// before are marked, so the previous PDF's pages, shown until the new ones are ready, do not count.
// Times come from the page's clock: the click, the "compile finished" mark the compile store sets
// when "Finished" arrives, and the animation frame in which the new first page is in the pane.
const COMPILE_SCRIPT = `
  const done = arguments[0];
  for (const canvas of document.querySelectorAll('canvas[data-page]')) canvas.__benchOld = true;
  performance.clearMarks('compile finished');
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Compile');
  if (!button) return done({ error: 'no Compile button' });
  const clicked = performance.now();
  button.click();
  const check = (frameTime) => {
    const finished = performance.getEntriesByName('compile finished', 'mark')[0];
    const page = document.querySelector('${SCROLLER} canvas[data-page="1"]');
    if (finished && page && !page.__benchOld && page.width > 0) {
      done({ compile: finished.startTime - clicked, firstPage: frameTime - finished.startTime });
    } else {
      requestAnimationFrame(check);
    }
  };
  requestAnimationFrame(check);
`;

// Scrolls the element at `selector` from its top at a steady speed, driven by animation frames,
// and counts the frames, their gaps, and the frames in which a page in view had no pixels yet.
const SCROLL_SCRIPT = `
  const [selector, pxPerSecond, durationMs, done] = arguments;
  const scroller = document.querySelector(selector);
  scroller.scrollTop = 0;
  const origin = scroller.getBoundingClientRect().top;
  const pages = [...scroller.querySelectorAll('canvas')].map((canvas) => {
    const box = canvas.getBoundingClientRect();
    return { canvas, top: box.top - origin, bottom: box.bottom - origin };
  });
  const undrawnInView = (top) => {
    const bottom = top + scroller.clientHeight;
    return pages.some((page) => page.bottom > top && page.top < bottom && page.canvas.width === 0);
  };
  setTimeout(() => {
    const gaps = [];
    let blankFrames = 0;
    let start = null;
    let previous = null;
    const frame = (now) => {
      if (start === null) start = now;
      else gaps.push(now - previous);
      previous = now;
      const elapsed = now - start;
      const target = (pxPerSecond * elapsed) / 1000;
      scroller.scrollTop = target;
      if (undrawnInView(scroller.scrollTop)) blankFrames += 1;
      const atEnd = scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
      if (elapsed < durationMs && !atEnd) requestAnimationFrame(frame);
      else done({ gaps, blankFrames, seconds: elapsed / 1000, distance: scroller.scrollTop });
    };
    requestAnimationFrame(frame);
  }, 1000);
`;

// The bare viewer, laid over the preview at its place and size. Resolves with the times of the
// PDF's way in, measured here in the page.
const BARE_VIEWER_SCRIPT = `
  const [pdfPath, moduleUrl, done] = arguments;
  (async () => {
    const module = await import(new URL(moduleUrl, location.href).href);
    const pdfjs = Object.values(module).find((value) => value && typeof value.getDocument === 'function');
    // In order: the answer's object keys may not keep theirs on the way out of the page.
    const times = [];
    let mark = performance.now();
    const lap = (name) => {
      const now = performance.now();
      times.push([name, now - mark]);
      mark = now;
    };
    const response = await fetch('/__pdf?path=' + encodeURIComponent(pdfPath), { cache: 'no-store' });
    const data = new Uint8Array(await response.arrayBuffer());
    lap('fetch');
    // The preview starts a worker with each document; here its start is timed on its own.
    const worker = new pdfjs.PDFWorker();
    await worker.promise;
    lap('worker start');
    const doc = await pdfjs.getDocument({ data, worker, isEvalSupported: false }).promise;
    lap('parse');
    const pages = await Promise.all(Array.from({ length: doc.numPages }, (_, i) => doc.getPage(i + 1)));
    lap('page sizes');

    const place = document.querySelector('${SCROLLER}').getBoundingClientRect();
    const scroller = document.createElement('div');
    scroller.id = '${BARE_SCROLLER.slice(1)}';
    Object.assign(scroller.style, {
      position: 'fixed', left: place.left + 'px', top: place.top + 'px', width: place.width + 'px',
      height: place.height + 'px', overflow: 'auto', zIndex: '10000', background: '#e5e5e5',
    });
    const container = document.createElement('div');
    container.style.padding = '16px';
    const available = place.width - 32;
    const canvases = pages.map((page) => {
      const { width, height } = page.getViewport({ scale: 1 });
      const canvas = document.createElement('canvas');
      canvas.width = 0;
      canvas.height = 0;
      Object.assign(canvas.style, {
        width: Math.min(width, available) + 'px', aspectRatio: width + ' / ' + height, display: 'block',
        margin: '0 auto 12px auto', background: 'white',
      });
      container.appendChild(canvas);
      return canvas;
    });
    scroller.appendChild(container);
    document.body.appendChild(scroller);

    const kept = [];
    const draw = async (index) => {
      const viewport = pages[index].getViewport({ scale: 1.5 });
      const canvas = canvases[index];
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      await pages[index].render({ canvas, canvasContext: canvas.getContext('2d'), viewport }).promise;
      kept.push(index);
      while (kept.length > 10) {
        const dropped = kept.shift();
        canvases[dropped].width = 0;
        canvases[dropped].height = 0;
      }
    };
    const wanted = () => {
      const top = scroller.scrollTop;
      const bottom = top + scroller.clientHeight;
      const inView = [];
      canvases.forEach((canvas, index) => {
        const pageTop = canvas.offsetTop;
        if (pageTop + canvas.offsetHeight > top && pageTop < bottom) inView.push(index);
      });
      if (inView.length > 0 && inView.at(-1) + 1 < canvases.length) inView.push(inView.at(-1) + 1);
      return inView.find((index) => canvases[index].width === 0);
    };
    let drawing = false;
    const pump = async () => {
      if (drawing) return;
      drawing = true;
      for (let index = wanted(); index !== undefined; index = wanted()) await draw(index);
      drawing = false;
    };
    scroller.addEventListener('scroll', () => requestAnimationFrame(pump), { passive: true });
    await draw(0);
    lap('first page drawn');
    window.__bareViewer = { doc, worker, scroller, canvases };
    done({ times });
  })().catch((error) => done({ error: String(error) }));
`;

let app;
let driver;
let pdfPath;
let webProcess;

before(async () => {
  app = await openBenchProject('thesis', longDocumentFiles(), { scriptTimeoutMs: 180000 });
  driver = app.driver;
  pdfPath = join(app.project, '.lumeno', 'build', 'main.pdf');
  await visible(driver, byText('No preview'));
  webProcess = descendantNamed(await busConnectionPid(await busNameOwner()), 'WebKitWebProcess');
  if (webProcess === undefined) throw new Error('no web process below the app');
});
after(() => app?.stop());

async function compileOnce() {
  const result = await driver.executeAsyncScript(COMPILE_SCRIPT);
  if (result.error) throw new Error(result.error);
  await visible(driver, byText('Compile'), 'the compile button back', 30000);
  return result;
}

async function scrollFigures(selector, what, pxPerSecond = SCROLL_PX_PER_S, durationMs = SCROLL_MS) {
  const result = await driver.executeAsyncScript(SCROLL_SCRIPT, selector, pxPerSecond, durationMs);
  const { gaps } = result;
  const fps = gaps.length / result.seconds;
  console.log(
    `${what}: ${fps.toFixed(1)} frames/s over ${result.seconds.toFixed(1)} s (${(result.distance / 1000).toFixed(1)}k px);` +
      ` frame gap median ${percentile(gaps, 0.5).toFixed(0)} ms, 95th ${percentile(gaps, 0.95).toFixed(0)} ms,` +
      ` longest ${Math.max(...gaps).toFixed(0)} ms; frames with an undrawn page in view: ${result.blankFrames}`,
  );
  return fps;
}

// Samples the web process's PSS every 250 ms while `work` runs; resolves with the highest.
async function peakPssDuring(work) {
  let peak = pssMiB(webProcess);
  const timer = setInterval(() => (peak = Math.max(peak, pssMiB(webProcess))), 250);
  try {
    await work();
  } finally {
    clearInterval(timer);
  }
  return Math.max(peak, pssMiB(webProcess));
}

it('measures the PDF preview', async () => {
  await sleep(SETTLE_MS);
  const before = pssMiB(webProcess);
  console.log(`web process PSS before the first PDF: ${before.toFixed(1)} MiB (${load()})`);

  const first = await compileOnce();
  const bytes = statSync(pdfPath).size;
  console.log(`PDF: ${(bytes / 1e6).toFixed(1)} MB, ${PAGES} pages`);
  console.log(`first PDF of the run: "Finished" to its first page shown ${first.firstPage.toFixed(0)} ms (goal under 300 ms)`);
  const recompiles = [];
  for (let i = 0; i < RECOMPILES; i += 1) recompiles.push(await compileOnce());
  console.log(`recompile: "Finished" to the new first page shown: ${spread(recompiles.map((r) => r.firstPage), 'ms', 0)} (${load()})`);
  console.log(`compile through the interface, button to "Finished": ${spread(recompiles.map((r) => r.compile), 'ms', 0)}`);

  await sleep(SETTLE_MS);
  const open = pssMiB(webProcess);
  console.log(`web process PSS with the PDF open at zoom 1: ${open.toFixed(1)} MiB (+${(open - before).toFixed(1)})`);
  // The display's own pace: no frame can come sooner than the virtual display gives them.
  await scrollFigures(SCROLLER, 'the page with nothing moving', 0, 3000);
  const previewFps = await scrollFigures(SCROLLER, `preview, zoom 1, ${SCROLL_PX_PER_S} px/s`);

  for (let i = 0; i < 8; i += 1) await click(driver, byLabel('Zoom in'));
  await visible(driver, byText('300%'));
  await sleep(SETTLE_MS);
  const zoomed = pssMiB(webProcess);
  const peak = await peakPssDuring(() => scrollFigures(SCROLLER, `preview, zoom 3, ${SCROLL_PX_PER_S} px/s`));
  await sleep(SETTLE_MS);
  const settled = pssMiB(webProcess);
  console.log(
    `web process PSS at zoom 3: ${zoomed.toFixed(1)} MiB shown, ${peak.toFixed(1)} MiB at most while scrolling,` +
      ` ${settled.toFixed(1)} MiB after; added over before the first PDF: ${(Math.max(zoomed, peak, settled) - before).toFixed(1)} MiB` +
      ` at most (goal under 300 MiB) (${load()})`,
  );
  await click(driver, byLabel('Reset zoom'));
  await visible(driver, byText('100%'));

  const moduleUrl = embeddedAsset(lumenoBinary(), /^\/assets\/pdfjsSetup-[^/]+\.js$/).path;
  const bare = await driver.executeAsyncScript(BARE_VIEWER_SCRIPT, pdfPath, moduleUrl);
  if (bare.error) throw new Error(`bare viewer: ${bare.error}`);
  console.log(
    'bare pdf.js in the page: ' +
      bare.times
        .map(([name, ms]) => `${name} ${ms.toFixed(0)} ms`)
        .join(', '),
  );
  const bareFps = await scrollFigures(BARE_SCROLLER, `bare pdf.js, ${SCROLL_PX_PER_S} px/s`);
  console.log(`preview against bare pdf.js: ${(bareFps / previewFps).toFixed(2)}x the frame time (goal 60 frames/s, within 1.2x) (${load()})`);
  // The preview's pages have a shadow and rounded corners; the same on the bare pages shows what
  // drawing them costs while scrolling.
  await driver.executeScript(`
    for (const canvas of window.__bareViewer.canvases) {
      Object.assign(canvas.style, { borderRadius: '4px', boxShadow: '${PAGE_SHADOW}' });
    }
  `);
  await scrollFigures(BARE_SCROLLER, `bare pdf.js with the preview's page shadow and corners, ${SCROLL_PX_PER_S} px/s`);
  await driver.executeScript(`
    const { scroller, doc, worker } = window.__bareViewer;
    scroller.remove();
    return doc.destroy().then(() => worker.destroy());
  `);
});
