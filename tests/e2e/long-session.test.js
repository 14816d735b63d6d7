// A window that stays open between calls: the web engine tidies up its
// script contexts some seconds after a call, and the app must live through it.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, it } from 'node:test';
import { callCommand, startApp } from './support/app.js';

describe('a long session', () => {
  let driver;
  before(async () => {
    driver = await startApp();
  });
  after(async () => {
    await driver?.quit();
  });

  it('answers a call made 15 s after the one before', async () => {
    const call = () => callCommand(driver, 'plugin:app|name', {});
    assert.deepEqual(await call(), { ok: true, value: 'Lumeno' });
    await sleep(15000);
    assert.deepEqual(await call(), { ok: true, value: 'Lumeno' });
  });
});
