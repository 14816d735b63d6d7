// The update items of the account menu: a newer release offered by the
// update endpoint is downloaded and installed from the menu, which then
// offers the restart.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { readFile, readlink } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { busConnectionPid, busNameHasOwner, busNameOwner, startApp, stopProcess, waitFor } from './support/app.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareSignedUpdate } from './support/signed-update.js';
import { prepareHome, writeRecentProject } from './support/test-home.js';
import { byControl, byLabel, byText, click, typeUnsavedInto, visible } from './support/ui.js';

describe('the account menu offers a newer release', () => {
  let update;
  let home;
  let driver;
  let restartedPid = null;
  let project;

  before(async () => {
    update = await prepareSignedUpdate();
    home = prepareHome();
    project = writeRecentProject(home, 'paper', { 'main.tex': 'Hello.\n' }, 'release-tester-token');
    await waitFor(async () => !(await busNameHasOwner()), {
      timeoutMs: 5000,
      what: 'earlier Lumeno instances to leave the session bus',
    });
    driver = await startApp({ program: update.launcher, home: home.path });
  });

  after(async () => {
    await driver?.quit().catch(() => {});
    stopProcess(restartedPid);
    await update?.remove();
    home?.remove();
  });

  it('downloads and installs it from the menu, then offers the restart', async () => {
    await visible(driver, byControl('New Project'), 'the welcome screen');
    await click(driver, byLabel('Account'));
    await click(driver, byControl('Update available (v0.6.0)'), 'the update item', 15000);
    await waitFor(
      async () => {
        await click(driver, byLabel('Account'));
        const ready = await driver.findElements(byControl('Restart to update'));
        if (ready.length > 0) return true;
        await driver.actions().sendKeys('\uE00C').perform(); // Escape closes the menu again
        return false;
      },
      { what: '"Restart to update" in the menu', timeoutMs: 30000, intervalMs: 500 },
    );
    await saveScreenshot(driver, 'account-menu-restart-to-update');
    assert.equal(await readFile(path.join(update.installation, 'RELEASE-0.6.0'), 'utf8'), 'the new release\n');

    // Typing left unsaved in the project is written before the restart ends the page.
    await driver.actions().sendKeys('\uE00C').perform();
    await click(driver, byText('paper'), 'the recent project');
    await typeUnsavedInto(driver, 'main.tex', 'Hello.', 'Typed ');
    await click(driver, byLabel('Account'));

    // "Restart to update" starts the installed program: a new process owns the app's name.
    const before = await busNameOwner();
    await click(driver, byControl('Restart to update')).catch(() => {});
    let after = null;
    await waitFor(
      async () => {
        after = await busNameOwner();
        return after !== null && after !== before;
      },
      { timeoutMs: 20000, what: 'the restarted program' },
    );
    assert.match(readFileSync(path.join(project, 'main.tex'), 'utf8'), /Typed /);
    restartedPid = await busConnectionPid(after);
    assert.equal(await readlink(`/proc/${restartedPid}/exe`), path.join(update.installation, 'lumeno'));
  });
});
