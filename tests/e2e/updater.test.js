// The updater's shell side through the real bridge: a copy of the program in
// a temporary folder checks a stand-in update endpoint, downloads and
// installs a package signed with a key made here, and a restart starts the
// installed program.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFile, readlink, stat } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  busNameHasOwner,
  callCommand,
  openChannel,
  receivedMessages,
  restartFromPage,
  startApp,
  stopProcess,
  waitFor,
} from './support/app.js';
import { prepareSignedUpdate } from './support/signed-update.js';

// Runs the program plainly (no automation) and resolves with how it ended.
function runToEnd(program, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: 'ignore' });
    const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
    child.on('error', reject);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal });
    });
  });
}

describe('updater', () => {
  let work;
  let driver;
  let restartedPid = null;
  let installation;
  let packageSize;
  let update;

  before(async () => {
    update = await prepareSignedUpdate();
    ({ work, installation, packageSize } = update);
    await waitFor(async () => !(await busNameHasOwner()), {
      timeoutMs: 5000,
      what: 'earlier Lumeno instances to leave the session bus',
    });
    driver = await startApp({ program: update.launcher });
  });

  after(async () => {
    await driver?.quit().catch(() => {});
    stopProcess(restartedPid);
    await update?.remove();
  });

  it('finds, downloads and installs the newer release, and restarts into it', async () => {
    // The page checks for an update by itself when it starts, and only the last check's update
    // can be installed: the test's own check must come after the page's has been answered.
    const releaseChecks = async () => (await readFile(path.join(work, 'requests.log'), 'utf8').catch(() => ''))
      .split('\n')
      .filter((line) => line.includes('"/api/releases/latest"')).length;
    await waitFor(async () => (await releaseChecks()) >= 1 || undefined, { what: 'the page\'s own update check', timeoutMs: 15000 });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const found = await callCommand(driver, 'plugin:updater|check', {});
    assert.equal(found.ok, true, found.error);
    const { id, ...update } = found.value;
    assert.ok(Number.isInteger(id) && id > 0, `id ${id}`);
    assert.deepEqual(update, {
      currentVersion: '0.5.0',
      version: '0.6.0',
      date: '2026-12-01T10:00:00Z',
      body: 'Faster compiles.',
    });

    const onEvent = await openChannel(driver, 'updateEvents');
    const installed = await callCommand(driver, 'plugin:updater|download_and_install', { id, onEvent });
    assert.deepEqual(installed, { ok: true, value: null });
    const events = await waitFor(async () => {
      const messages = await receivedMessages(driver, 'updateEvents');
      return messages.at(-1)?.event === 'Finished' ? messages : false;
    }, { what: 'the Finished event' });
    assert.deepEqual(events[0], { event: 'Started', data: { contentLength: packageSize } });
    const received = events.slice(1, -1).reduce((sum, message) => {
      assert.equal(message.event, 'Progress');
      return sum + message.data.chunkLength;
    }, 0);
    assert.equal(received, packageSize);

    assert.equal(await readFile(path.join(installation, 'RELEASE-0.6.0'), 'utf8'), 'the new release\n');
    const previous = path.join(work, '.lumeno.previous');
    assert.ok((await stat(path.join(previous, 'lumeno'))).isFile(), 'the previous program is not kept');

    // A later start of the installed program (a link clicked before the restart) only hands
    // its arguments to the running window: the version that runs is still the previous one.
    const second = await runToEnd(path.join(installation, 'lumeno'), ['lumeno://auth/callback']);
    assert.deepEqual(second, { code: 0, signal: null });
    assert.ok((await stat(path.join(previous, 'lumeno'))).isFile(), 'a start that handed over removed the previous version');

    // The restart starts the installed file, not the replaced one.
    restartedPid = await restartFromPage(driver, { timeoutMs: 20000 });
    assert.equal(await readlink(`/proc/${restartedPid}/exe`), path.join(installation, 'lumeno'));
    // Once the installed program runs, the previous version goes.
    await waitFor(async () => stat(previous).then(() => false, () => true), {
      what: 'the previous version to be removed',
    });
  });
});
