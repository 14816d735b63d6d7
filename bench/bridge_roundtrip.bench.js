// Round trips through the real window's bridge: how long the page waits for a
// large answer, and whether a small call waits behind it.
//
//   tests/e2e/run.sh build/release/lumeno bench/bridge_roundtrip.bench.js
//
// Prints one line per case: the median and the slowest of the runs, measured
// in the page from the call to the parsed result.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { startApp } from '../tests/e2e/support/app.js';

const RUNS = 7;

const TIMED_CALL = `
  const [cmd, args, done] = arguments;
  const started = performance.now();
  window.webkit.messageHandlers.lumeno.postMessage({ cmd, args }).then((answer) => {
    const envelope = JSON.parse(answer);
    const parsed = performance.now();
    done({ ms: parsed - started, ok: 'ok' in envelope });
  }, (e) => done({ error: String(e) }));
`;

// A large call and a trivial one started right after it: when does the trivial one answer?
const OVERTAKE = `
  const [bigCmd, bigArgs, done] = arguments;
  const handler = window.webkit.messageHandlers.lumeno;
  const started = performance.now();
  let small;
  const big = handler.postMessage({ cmd: bigCmd, args: bigArgs }).then(() => performance.now() - started);
  const quick = handler.postMessage({ cmd: 'load_project_config', args: { projectRoot: '/nonexistent' } })
    .then(() => { small = performance.now() - started; });
  Promise.all([big, quick]).then(([bigMs]) => done({ bigMs, smallMs: small }), (e) => done({ error: String(e) }));
`;

function figures(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, slowest ${sorted.at(-1).toFixed(1)} ms`;
}

let driver;
let folder;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'lumeno-bridge-bench-'));
  for (let dir = 0; dir < 200; dir += 1) {
    const sub = join(folder, `dir${dir}`);
    mkdirSync(sub);
    for (let file = 0; file < 100; file += 1) writeFileSync(join(sub, `file${file}.tex`), '');
  }
  writeFileSync(join(folder, 'big.tex'), ('x'.repeat(99) + '\n').repeat(10486));
  driver = await startApp();
  await driver.manage().setTimeouts({ script: 120000 });
});
after(async () => {
  await driver?.quit();
  rmSync(folder, { recursive: true, force: true });
});

async function timed(cmd, args) {
  const samples = [];
  for (let run = 0; run < RUNS; run += 1) {
    const outcome = await driver.executeAsyncScript(TIMED_CALL, cmd, args);
    if (outcome.error || !outcome.ok) throw new Error(`${cmd} failed: ${outcome.error}`);
    samples.push(outcome.ms);
  }
  return samples;
}

it('round trips', async () => {
  console.log(`trivial call (load_project_config): ${figures(await timed('load_project_config', { projectRoot: '/nonexistent' }))}`);
  console.log(`read_directory of 20,000 files: ${figures(await timed('read_directory', { path: folder }))}`);
  console.log(`read_file of 1 MiB: ${figures(await timed('read_file', { path: join(folder, 'big.tex') }))}`);
  const overtakes = [];
  for (let run = 0; run < RUNS; run += 1) {
    overtakes.push(await driver.executeAsyncScript(OVERTAKE, 'read_directory', { path: folder }));
  }
  console.log(`trivial call started with the 20,000-file listing: ${figures(overtakes.map((o) => o.smallMs))} (listing ${figures(overtakes.map((o) => o.bigMs))})`);
});
