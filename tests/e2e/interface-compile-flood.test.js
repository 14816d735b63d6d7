// A compile whose document prints without end, with the output panel open: the
// window must keep answering, and Stop must end the run while it floods. A long
// log that does end must still arrive whole.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { By } from './support/ui.js';
import {
  compileOffered,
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

const LONG_MAIN =
  '\\documentclass{article}\n\\begin{document}\nStart.\n' +
  '\\newcount\\n \\loop\\advance\\n by 1 \\typeout{Long line \\the\\n}\\ifnum\\n<100000\\repeat\n' +
  '\\undefinedcommand\n\\end{document}\n';

// The rows the list draws once scrolled to `where` (a scrollTop; the end when past it).
function rowsAt(driver, where) {
  return driver.executeScript(`
    const list = document.querySelector("[data-testid='log-list']");
    list.scrollTop = arguments[0];
    const rows = () => [...list.querySelectorAll('[data-log-type]')].sort((a, b) => a.offsetTop - b.offsetTop);
    // The list draws the rows of a new scroll position a frame or more after the scroll.
    const drawn = () => rows().some((row) => Math.abs(row.offsetTop - list.scrollTop) < list.clientHeight);
    return new Promise((resolve) => {
      let frames = 0;
      const check = () => {
        if (drawn() || ++frames > 120) resolve(rows().map((row) => [row.dataset.logType, row.textContent]));
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    });
  `, where);
}

describe('a long log that ends', () => {
  const opened = floodProjectOpened(LONG_MAIN);

  it('shows every line, the error row and the end of the run', { timeout: 300000 }, async () => {
    const { driver } = opened();
    await driver.executeScript(`
      const ipc = window.__LUMENO_IPC__;
      const deliver = ipc.deliver;
      const lines = { shown: 0, long: 0 };
      ipc.deliver = function (id, message) {
        const event = JSON.parse(message);
        if ((event.type === 'StdoutLine' || event.type === 'StderrLine') && event.line) {
          lines.shown += 1;
          if (event.line.startsWith('Long line ')) lines.long += 1;
        }
        return deliver.apply(this, arguments);
      };
      window.__longLines = lines;
    `);
    await startFlood(driver, 'Long line');
    await compileOffered(driver, 120000);

    const lines = await driver.executeScript('return window.__longLines');
    assert.equal(lines.long, 100000);
    const rows = await driver.executeScript(
      "return document.querySelector(\"[data-testid='log-list'] > div\").offsetHeight / 21",
    );
    assert.equal(Math.round(rows), lines.shown + 1, 'a row for every line and one for the run\'s end');

    const first = await rowsAt(driver, 0);
    assert.ok(first.some(([, text]) => text === 'Long line 1'));
    const last = await rowsAt(driver, 1e9);
    const end = last.findIndex(([, text]) => text === 'Long line 100000');
    assert.ok(end >= 0, 'the last of the lines is reachable');
    assert.deepEqual(last[end + 1], ['error', './main.tex:5: Undefined control sequence.']);
    assert.deepEqual(last.at(-1), ['error', 'Compilation finished with errors.']);
  });
});
