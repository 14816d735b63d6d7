// Compiling through the interface against the engine alone: the time from a
// click on Compile to "Finished" arriving in the page, and pdflatex run by
// hand with the arguments the back end gives it, in turns, each from an empty
// build folder (as compile_overhead_bench does for the back end alone).
//
//   tests/e2e/run.sh build/release/lumeno bench/interface_compile.bench.js
//
// Documents: the one-pass document of compile_overhead_bench, and the
// 300-page document of the PDF bench (its preview is left to finish drawing
// before the engine's turn, so the two do not share the processor).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { loadAverage as load, openBenchProject } from './support/bench_app.js';
import { longDocumentFiles } from './support/long_document.js';
import { median, spread } from './support/samples.js';

const RUNS = 9;
const ONE_PASS = '\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n';

// The click and the "compile finished" mark the compile store sets when "Finished" arrives, both
// on the page's clock. The back end hands each of the run's messages (one per line of the
// engine's output) to the page's channel registry: wrapping it counts them and the page's time
// spent handling them.
const COMPILE_SCRIPT = `
  const done = arguments[0];
  performance.clearMarks('compile finished');
  const ipc = window.__LUMENO_IPC__;
  const deliver = ipc.deliver;
  const deliveries = { count: 0, ms: 0 };
  ipc.deliver = function (...args) {
    const started = performance.now();
    try {
      return deliver.apply(this, args);
    } finally {
      deliveries.count += 1;
      deliveries.ms += performance.now() - started;
    }
  };
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Compile');
  if (!button) return done({ error: 'no Compile button' });
  const clicked = performance.now();
  button.click();
  const check = () => {
    const finished = performance.getEntriesByName('compile finished', 'mark')[0];
    if (!finished) return setTimeout(check, 5);
    ipc.deliver = deliver;
    done({ ms: finished.startTime - clicked, deliveries });
  };
  check();
`;

function emptyBuildFolder(project) {
  const build = join(project, '.lumeno', 'build');
  rmSync(build, { recursive: true, force: true });
  mkdirSync(build, { recursive: true });
  return build;
}

// pdflatex as the back end starts it: same arguments, folder and max_print_line.
function engineAlone(project, build) {
  const started = performance.now();
  return new Promise((resolve, reject) => {
    const child = spawn(
      '/usr/bin/pdflatex',
      ['-interaction=nonstopmode', '-file-line-error', '-synctex=1', `-output-directory=${build}`, 'main.tex'],
      { cwd: project, env: { ...process.env, max_print_line: '10000' }, stdio: ['ignore', 'pipe', 'pipe'] },
    );
    child.stdout.resume();
    child.stderr.resume();
    child.once('error', reject);
    child.once('close', (code) => (code === 0 ? resolve(performance.now() - started) : reject(new Error(`pdflatex exited with ${code}`))));
  });
}

for (const { name, files, pause } of [
  { name: 'one-pass document', files: { 'main.tex': ONE_PASS }, pause: 500 },
  { name: '300-page document', files: longDocumentFiles(), pause: 5000 },
]) {
  describe(name, () => {
    let app;
    let driver;
    let project;

    before(async () => {
      app = await openBenchProject('paper', files);
      ({ driver, project } = app);
    });
    after(() => app?.stop());

    it('measures', async () => {
      const interfaceMs = [];
      const engineMs = [];
      const deliveries = [];
      // One round to warm up (the first compile loads the output panel and the PDF renderer).
      for (let round = -1; round < RUNS; round += 1) {
        emptyBuildFolder(project);
        const compiled = await driver.executeAsyncScript(COMPILE_SCRIPT);
        if (compiled.error) throw new Error(compiled.error);
        if (!existsSync(join(project, '.lumeno', 'build', 'main.pdf'))) throw new Error('the compile made no PDF');
        await sleep(pause);
        const alone = await engineAlone(project, emptyBuildFolder(project));
        if (round < 0) continue;
        interfaceMs.push(compiled.ms);
        deliveries.push(compiled.deliveries);
        engineMs.push(alone);
      }
      console.log(`${name}: through the interface ${spread(interfaceMs, 'ms', 0)}`);
      console.log(
        `${name}: the run's messages into the page: ${deliveries[0].count}, handled in ` +
          spread(deliveries.map((d) => d.ms), 'ms', 0),
      );
      console.log(`${name}: pdflatex alone ${spread(engineMs, 'ms', 0)}`);
      console.log(`${name}: ratio of medians ${(median(interfaceMs) / median(engineMs)).toFixed(3)}x (goal within 1.05x) (${load()})`);
    });
  });
}
