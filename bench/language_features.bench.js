// The editor's language features in the real window, in a 5,000-line file:
//   - the built-in package data: its indexing when the front end loads, and its
//     Brotli size among the executable's embedded files;
//   - completion through the language-server bridge, against the same
//     server's own answer time: the back end's scripted server
//     (tests/tools/fake_lsp_server) installed as texlab, and the same program
//     driven straight through its pipes with the same messages;
//   - the math preview: the first formula (typesetter loaded and created) and
//     later ones.
//
//   LUMENO_FAKE_LSP_SERVER=build/test/test-tools/fake_lsp_server \
//     tests/e2e/run.sh build/release/lumeno bench/language_features.bench.js
//
// Times in the page come from User Timing measures the front end sets for
// this: "package data indexing" (the load's own pass: the maps made from the
// data and indexes that the front end's build writes), "package data load"
// (with the data's chunk loaded and parsed), "completion" (from the editor's request
// to the suggestions, the server's answer included), "completion document
// sync" (the part spent bringing the server up to date first), "math preview"
// (one formula typeset, the typesetter's loading included the first time) and
// "math typesetter creation". The editor asks for completion at once on a
// typed backslash, so each key sends the file's whole text to the server
// (a full-text change) just before the request.
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { lumenoBinary, waitFor } from '../tests/e2e/support/app.js';
import { By, click, editorText, Key, visible } from '../tests/e2e/support/ui.js';
import { loadAverage as load, openBenchProject } from './support/bench_app.js';
import { embeddedAsset } from './support/embedded_assets.js';
import { median, spread } from './support/samples.js';

const COMPLETIONS = 30;
const FORMULAS = 8;
// Between two keys: long enough for the scripted server to take in one change of the whole file.
const TYPING_PAUSE_MS = 400;
const FAKE_SERVER = resolve(
  process.env.LUMENO_FAKE_LSP_SERVER ?? fileURLToPath(new URL('../build/test/test-tools/fake_lsp_server', import.meta.url)),
);
const COMPLETION_RESULT = { isIncomplete: false, items: [{ label: 'fakecommand', kind: 3, detail: 'scripted' }] };
const RULES = [`textDocument/completion=result:${JSON.stringify(COMPLETION_RESULT)}`, 'textDocument/hover=null'];
const BIG = Array.from({ length: 5000 }, (_, i) =>
  i % 50 === 0 ? `\\section{Part ${i / 50}}` : `Line ${i} of the text, with $x_{${i}}^2$ and \\emph{words} % note`,
).join('\n');

// The scripted server where the app looks for texlab first, logging what it receives.
// `times`: where the server notes when each message came and when it answered it.
function installScriptedTexlab(home, log, times) {
  const bin = join(home, '.config', 'app.lumeno.desktop', 'bin');
  mkdirSync(bin, { recursive: true });
  const rules = RULES.map((rule) => `'${rule}'`).join(' ');
  writeFileSync(join(bin, 'texlab'), `#!/bin/sh\nLUMENO_FAKE_LSP_TIMES='${times}' exec '${FAKE_SERVER}' '${log}' ${rules}\n`);
  chmodSync(join(bin, 'texlab'), 0o755);
}

const frame = (message) => {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }));
  return Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]);
};

// The server's own time for what one completion asks of it: the file's new text (`withChange`),
// then the request, written together, until its answer is read back.
async function serverAnswerTimes(log, uri, samples, { withChange }) {
  const server = spawn(FAKE_SERVER, [log, ...RULES], { stdio: ['pipe', 'pipe', 'inherit'] });
  let pending = Buffer.alloc(0);
  let waiting = null;
  server.stdout.on('data', (bytes) => {
    pending = Buffer.concat([pending, bytes]);
    for (;;) {
      const end = pending.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: (\d+)/i.exec(pending.subarray(0, end).toString())[1]);
      if (pending.length < end + 4 + length) return;
      const message = JSON.parse(pending.subarray(end + 4, end + 4 + length).toString());
      pending = pending.subarray(end + 4 + length);
      if (waiting && message.id === waiting.id) waiting.resolve();
    }
  });
  const ask = (id, messages) =>
    new Promise((resolveAnswer) => {
      waiting = { id, resolve: resolveAnswer };
      server.stdin.write(Buffer.concat(messages.map(frame)));
    });
  await ask(0, [{ id: 0, method: 'initialize', params: { capabilities: {} } }]);
  server.stdin.write(frame({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'latex', version: 1, text: BIG } } }));
  const times = [];
  let text = BIG;
  for (let id = 1; id <= samples; id += 1) {
    text += '\\';
    const started = performance.now();
    const change = { method: 'textDocument/didChange', params: { textDocument: { uri, version: id + 1 }, contentChanges: [{ text }] } };
    const request = { id, method: 'textDocument/completion', params: { textDocument: { uri }, position: { line: 4999, character: 10 } } };
    await ask(id, withChange ? [change, request] : [request]);
    times.push(performance.now() - started);
  }
  server.stdin.end();
  await new Promise((resolveExit) => server.once('close', resolveExit));
  return times;
}

// Collects the measures named here as the page records them (the front end keeps only the
// latest of some, so they are read as they come).
const OBSERVE_SCRIPT = `
  window.__benchMeasures = {};
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      (window.__benchMeasures[entry.name] ??= []).push(entry.duration);
    }
  }).observe({ type: 'measure' });
`;
const measures = (name) => driver.executeScript('return window.__benchMeasures[arguments[0]] ?? []', name);

let app;
let driver;
let home;
let project;
let serverLog;
let serverTimes;

// The server's own time for each completion it answered, in the order asked: from the first byte
// of the change sent just before it (or of the request itself when none came between) to its answer.
function serverOwnTimes() {
  const times = [];
  let changeArrived = null;
  for (const line of readFileSync(serverTimes, 'utf8').split('\n')) {
    const [arrived, answered, method] = line.split(' ');
    if (method === 'textDocument/didChange') changeArrived = Number(arrived);
    if (method !== 'textDocument/completion') continue;
    times.push((Number(answered) - (changeArrived ?? Number(arrived))) / 1e6);
    changeArrived = null;
  }
  return times;
}

// Each request's time in the page less the server's own time for that same request.
function pairedDifferences(inPage, own) {
  if (inPage.length !== own.length) return null;
  return inPage.map((ms, index) => ms - own[index]);
}

before(async () => {
  if (!existsSync(FAKE_SERVER)) throw new Error(`no scripted server at ${FAKE_SERVER}: build the test preset's fake_lsp_server`);
  app = await openBenchProject('paper', { 'big.tex': BIG }, {
    prepare(homePath) {
      serverLog = join(homePath, 'server.log');
      serverTimes = join(homePath, 'server-times.log');
      installScriptedTexlab(homePath, serverLog, serverTimes);
    },
    beforeOpen: (page) => page.executeScript(OBSERVE_SCRIPT),
  });
  ({ driver, home, project } = app);
});
after(() => app?.stop());

it('measures the package data', async () => {
  // Measures made before the observer was installed are still in the page's timeline.
  const read = (name) =>
    driver.executeScript('return performance.getEntriesByName(arguments[0], "measure").map((e) => e.duration)', name);
  const indexing = await waitFor(async () => (await read('package data indexing'))[0], { what: 'the package data indexed', timeoutMs: 20000 });
  const loaded = (await read('package data load'))[0];
  const chunk = embeddedAsset(lumenoBinary(), /^\/assets\/prebuiltPackageDocs-[^/]+\.js$/);
  const raw = statSync(join(fileURLToPath(new URL('../frontend/dist', import.meta.url)), chunk.path)).size;
  console.log(`package data indexing when the front end loads: ${indexing.toFixed(1)} ms (goal under 30 ms); with its chunk loaded and parsed: ${loaded.toFixed(1)} ms (${load()})`);
  console.log(`package data in the embedded files: ${(chunk.compressedBytes / 1024).toFixed(1)} KiB Brotli (${(raw / 1024).toFixed(1)} KiB as built) (goal under 2 MB)`);
});

it('measures completion against the server alone', async () => {
  await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='big.tex']"));
  await waitFor(async () => (await editorText(driver))?.includes('Part 0'), { what: 'big.tex in the editor', timeoutMs: 30000 });
  await waitFor(() => existsSync(serverLog) && readFileSync(serverLog, 'utf8').includes('textDocument/didOpen'), {
    what: 'the server told of the open file',
    timeoutMs: 20000,
  });
  await click(driver, By.css('.monaco-editor .view-lines'));
  await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
  const suggestion = By.xpath("//*[contains(@class,'suggest-widget')]//*[contains(@class,'monaco-list-row')][contains(., 'fakecommand')]");
  // One warm-up round, then each round: a blank and, once the server has taken that change in, a
  // backslash (a change with a completion), the list shown, closed. Typed together, the backslash's
  // completion would also wait for the server to read the blank's whole text, which is the
  // server's time, not the bridge's; the server alone below is timed for one change.
  for (let round = 0; round <= COMPLETIONS; round += 1) {
    const before = (await measures('completion')).length;
    await driver.actions().sendKeys(' ').perform();
    await sleep(TYPING_PAUSE_MS);
    await driver.actions().sendKeys('\\').perform();
    await waitFor(async () => (await measures('completion')).length > before, { what: 'a completion measured', timeoutMs: 10000 });
    await visible(driver, suggestion, 'the server\'s suggestion');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await sleep(100);
  }
  const typed = await measures('completion');
  const sync = (await measures('completion document sync')).slice(1);
  // The same request again with nothing typed: the server is up to date, only the request goes.
  for (let round = 0; round <= COMPLETIONS; round += 1) {
    const before = (await measures('completion')).length;
    await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.SPACE).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await measures('completion')).length > before, { what: 'a completion measured', timeoutMs: 10000 });
    await visible(driver, suggestion, 'the server\'s suggestion');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await sleep(100);
  }
  const asked = (await measures('completion')).slice(typed.length + 1);
  // The server's own time for the very requests timed in the page: the server's speed changes from
  // run to run (and from one request to the next) far more than the 2 ms asked of the bridge.
  const own = serverOwnTimes();
  const typedPaired = pairedDifferences(typed, own.slice(0, typed.length));
  const askedPaired = pairedDifferences((await measures('completion')).slice(typed.length), own.slice(typed.length));
  const uri = `file://${join(project, 'big.tex')}`;
  const serverTyped = (await serverAnswerTimes(join(home.path, 'alone-typed.log'), uri, COMPLETIONS + 1, { withChange: true })).slice(1);
  const serverAsked = (await serverAnswerTimes(join(home.path, 'alone-asked.log'), uri, COMPLETIONS + 1, { withChange: false })).slice(1);
  const inPage = typed.slice(1);
  console.log(`completion on a typed backslash, in the page: ${spread(inPage)}; of which bringing the server up to date: ${spread(sync)}`);
  console.log(`  the same server alone (the file's new text and the request): ${spread(serverTyped)}`);
  console.log(`  added by the bridge: ${(median(inPage) - median(serverTyped)).toFixed(1)} ms (difference of medians; goal under 2 ms)`);
  console.log(`completion asked again with nothing typed, in the page: ${spread(asked)}`);
  console.log(`  the same server alone (the request): ${spread(serverAsked, 'ms', 2)}`);
  console.log(`  added by the bridge: ${(median(asked) - median(serverAsked)).toFixed(1)} ms (difference of medians; goal under 2 ms) (${load()})`);
  // The page's clock moves in whole milliseconds, so each difference is good to about 1 ms; their
  // median is what the goal is read on.
  for (const [what, differences] of [['a typed backslash', typedPaired], ['completion asked again', askedPaired]]) {
    if (differences === null) {
      console.log(`  ${what}: the server answered ${own.length} completions, the page timed another number; no pairing`);
    } else {
      console.log(`  ${what}, each request in the page less the server's own time for it: ${spread(differences.slice(1))} (goal under 2 ms)`);
    }
  }
});

it('measures the math preview', async () => {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL).perform();
  await waitFor(async () => (await editorText(driver))?.includes('Line 1 of the text'), { what: 'the top of the file' });
  // Each formula of the first lines in turn: each is a new one to typeset.
  const formulas = By.xpath("//*[contains(@class,'view-lines')]//span[not(*)][contains(text(), 'x_')]");
  for (let index = 0; index < FORMULAS; index += 1) {
    const before = (await measures('math preview')).length;
    await waitFor(
      async () => {
        const element = (await driver.findElements(formulas))[index];
        if (!element) return undefined;
        await driver.actions().move({ origin: element, x: -1, y: 0 }).perform();
        await driver.actions().move({ origin: element, x: 1, y: 0 }).perform();
        try {
          return await waitFor(async () => (await measures('math preview')).length > before, { timeoutMs: 2000, intervalMs: 50 });
        } catch {
          return undefined;
        }
      },
      { what: `formula ${index + 1} previewed`, timeoutMs: 20000, intervalMs: 0 },
    );
  }
  const previews = await measures('math preview');
  const creation = (await measures('math typesetter creation'))[0];
  console.log(
    `math preview: first ${previews[0].toFixed(1)} ms (typesetter created in ${creation?.toFixed(1)} ms) (goal under 300 ms);` +
      ` later ${spread(previews.slice(1))} (goal under 20 ms) (${load()})`,
  );
});
