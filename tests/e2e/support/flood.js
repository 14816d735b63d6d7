// A document whose compile prints without end, opened and compiled in the real
// window with the output panel showing; shared by the test that stops such a
// run and the bench that measures it.
import { after, before } from 'node:test';
import { busConnectionPid, busNameOwner, startApp, waitFor } from './app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './dev-service.js';
import { prepareHome, writeRecentProject } from './test-home.js';
import { By, byText, click, editorText, pressCtrl, visible } from './ui.js';
import { descendantNamed } from '../../../bench/support/process_memory.js';

export const FLOOD_MAIN =
  '\\documentclass{article}\n\\begin{document}\nStart.\n' +
  '\\newcount\\n \\loop\\advance\\n by 1 \\typeout{Flood line \\the\\n}\\iftrue\\repeat\n' +
  '\\end{document}\n';

const COMPILE_BUTTON = By.xpath("//header//button[normalize-space(.)='Compile' or normalize-space(.)='Compiling']");

/**
 * The app with a project of one main.tex (the flood by default) open for the block it is called
 * in; `opened()` gives { driver, appPid } once it is.
 */
export function floodProjectOpened(mainTex = FLOOD_MAIN) {
  let opened;
  before(async () => {
    opened = await openFloodProject(mainTex);
  });
  after(async () => {
    await opened?.close();
  });
  return () => opened;
}

async function openFloodProject(mainTex) {
  const service = await startDevService();
  const home = prepareHome();
  writeRecentProject(home, 'flood', { 'main.tex': mainTex }, DEV_SERVICE_TOKEN);
  const driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  const close = async () => {
    await driver.quit();
    await stopDevService(service);
    home.remove();
  };
  await click(driver, byText('flood'), 'the recent project');
  await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
  await waitFor(async () => (await editorText(driver))?.includes('\\begin{document}'), { what: 'main.tex in the editor', timeoutMs: 30000 });
  await pressCtrl(driver, 'j');
  await visible(driver, By.css("[data-testid='output-panel']"));
  const appPid = await busConnectionPid(await busNameOwner());
  return { driver, appPid, close };
}

/**
 * Counts the channel messages the page handles, and notes the count when a click reaches the
 * page: what is handled after it was queued behind the click, or sent after it.
 */
export async function countDeliveries(driver) {
  await driver.executeScript(`
    const ipc = window.__LUMENO_IPC__;
    const deliver = ipc.deliver;
    const counts = { total: 0, atClick: null };
    ipc.deliver = function (...args) {
      counts.total += 1;
      return deliver.apply(this, args);
    };
    document.addEventListener('click', () => { counts.atClick ??= counts.total; }, true);
    window.__floodCounts = counts;
  `);
}

export function deliveryCounts(driver) {
  return driver.executeScript('return window.__floodCounts');
}

/** Waits until the page has handled no message for a second; gives the counts then. */
export async function deliveriesSettled(driver, timeoutMs) {
  let last = -1;
  return waitFor(
    async () => {
      const counts = await deliveryCounts(driver);
      const settled = counts.total === last;
      last = counts.total;
      return settled ? counts : undefined;
    },
    { what: 'the page to handle its last message', timeoutMs, intervalMs: 1000 },
  );
}

/** Starts the compile and returns once a row starting with `linePrefix` shows in the log. */
export async function startFlood(driver, linePrefix = 'Flood line') {
  await pressCtrl(driver, '\uE007'); // Ctrl+Enter
  await visible(driver, By.xpath(`//*[@data-testid='log-list']//*[starts-with(., '${linePrefix}')]`), 'the flood in the log', 60000);
}

export function engineProcess(appPid) {
  return descendantNamed(appPid, 'pdflatex');
}

/** Waits until the toolbar's button offers Compile (no run under way). */
export function compileOffered(driver, timeoutMs) {
  return waitFor(async () => (await (await driver.findElement(COMPILE_BUTTON)).getText()).trim() === 'Compile', {
    what: 'the toolbar to offer Compile again',
    timeoutMs,
    intervalMs: 100,
  });
}

/**
 * Presses the toolbar's button while it shows "Compiling" and waits until it shows "Compile"
 * again and the engine is gone; gives the milliseconds from the press to each.
 */
export async function pressStop(driver, appPid, timeoutMs) {
  const pressed = Date.now();
  await (await driver.findElement(COMPILE_BUTTON)).click();
  await compileOffered(driver, timeoutMs);
  const buttonBack = Date.now() - pressed;
  await waitFor(() => engineProcess(appPid) === undefined, { what: 'the engine to end', timeoutMs, intervalMs: 100 });
  return { buttonBack, engineGone: Date.now() - pressed };
}
