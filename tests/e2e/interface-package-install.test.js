// A package missing from Debian's TeX Live, installed by the real tlmgr (user
// mode, in the app's fresh HOME) from a small signed local repository while a
// compile started from the toolbar runs: the package toasts, the status bar,
// the retried compile's PDF; the failure toast for a package the repository
// lacks; and no package work for a main file renamed away.
import assert from 'node:assert/strict';
import { existsSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, waitFor } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, writeRecentProject } from './support/test-home.js';
import { installQuietTexlab, makeTexLiveRepository, testToolsMissing } from './support/test-tools.js';
import { By, byText, click, gone, pressCtrl, visible } from './support/ui.js';

const usingPackage = (name) =>
  `\\documentclass{article}\n\\usepackage{${name}}\n\\begin{document}\n\\lumenodemo\n\\end{document}\n`;

// Installing runs tlmgr twice (search, install) and the engine twice.
const RUN_LIMIT_MS = 120000;

const COMPILE_BUTTON = By.xpath("//header//button[normalize-space()='Compile']");
const toastSaying = (type, text) =>
  By.xpath(`//*[@data-sonner-toast][@data-type='${type}'][.//*[@data-title][starts-with(normalize-space(), '${text}')]]`);

// Toasts come and go, and the status bar changes, faster than the driver
// polls: the page itself writes down each toast (kind and text, each change
// once), the most shown at one time, and each "Installing ..." text of the
// status bar.
const RECORD_SCRIPT = `
  const record = { toasts: [], mostToasts: 0, activities: [] };
  const look = () => {
    const shown = [...document.querySelectorAll('[data-sonner-toast]')]
      .filter((toast) => toast.dataset.removed !== 'true')
      .map((toast) => ({ type: toast.dataset.type, text: toast.querySelector('[data-title]')?.textContent ?? '' }));
    record.mostToasts = Math.max(record.mostToasts, shown.length);
    for (const toast of shown) {
      const last = record.toasts.at(-1);
      if (!last || last.type !== toast.type || last.text !== toast.text) record.toasts.push(toast);
    }
    const activity = document.querySelector('footer')?.innerText.match(/Installing \\S+\\.\\.\\./)?.[0];
    if (activity && record.activities.at(-1) !== activity) record.activities.push(activity);
  };
  window.__packageRecorder?.disconnect();
  window.__packageRecorder = new MutationObserver(look);
  window.__packageRecorder.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  window.__packageRecord = record;
`;

const startRecording = (driver) => driver.executeScript(RECORD_SCRIPT);
const recorded = (driver) => driver.executeScript('return window.__packageRecord');
const statusBar = (driver) => driver.executeScript("return document.querySelector('footer').innerText");

/**
 * The app with the project "letter" (main.tex using lumenodemo) open, in a fresh HOME whose tlmgr
 * installs from the local repository, for the describe block it is called in; `opened()` gives
 * { driver, project, home }.
 */
function letterOpened() {
  let service;
  let repository;
  let home;
  let project;
  let driver;
  before(async () => {
    service = await startDevService();
    repository = await makeTexLiveRepository();
    home = prepareHome();
    project = writeRecentProject(home, 'letter', { 'main.tex': usingPackage('lumenodemo') }, DEV_SERVICE_TOKEN);
    installQuietTexlab(home);
    driver = await startApp({
      // TEXMFHOME would move the user tree tlmgr installs into out of the fresh HOME.
      env: { LUMENO_SERVICE_URL: service.url, ...repository.environment, TEXMFHOME: null },
      home: home.path,
    });
    await click(driver, byText('letter'), 'the recent project');
    await visible(driver, byText('Explorer'));
  });
  after(async () => {
    await driver?.quit();
    await stopDevService(service);
    home?.remove();
    repository?.remove();
  });
  return () => ({ driver, project, home });
}

describe('a missing package installed during a compile', { skip: testToolsMissing() ?? false }, () => {
  const opened = letterOpened();
  let home;
  let project;
  let driver;

  before(async () => {
    ({ driver, project, home } = opened());
    await pressCtrl(driver, 'j');
    await visible(driver, By.css("[data-testid='output-panel']"), 'the output panel');
  });

  it('installs it with its toasts and status, then compiles again and shows the PDF', async () => {
    assert.match(await statusBar(driver), /Ready/);
    await startRecording(driver);
    await click(driver, COMPILE_BUTTON, 'the Compile button');

    await visible(driver, toastSaying('success', 'Installed lumenodemo'), 'the installed toast', RUN_LIMIT_MS);
    await saveScreenshot(driver, 'package-installed-toast');
    await visible(driver, byText('Compilation finished successfully.'), 'the retried run to succeed', RUN_LIMIT_MS);

    const record = await recorded(driver);
    assert.deepEqual(record.toasts, [
      { type: 'loading', text: 'Resolving package for lumenodemo.sty...' },
      { type: 'loading', text: 'Installing lumenodemo...' },
      { type: 'success', text: 'Installed lumenodemo' },
    ]);
    assert.equal(record.mostToasts, 1, 'each toast of the file replaces the one before in place');
    // While resolving, the status bar names the file; while installing, the package.
    assert.deepEqual(record.activities, ['Installing lumenodemo.sty...', 'Installing lumenodemo...']);
    assert.match(await statusBar(driver), /Ready/);
    assert.doesNotMatch(await statusBar(driver), /Installing/);
    assert.ok(existsSync(join(home.path, 'texmf', 'tex', 'latex', 'lumenodemo', 'lumenodemo.sty')), 'installed in the user tree');

    await visible(driver, byText('1 page'), 'the page count of the PDF', 20000);
    await waitFor(() => driver.executeScript("return document.querySelector('canvas[data-page=\"1\"]')?.width > 0"), {
      what: 'the first page drawn',
      timeoutMs: 20000,
    });
    await gone(driver, toastSaying('success', 'Installed lumenodemo'), 'the installed toast after its 4 s', 10000);
  });

  it('shows the failure toast for a package the repository lacks', async () => {
    writeFileSync(join(project, 'main.tex'), usingPackage('lumenoabsent'));
    await startRecording(driver);
    await click(driver, COMPILE_BUTTON, 'the Compile button');

    const failurePrefix = 'Failed to install lumenoabsent: tlmgr install failed: ';
    await visible(driver, toastSaying('error', failurePrefix), 'the failure toast', RUN_LIMIT_MS);
    await saveScreenshot(driver, 'package-failed-toast');
    // No second pass follows a failed install: the engine's lines stay and say what was missing, and
    // the run's last line comes after them (the list draws the rows in view: scrolled to its end).
    await visible(driver, By.xpath("//*[contains(text(), \"lumenoabsent.sty' not found\")]"), "the engine's error line", RUN_LIMIT_MS);
    await waitFor(
      () =>
        driver.executeAsyncScript(`
          const done = arguments[0];
          const list = document.querySelector('[data-testid="log-list"]');
          list.scrollTop = list.scrollHeight;
          requestAnimationFrame(() => requestAnimationFrame(() => done(list.textContent.includes('Compilation finished with errors.'))));
        `),
      { what: 'the run to end', timeoutMs: RUN_LIMIT_MS },
    );

    const record = await recorded(driver);
    assert.deepEqual(
      record.toasts.map((toast) => [toast.type, toast.type === 'error' ? toast.text.slice(0, failurePrefix.length) : toast.text]),
      [
        ['loading', 'Resolving package for lumenoabsent.sty...'],
        ['loading', 'Installing lumenoabsent...'],
        ['error', failurePrefix],
      ],
    );
    assert.equal(record.mostToasts, 1);
    assert.deepEqual(record.activities, ['Installing lumenoabsent.sty...', 'Installing lumenoabsent...']);
    assert.match(await statusBar(driver), /Ready/);
  });

  it('fails with the engine\'s error, looking up no package, once the main file is renamed', async () => {
    // The main file was chosen when the folder opened; the engine now reports it missing.
    renameSync(join(project, 'main.tex'), join(project, 'paper.tex'));
    await visible(driver, byText('paper.tex'), 'the renamed file in the tree');
    await gone(driver, toastSaying('error', 'Failed to install lumenoabsent'), 'the earlier failure toast', 10000);
    await startRecording(driver);
    await click(driver, COMPILE_BUTTON, 'the Compile button');

    await visible(driver, By.xpath("//*[contains(text(), \"I can't find file `main.tex'\")]"), "the engine's error line", RUN_LIMIT_MS);
    await visible(driver, byText('Compilation finished with errors.'), 'the run to end', RUN_LIMIT_MS);
    const record = await recorded(driver);
    assert.deepEqual(record.toasts, []);
    assert.deepEqual(record.activities, []);
    assert.match(await statusBar(driver), /Ready/);
  });
});

describe('a compile stopped while its package installs, and started again', { skip: testToolsMissing() ?? false }, () => {
  const opened = letterOpened();

  it('ends the installation\'s toast when it is done, not leaving it spinning', async () => {
    const { driver } = opened();
    const runButton = By.xpath("//header//button[normalize-space()='Compile' or normalize-space()='Compiling']");
    await startRecording(driver);
    await click(driver, COMPILE_BUTTON, 'the Compile button');
    await visible(driver, toastSaying('loading', 'Installing lumenodemo'), 'the installing toast', RUN_LIMIT_MS);
    await click(driver, runButton, 'the Stop button');
    await click(driver, COMPILE_BUTTON, 'the Compile button again');
    await visible(driver, toastSaying('success', 'Installed lumenodemo'), 'the installed toast', RUN_LIMIT_MS);
    await visible(driver, byText('1 page'), 'the PDF of the new run', RUN_LIMIT_MS);
    assert.deepEqual(
      (await recorded(driver)).toasts.map((toast) => toast.type),
      ['loading', 'loading', 'success'],
    );
    await gone(driver, By.css("[data-sonner-toast][data-type='loading']"), 'a spinning toast', 10000);
  });
});
