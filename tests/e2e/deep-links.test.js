// A second start of the program hands its lumeno:// links to the running
// window, which emits one "deep-link-url" event per link.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { chmodSync, copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { busNameHasOwner, listenToEvent, lumenoBinary, receivedMessages, startApp, waitFor } from './support/app.js';
import { prepareHome } from './support/test-home.js';

// Runs the program without --automation and resolves with how it ended.
function startPlain(args, timeoutMs) {
  return new Promise((resolve, reject) => {
    const child = spawn(lumenoBinary(), args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the second start did not exit within ${timeoutMs} ms; stderr: ${stderr}`));
    }, timeoutMs);
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stderr });
    });
  });
}

describe('deep links', () => {
  let driver;
  before(async () => {
    // The window under test must be the one later starts hand over to, so no
    // other instance may hold the name: wait for earlier windows to be gone.
    await waitFor(async () => !(await busNameHasOwner()), {
      timeoutMs: 5000,
      what: 'earlier Lumeno instances to leave the session bus',
    });
    driver = await startApp();
  });
  after(async () => {
    await driver?.quit();
  });

  it('reaches the running window once per lumeno:// argument, in order', async () => {
    assert.ok(await busNameHasOwner(), 'the automation-driven instance does not own app.lumeno.desktop');

    const listen = await listenToEvent(driver, 'deep-link-url', '__e2eDeepLinks');
    assert.equal(listen.ok, true, `plugin:event|listen rejected: ${listen.error}`);
    assert.equal(typeof listen.value, 'number', `listen resolved with ${JSON.stringify(listen.value)}`);

    const second = await startPlain(['lumeno://a', 'x', 'LUMENO://b', 'lumeno://'], 10000);
    assert.deepEqual({ code: second.code, signal: second.signal }, { code: 0, signal: null }, second.stderr);

    const expected = ['lumeno://a', 'lumeno://'];
    await waitFor(async () => (await receivedMessages(driver, '__e2eDeepLinks')).length >= expected.length, {
      timeoutMs: 5000,
      what: `${expected.length} deep-link-url events`,
    });
    await sleep(300); // anything extra would have arrived by now
    const messages = await receivedMessages(driver, '__e2eDeepLinks');
    assert.deepEqual(
      messages,
      expected.map((payload) => ({ event: 'deep-link-url', id: listen.value, payload })),
    );
  });
});

// The desktop opens a lumeno:// link through the entry the first start wrote,
// which must name the running program wherever it was unpacked.
describe('links opened by the desktop', () => {
  const folders = ['Lumeno Apps', 'Lumeno 100% "fast" $HOME #1 ü', 'tools/%u'];
  for (const name of folders) {
    it(`reach a window started from "${name}"`, async () => {
      await waitFor(async () => !(await busNameHasOwner()), {
        timeoutMs: 5000,
        what: 'earlier Lumeno instances to leave the session bus',
      });
      const home = prepareHome();
      let driver;
      try {
        const program = join(home.path, name, 'lumeno');
        mkdirSync(dirname(program), { recursive: true });
        copyFileSync(lumenoBinary(), program);
        chmodSync(program, 0o755);
        driver = await startApp({ program, home: home.path });
        const listen = await listenToEvent(driver, 'deep-link-url', '__e2eDesktopLinks');
        assert.equal(listen.ok, true, `plugin:event|listen rejected: ${listen.error}`);

        const link = 'lumeno://auth/callback?token=abc';
        await promisify(execFile)('gio', ['open', link], { env: { ...process.env, HOME: home.path }, timeout: 15000 });
        await waitFor(async () => (await receivedMessages(driver, '__e2eDesktopLinks')).length >= 1, {
          what: 'the deep-link-url event of the opened link',
        });
        assert.deepEqual(await receivedMessages(driver, '__e2eDesktopLinks'), [
          { event: 'deep-link-url', id: listen.value, payload: link },
        ]);
      } finally {
        await driver?.quit();
        home.remove();
      }
    });
  }
});
