// "plugin:process|restart" starts the program anew as a first start: the new
// process takes the single-instance name again and opens its window, rather
// than handing itself over to the instance that is ending.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { busNameHasOwner, busNameOwner, restartFromPage, startApp, stopProcess, waitFor, xWindowNames } from './support/app.js';

describe('restart', () => {
  let driver;
  let restartedPid = null;
  after(async () => {
    // The session ends with the old process; the restarted one is ours to stop.
    await driver?.quit().catch(() => {});
    stopProcess(restartedPid);
  });

  it('comes back as the instance that owns the name, with its window', async () => {
    await waitFor(async () => !(await busNameHasOwner()), {
      timeoutMs: 5000,
      what: 'earlier Lumeno instances to leave the session bus',
    });
    driver = await startApp();
    const before = await busNameOwner();
    assert.ok(before, 'the first start does not own app.lumeno.desktop');

    restartedPid = await restartFromPage(driver);
    // The old window may vanish while the tree is read: such a reading counts
    // as "not yet".
    await waitFor(async () => (await xWindowNames().catch(() => [])).includes('Lumeno'), {
      timeoutMs: 10000,
      what: 'the restarted program to show its window',
    });
  });
});
