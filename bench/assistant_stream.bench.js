// The writing assistant in the real window: reading a project of 500 source
// files for the first request, and a 20,000-word answer streamed into the
// pane: how long the page's main thread stays blocked, and how soon after the
// reply's last byte its last word is painted.
//
//   tests/e2e/run.sh build/release/lumeno bench/assistant_stream.bench.js
//
// Blocking is seen from a 10 ms interval timer in the page: a gap between two
// of its runs longer than 50 ms is the main thread held that long. The reply's
// end is when the page's reader of the response body gets its last bytes.
import { after, before, it } from 'node:test';
import { startApp, waitFor } from '../tests/e2e/support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from '../tests/e2e/support/dev-service.js';
import { prepareHome, writeRecentProject } from '../tests/e2e/support/test-home.js';
import { By, byText, click, Key, visible } from '../tests/e2e/support/ui.js';
import { median, percentile } from './support/samples.js';

const WORDS = 20000;
const DELAY_MS = 1;
const END_MARK = 'ENDOFANSWER';
const SOURCE = '\\section{Part}\n' + 'Some text of the paper, with $x^2$ and a \\cite{key}.\n'.repeat(60);

let service;
let home;
let driver;
before(async () => {
  service = await startDevService();
  home = prepareHome();
  const files = { 'main.tex': '\\documentclass{article}\n\\begin{document}\nHi.\n\\end{document}\n' };
  for (let i = 0; i < 499; i += 1) files[`chapters/part${String(i).padStart(3, '0')}.tex`] = SOURCE;
  writeRecentProject(home, 'paper', files, DEV_SERVICE_TOKEN);
  driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  await driver.manage().setTimeouts({ script: 180000 });
  await click(driver, byText('paper'), 'the recent project');
  await visible(driver, byText('Explorer'));
});
after(async () => {
  await driver?.quit();
  await stopDevService(service);
  home?.remove();
});

it('measures the project snapshot', async () => {
  await waitFor(
    () => driver.executeScript("return performance.getEntriesByName('assistant project snapshot').length > 0"),
    { what: 'the snapshot', timeoutMs: 30000 },
  );
  const ms = await driver.executeScript("return performance.getEntriesByName('assistant project snapshot')[0].duration");
  console.log(`snapshot of 500 source files: ${ms.toFixed(1)} ms (goal under 500 ms)`);
});

it('measures a streamed answer', async () => {
  await service.setAgentTurns([
    {
      chunks: [
        { type: 'start' },
        { type: 'start-step' },
        { long_text: { tokens: WORDS, delay_ms: DELAY_MS } },
        { type: 'text-start', id: 'end' },
        { type: 'text-delta', id: 'end', delta: END_MARK },
        { type: 'text-end', id: 'end' },
        { type: 'finish-step' },
        { type: 'finish' },
      ],
    },
  ]);
  await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('k').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
  const input = await visible(driver, By.css("input[placeholder='Ask anything about your paper...']"));
  // Watchers in the page: the interval's gaps, the body's last bytes, the end mark's first paint.
  await driver.executeScript(`
    const watch = (window.__assistantBench = { gaps: [], bodyEnd: 0, painted: 0 });
    let last = performance.now();
    watch.timer = setInterval(() => {
      const now = performance.now();
      watch.gaps.push(now - last);
      last = now;
    }, 10);
    const realFetch = window.fetch;
    window.fetch = async (...args) => {
      const response = await realFetch(...args);
      if (!response.body) return response;
      const [forPage, forWatch] = response.body.tee();
      (async () => {
        const reader = forWatch.getReader();
        while (!(await reader.read()).done) watch.bodyEnd = performance.now();
      })();
      return new Response(forPage, { status: response.status, statusText: response.statusText, headers: response.headers });
    };
    // Only the changed nodes are looked at: reading the whole page's text on
    // every change would cost more than the drawing measured.
    const holdsMark = (node) => (node.textContent ?? '').includes('${END_MARK}');
    new MutationObserver((records, observer) => {
      const seen = records.some((record) => holdsMark(record.target) || [...record.addedNodes].some(holdsMark));
      if (!seen) return;
      observer.disconnect();
      requestAnimationFrame(() => (watch.painted = performance.now()));
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  `);
  const started = Date.now();
  // Typed into the field itself: a notice about the language server may lie over it.
  await input.sendKeys('Write a long answer', Key.ENTER);
  if (process.env.ASSISTANT_BENCH_HIDDEN) {
    // The same stream with the pane closed: what the page pays without drawing it.
    await driver.findElement(By.css('[aria-label="Close"]')).click();
    await waitFor(() => driver.executeScript('return window.__assistantBench.bodyEnd > 0 && performance.now() - window.__assistantBench.bodyEnd > 500'), { what: 'the reply', timeoutMs: 170000, intervalMs: 250 });
    await driver.executeScript("window.__assistantBench.painted = window.__assistantBench.bodyEnd");
  }
  await waitFor(() => driver.executeScript('return window.__assistantBench.painted > 0'), {
    what: 'the end mark painted',
    timeoutMs: 170000,
    intervalMs: 250,
  });
  const seconds = (Date.now() - started) / 1000;
  const watch = await driver.executeScript(
    'const w = window.__assistantBench; clearInterval(w.timer); return { gaps: w.gaps, bodyEnd: w.bodyEnd, painted: w.painted };',
  );
  const blocked = watch.gaps.filter((gap) => gap > 50);
  if (blocked.length > 0) {
    console.log(`held over 50 ms: median ${median(blocked).toFixed(0)} ms, 90th ${percentile(blocked, 0.9).toFixed(0)} ms`);
  }
  console.log(
    `${WORDS} words at ${DELAY_MS} ms each: ${seconds.toFixed(1)} s; main thread held over 50 ms ${blocked.length} times` +
      ` (longest ${Math.max(...watch.gaps).toFixed(0)} ms); last word painted ${(watch.painted - watch.bodyEnd).toFixed(0)} ms` +
      ' after the reply ended (goal: never over 50 ms; under 100 ms)',
  );
});
