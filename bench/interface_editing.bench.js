// The editor in the real window: opening a 5,000-line file in a new tab, the
// time from a key press to the editor's change painted, and the memory of the
// whole process tree with a project and five tabs open.
//
//   tests/e2e/run.sh build/release/lumeno bench/interface_editing.bench.js
//
// Times are taken in the page: from the click or the key's event to the
// animation frame after the editor's lines changed; and, for keys, also as the
// X server sees them (bench/key_to_pixels.cpp): from the key pressed to the
// window's pixels changed.
import { after, before, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { busConnectionPid, busNameOwner, startApp, waitFor } from '../tests/e2e/support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from '../tests/e2e/support/dev-service.js';
import { prepareHome, writeRecentProject } from '../tests/e2e/support/test-home.js';
import { treePssMiB } from './support/process_memory.js';
import { median } from './support/samples.js';
import { By, byText, click, editorText } from '../tests/e2e/support/ui.js';

const KEYS = 60;
const BIG = Array.from({ length: 5000 }, (_, i) =>
  i % 50 === 0 ? `\\section{Part ${i / 50}}` : `Line ${i} of the text, with $x_{${i}}^2$ and \\emph{words} % note`,
).join('\n');

function figures(samples) {
  return `median ${median(samples).toFixed(1)} ms, slowest ${Math.max(...samples).toFixed(1)} ms`;
}

let service;
let home;
let driver;
before(async () => {
  service = await startDevService();
  home = prepareHome();
  const files = { 'big.tex': BIG };
  for (let i = 1; i <= 5; i += 1) files[`chapter${i}.tex`] = `Chapter ${i}.\n`.repeat(200);
  writeRecentProject(home, 'paper', files, DEV_SERVICE_TOKEN);
  driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  await driver.manage().setTimeouts({ script: 60000 });
  await click(driver, byText('paper'), 'the recent project');
  await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='chapter1.tex']"));
  await waitFor(async () => (await editorText(driver))?.includes('Chapter 1.'), { what: 'the editor', timeoutMs: 30000 });
});
after(async () => {
  await driver?.quit();
  await stopDevService(service);
  home?.remove();
});

it('measures', async () => {
  const opened = await driver.executeAsyncScript(`
    const done = arguments[0];
    const row = [...document.querySelectorAll('[data-testid="file-explorer"] *')].find((e) => e.textContent.trim() === 'big.tex' && e.children.length === 0);
    const started = performance.now();
    row.click();
    const check = () => {
      const lines = document.querySelector('.monaco-editor .view-lines');
      if (lines && /Part.0/.test(lines.textContent)) requestAnimationFrame(() => done(performance.now() - started));
      else requestAnimationFrame(check);
    };
    check();
  `);
  console.log(`opening a 5,000-line file in a new tab: ${opened.toFixed(1)} ms`);

  await driver.executeScript(`
    window.__keyTimes = [];
    window.__keyToDom = [];
    window.__frames = [];
    let pressed = null;
    window.__delivery = [];
    window.__inputDone = [];
    let inputStart = 0;
    document.addEventListener('input', () => { inputStart = performance.now(); }, true);
    document.addEventListener('input', () => { window.__inputDone.push(performance.now() - inputStart); }, false);
    window.addEventListener('keydown', (event) => {
      pressed = event.timeStamp;
      window.__delivery.push(performance.now() - event.timeStamp);
    }, true);
    const lines = document.querySelector('.monaco-editor .view-lines');
    new MutationObserver(() => {
      if (pressed === null) return;
      const at = pressed;
      pressed = null;
      window.__keyToDom.push(performance.now() - at);
      requestAnimationFrame(() => window.__keyTimes.push(performance.now() - at));
    }).observe(lines, { subtree: true, childList: true, characterData: true });
    // The display's frame period: no change can be painted sooner than the next frame.
    let previous = performance.now();
    const frame = (now) => {
      window.__frames.push(now - previous);
      previous = now;
      if (window.__frames.length < 120) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  `);
  await click(driver, By.css('.monaco-editor .view-lines'));
  for (let i = 0; i < KEYS; i += 1) {
    await driver.actions().sendKeys('x').perform();
    await sleep(30);
  }
  const keyTimes = await waitFor(async () => {
    const times = await driver.executeScript('return window.__keyTimes');
    return times.length >= KEYS * 0.9 ? times : undefined;
  }, { what: 'the key times', timeoutMs: 10000 });
  console.log(`key press to the change painted (${keyTimes.length} keys): ${figures(keyTimes)}`);
  const keyToDom = await driver.executeScript('return window.__keyToDom');
  const frames = await driver.executeScript('return window.__frames.slice(1)');
  console.log(`key press to the editor's lines changed: ${figures(keyToDom)}; frame period: ${figures(frames)}`);
  const delivery = await driver.executeScript('return window.__delivery');
  console.log(`key press to its event reaching the page: ${figures(delivery)}`);
  console.log(`the editor's input handling (synchronous): ${figures(await driver.executeScript('return window.__inputDone'))}`);

  // The same keys as the X server sees them: from the key pressed to the window's pixels changed
  // (the tool is built only where the X test and damage libraries are).
  const keyToPixels = join(dirname(process.env.LUMENO_BIN), 'key_to_pixels');
  if (existsSync(keyToPixels)) {
    const statusBarTop = await driver.executeScript('return window.screenY + window.innerHeight - 40');
    // Keys far enough apart that each one's drawing is over before the next: closer keys would
    // take a drawing of the key before for their own.
    const output = execFileSync(keyToPixels, ['--keys', '40', '--gap-ms', '150', '--ignore-below', String(statusBarTop)], { encoding: 'utf8' });
    const times = output.split('\n').map(Number).filter((n) => n > 0);
    console.log(`key press to the window's pixels changed (X server): ${figures(times)}`);
  }

  for (let i = 2; i <= 5; i += 1) {
    await click(driver, By.xpath(`//*[@data-testid='file-explorer']//*[normalize-space(text())='chapter${i}.tex']`));
    await waitFor(async () => (await editorText(driver))?.includes(`Chapter ${i}.`), { what: `chapter ${i}` });
  }
  await sleep(3000);
  const pid = await busConnectionPid(await busNameOwner());
  console.log(`idle PSS of the process tree with six tabs open: ${treePssMiB(pid).toFixed(1)} MiB`);
});
