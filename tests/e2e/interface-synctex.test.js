// Between the PDF and its sources with Debian's TeX Live: a Ctrl+click on a
// page opens the included chapter at the paragraph's line, Ctrl+Alt+J flashes
// a box over the page of the caret's line, and a compile that never ends stops
// from the toolbar.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, waitFor } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, settingsRecord } from './support/test-home.js';
import { By, Key, byControl, byText, click, editorText, pressCtrl, visible } from './support/ui.js';

const MAIN = '\\documentclass{article}\n\\begin{document}\nFirst page.\n\\include{chapters/one}\n\\end{document}\n';
// One paragraph on one source line, long enough to fill the top of its page:
// a click anywhere there belongs to line 3.
const PARAGRAPH = 'The chapter opens with a paragraph that runs over many lines of the page. '.repeat(12).trim();
const CHAPTER = `% The only chapter.\n\n${PARAGRAPH}\n`;
const ENDLESS = '\\documentclass{article}\n\\begin{document}\nNever done.\n\\loop\\iftrue\\repeat\n\\end{document}\n';

/** A project of its own in a fresh home, opened from the start screen. */
async function openProject(files, service) {
  const home = prepareHome();
  const project = join(home.path, 'thesis');
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(join(project, name, '..'), { recursive: true });
    writeFileSync(join(project, name), text);
  }
  const settings = join(home.path, '.config', 'app.lumeno.desktop');
  mkdirSync(settings, { recursive: true });
  writeFileSync(
    join(settings, 'config.json'),
    JSON.stringify(settingsRecord({ auth_token: DEV_SERVICE_TOKEN, recent_projects: [project] })),
  );
  const driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  await click(driver, byText('thesis'), 'the recent project');
  await visible(driver, byText('Explorer'));
  await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
  return { home, project, driver };
}

function statusBar(driver) {
  return driver.executeScript("return document.querySelector('footer').innerText");
}

describe('moving between the PDF and its sources', () => {
  let service;
  let opened;
  let driver;

  before(async () => {
    service = await startDevService();
    opened = await openProject({ 'main.tex': MAIN, 'chapters/one.tex': CHAPTER }, service);
    driver = opened.driver;
    await waitFor(async () => (await editorText(driver))?.includes('First page.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await pressCtrl(driver, 'j');
    await visible(driver, By.css("[data-testid='output-panel']"));
    await pressCtrl(driver, '\uE007'); // Ctrl+Enter
    await visible(driver, byText('Compilation finished successfully.'), 'a successful run', 60000);
    await waitFor(
      async () => (await driver.executeScript("return document.querySelectorAll('canvas[data-page]').length")) >= 2,
      { what: 'the PDF pages', timeoutMs: 20000 },
    );
  });
  after(async () => {
    await driver?.quit();
    await stopDevService(service);
    opened?.home.remove();
  });

  it('opens the included chapter at the line of the paragraph Ctrl+clicked on its page', async () => {
    const page = await driver.findElement(By.css("canvas[data-page='2']"));
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'start' })", page);
    const { height } = await page.getRect();
    // The pointer's offset counts from the canvas's centre: a quarter down the page is in the paragraph.
    await driver
      .actions()
      .keyDown(Key.CONTROL)
      .move({ origin: page, x: 0, y: -Math.round(height / 4) })
      .click()
      .keyUp(Key.CONTROL)
      .perform();
    await waitFor(async () => (await editorText(driver))?.includes('The chapter opens'), {
      what: 'the chapter in the editor',
      timeoutMs: 10000,
    });
    await waitFor(async () => /Ln 3, Col 1/.test(await statusBar(driver)), { what: 'the caret on line 3' });
  });

  it('flashes a box over the page of the caret line on Ctrl+Alt+J', async () => {
    await waitFor(async () => (await editorText(driver))?.includes('The chapter opens'), { what: 'the chapter in the editor' });
    await click(driver, By.css('.monaco-editor .view-lines'), 'the editor');
    await pressCtrl(driver, Key.HOME);
    await driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN).perform();
    await waitFor(async () => /Ln 3, Col 1/.test(await statusBar(driver)), { what: 'the caret on line 3' });
    // The page of the paragraph away from the view, so the search has to bring it back.
    await driver.executeScript("document.querySelector(\"canvas[data-page='1']\").scrollIntoView({ block: 'start' })");

    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.ALT).sendKeys('j').keyUp(Key.ALT).keyUp(Key.CONTROL).perform();
    // The box is the pane's only element drawn in the highlight's colour; it fades after a moment.
    const placement = await waitFor(
      () =>
        driver.executeScript(`
          const box = [...document.querySelectorAll('div')].find((element) =>
            element.style.position === 'absolute' && element.style.background.includes('255, 213, 79'));
          if (!box) return false;
          const outer = (element) => { const r = element.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
          const pages = [...document.querySelectorAll('canvas[data-page]')].map((canvas) => ({ page: canvas.dataset.page, ...outer(canvas) }));
          return { box: outer(box), element: box, pages };
        `),
      { what: 'the highlight box', timeoutMs: 5000, intervalMs: 20 },
    );
    assert.ok(await placement.element.isDisplayed(), 'the box is displayed');
    const { box } = placement;
    const within = placement.pages.filter(
      (page) => box.left >= page.left - 1 && box.right <= page.right + 1 && box.top >= page.top - 1 && box.bottom <= page.bottom + 1,
    );
    assert.deepEqual(within.map((page) => page.page), ['2'], `the box ${JSON.stringify(box)} over page 2 of ${JSON.stringify(placement.pages)}`);
    // The picture once the smooth scroll has brought the page into view, before the box fades.
    await new Promise((resolve) => setTimeout(resolve, 700));
    await saveScreenshot(driver, 'pdf-forward-search');
  });
});

/** Whether a process still runs inside `folder` (the engine runs in the project's folder). */
function processRunsIn(folder) {
  const target = realpathSync(folder);
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .some((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/cwd`).startsWith(target);
      } catch {
        return false;
      }
    });
}

describe('stopping a compile', () => {
  let service;
  let opened;

  before(async () => {
    service = await startDevService();
    opened = await openProject({ 'main.tex': ENDLESS }, service);
  });
  after(async () => {
    await opened?.driver.quit();
    await stopDevService(service);
    opened?.home.remove();
  });

  it('stops a document that never ends from the Compile button', async () => {
    const { driver, project } = opened;
    await waitFor(async () => (await editorText(driver))?.includes('Never done.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await click(driver, byControl('Compile'), 'the Compile button');
    const button = await visible(driver, byControl('Compiling'), 'the button of a running compile', 10000);
    await waitFor(async () => /Compiling/.test(await statusBar(driver)), { what: 'the status bar of a running compile' });
    await driver.actions().move({ origin: button }).perform();
    await visible(driver, byText('Stop compilation'), 'the tooltip');
    // Well into the loop: the engine has started and is spinning.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.match(await statusBar(driver), /Compiling/);
    assert.ok(processRunsIn(project), 'the engine runs in the project folder');
    await button.click();
    await waitFor(async () => !/Compiling/.test(await statusBar(driver)), { what: 'the status bar to leave Compiling', timeoutMs: 5000 });
    await visible(driver, byControl('Compile'), 'the Compile button again');
    await waitFor(() => !processRunsIn(project), { what: 'the engine to end', timeoutMs: 5000 });
  });
});
