// The process that renders the page can die (WebKit ends it on some hostile
// pages): the window loads the page again once, and gives up with a native
// message when it dies again at once, instead of staying blank for ever.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { busConnectionPid, busNameHasOwner, busNameOwner, processAlive, startApp, waitFor, webProcessesOf, xWindowNames } from './support/app.js';

const appOutput = () => readFileSync(join(process.env.HOME, 'webdriver.log'), 'utf8');

describe('the page process ending', () => {
  let driver;
  let appPid = null;
  after(async () => {
    await driver?.quit().catch(() => {});
    if (appPid !== null && processAlive(appPid)) process.kill(appPid, 'SIGTERM');
  });

  it('is answered by one reload, then by a message when it ends again at once', async () => {
    await waitFor(async () => !(await busNameHasOwner()), { what: 'earlier instances to leave the bus' });
    driver = await startApp();
    appPid = await busConnectionPid(await busNameOwner());
    // The window's own name, once per top-level window that carries it.
    const lumenoWindows = async () => (await xWindowNames()).filter((name) => name === 'Lumeno').length;
    const windowsBefore = await lumenoWindows();

    const first = await waitFor(() => webProcessesOf(appPid)[0], { what: 'the web process' });
    process.kill(first, 'SIGKILL');
    await waitFor(() => appOutput().includes("The page's web process ended (it crashed); loading the page again"), {
      what: 'the reload line on standard error',
    });
    const second = await waitFor(() => webProcessesOf(appPid).find((pid) => pid !== first), {
      timeoutMs: 10000,
      what: 'a new web process for the reloaded page',
    });
    assert.ok(processAlive(appPid), 'the app ended');
    // Killed while it starts, a web process takes the whole app with it
    // (WebKit's own check); it must be up first. The driver's session went
    // with the first process, so a few seconds stand for "loaded".
    await sleep(3000);

    process.kill(second, 'SIGKILL');
    await waitFor(
      () => appOutput().includes("The page's web process ended again at once (it crashed); closing the window"),
      { what: 'the closing line on standard error' },
    );
    await waitFor(async () => (await lumenoWindows()) > windowsBefore, {
      what: 'the native message window',
    });
    assert.ok(processAlive(appPid), 'the app ended before its message was read');
  });
});
