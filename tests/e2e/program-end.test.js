// What the end of the program leaves on disk: a save under way when the window
// closes, or when the session asks the program to end, is finished first, also
// where the disk takes seconds to flush it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { busConnectionPid, busNameHasOwner, busNameOwner, processAlive, startApp, waitFor } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { prepareHome, writeRecentProject } from './support/test-home.js';
import { By, Key, byText, click, editorText, typeText, typeUnsavedInto } from './support/ui.js';

// Over the 1 MiB from which the stand-in disk is slow.
// A sanitizer build wants its runtime loaded first; the stand-in disk comes before it here.
const asanOptions = [process.env.ASAN_OPTIONS, 'verify_asan_link_order=0'].filter(Boolean).join(':');

const LARGE = `${'% A line of the long file.\n'.repeat(80000)}\\end{document}\n`;

describe('a save under way when the program ends', () => {
  let service;
  let scratch;
  let slowDisk;
  before(async () => {
    service = await startDevService();
    scratch = mkdtempSync(join(tmpdir(), 'lumeno-e2e-end-'));
    slowDisk = join(scratch, 'slow_fsync.so');
    const source = fileURLToPath(new URL('./support/slow_fsync.c', import.meta.url));
    execFileSync('cc', ['-shared', '-fPIC', '-o', slowDisk, source, '-ldl']);
  });
  after(async () => {
    await stopDevService(service);
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  const endings = [
    { what: 'the window closes', end: (driver) => driver.quit() },
    { what: 'the session asks the program to end (SIGTERM)', end: (_driver, app) => process.kill(app, 'SIGTERM') },
  ];
  for (const { what, end } of endings) {
    it(`is finished when ${what}`, async () => {
      await waitFor(async () => !(await busNameHasOwner()), { what: 'earlier instances to leave the bus', timeoutMs: 15000 });
      const home = prepareHome();
      const project = writeRecentProject(home, 'long', { 'long.tex': LARGE }, DEV_SERVICE_TOKEN);
      const driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url, LD_PRELOAD: slowDisk, ASAN_OPTIONS: asanOptions }, home: home.path });
      const app = await busConnectionPid(await busNameOwner());
      try {
        await click(driver, byText('long'), 'the recent project');
        await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='long.tex']"));
        await waitFor(async () => (await editorText(driver))?.includes('A line'), { what: 'the file in the editor', timeoutMs: 30000 });
        await click(driver, By.css('.monaco-editor .view-lines'));
        await typeText(driver, 'Typed last. ');
        await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
        // Under way once its temporary copy is beside the file.
        await waitFor(() => readdirSync(project).some((name) => name.endsWith('.tmp')), { what: 'the save under way' });

        await end(driver, app);
        await waitFor(() => !processAlive(app), { what: 'the program to end', timeoutMs: 40000 });
        assert.ok(readFileSync(join(project, 'long.tex'), 'utf8').includes('Typed last. '), 'the saved text is not on disk');
        assert.deepEqual(readdirSync(project), ['long.tex']);
      } finally {
        await driver.quit().catch(() => {});
        if (processAlive(app)) process.kill(app, 'SIGKILL');
        home.remove();
      }
    });
  }

  it('writes the edits the page holds unsaved when the session asks the program to end (SIGTERM)', async () => {
    await waitFor(async () => !(await busNameHasOwner()), { what: 'earlier instances to leave the bus', timeoutMs: 15000 });
    const home = prepareHome();
    const project = writeRecentProject(home, 'short', { 'main.tex': 'Hello.\n' }, DEV_SERVICE_TOKEN);
    const driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
    const app = await busConnectionPid(await busNameOwner());
    try {
      await click(driver, byText('short'), 'the recent project');
      await typeUnsavedInto(driver, 'main.tex', 'Hello.', 'Typed ');

      process.kill(app, 'SIGTERM');
      await waitFor(() => !processAlive(app), { what: 'the program to end', timeoutMs: 40000 });
      assert.match(readFileSync(join(project, 'main.tex'), 'utf8'), /Typed /);
    } finally {
      await driver.quit().catch(() => {});
      if (processAlive(app)) process.kill(app, 'SIGKILL');
      home.remove();
    }
  });
});
