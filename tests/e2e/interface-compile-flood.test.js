// A compile whose document prints without end, with the output panel open: the
// window must keep answering, and Stop must end the run while it floods.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { By } from './support/ui.js';
import {
  countDeliveries,
  deliveriesSettled,
  engineProcess,
  floodProjectOpened,
  pressStop,
  startFlood,
} from './support/flood.js';

describe('a compile that prints without end', () => {
  const opened = floodProjectOpened();

  it('is stopped by Stop while it floods, and the window answers throughout', { timeout: 600000 }, async () => {
    const { driver, appPid } = opened();
    await countDeliveries(driver);
    await startFlood(driver);
    // Long enough for an unchecked flood to bury the page under minutes of queued lines.
    await sleep(20000);
    assert.ok(engineProcess(appPid) !== undefined, 'the engine still runs after 20 s');

    // Limits far above what a working window needs (under a second): a wait past them means
    // the click queued behind the flood.
    const stopped = await pressStop(driver, appPid, 20000);
    assert.ok(stopped.engineGone < 20000, `the run ended ${stopped.engineGone} ms after Stop`);

    // Lines the page still had to handle once the click reached it: those queued up while the
    // click waited, and those sent before the engine ended. A flood held to the page's pace
    // leaves a few thousand; an unchecked one, millions.
    const counts = await deliveriesSettled(driver, 240000);
    const afterClick = counts.total - counts.atClick;
    assert.ok(afterClick < 100000, `${afterClick} messages were handled after the click reached the page`);

    const answered = await driver.executeScript('return document.title');
    assert.equal(typeof answered, 'string');
    const lastRows = await driver.executeScript(`
      const list = document.querySelector("[data-testid='log-list']");
      list.scrollTop = list.scrollHeight;
      return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() =>
        resolve([...list.querySelectorAll('[data-log-type]')].map((row) => row.textContent)))));
    `);
    assert.ok(lastRows.some((row) => row.startsWith('Flood line')), 'the flood\'s lines stay in the log');
    await driver.findElement(By.xpath("//header//button[normalize-space(.)='Compile']"));
  });
});
