// Compiling from the interface with Debian's TeX Live: the output panel, an
// error in an included chapter leading to its line, and the PDF's pages.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { busConnectionPid, busNameHasOwner, busNameOwner, processesWhere, startApp, stopProcess, waitFor, webProcessesOf } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { noisePng } from '../../bench/support/long_document.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, writeRecentProject } from './support/test-home.js';
import {
  By,
  Key,
  byControl,
  byLabel,
  byText,
  click,
  editorText,
  gone,
  inputFocused,
  pressCtrl,
  rightClick,
  typeText,
  visible,
} from './support/ui.js';

const MAIN = '\\documentclass{article}\n\\begin{document}\nFirst page.\n\\include{chapters/one}\n\\end{document}\n';
const BROKEN_CHAPTER = 'A line.\nAnother line.\n\\undefinedcommand here\n';

/**
 * A recent project of `files` in a home of its own, opened from the start screen for the
 * describe block it is called in; `opened()` gives { driver, project } once it is open.
 */
function openedProject(name, files) {
  let service;
  let home;
  let driver;
  let project;
  before(async () => {
    service = await startDevService();
    home = prepareHome();
    project = writeRecentProject(home, name, files, DEV_SERVICE_TOKEN);
    driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
    await click(driver, byText(name), 'the recent project');
    await visible(driver, byText('Explorer'));
  });
  after(async () => {
    await driver?.quit();
    await stopDevService(service);
    home?.remove();
  });
  return () => ({ driver, project });
}

describe('compiling from the interface', () => {
  const opened = openedProject('thesis', { 'main.tex': MAIN, 'chapters/one.tex': BROKEN_CHAPTER });
  let driver;
  let project;
  before(() => ({ driver, project } = opened()));

  it('shows the error of an included chapter, and a click opens the chapter at its line', async () => {
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('First page.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await pressCtrl(driver, 'j');
    await visible(driver, By.css("[data-testid='output-panel']"));
    // Before the first compile: both empty states.
    await visible(driver, byText('Compile to see output'), "the output panel's empty state");
    await visible(driver, byText('No preview'), "the PDF pane's empty state");
    await pressCtrl(driver, '\uE007'); // Ctrl+Enter
    const errorRow = await visible(
      driver,
      By.xpath("//*[@data-log-type='error'][contains(., 'chapters/one.tex:3:')]"),
      'the error row naming the chapter',
      60000,
    );
    await visible(driver, byText('Compilation finished with errors.'), 'the end of the run', 60000);
    await saveScreenshot(driver, 'output-panel-with-error');
    await errorRow.click();
    await waitFor(async () => (await editorText(driver))?.includes('\\undefinedcommand'), { what: 'the chapter in the editor' });
    await waitFor(
      async () => (await driver.executeScript("return document.querySelector('.monaco-editor .current-line') !== null")),
      { what: 'the caret line' },
    );
    const status = await driver.executeScript("return document.querySelector('footer').innerText");
    assert.match(status, /Ln 3, Col 1/);
  });

  it('shows the PDF of a clean compile', async () => {
    writeFileSync(join(project, 'chapters', 'one.tex'), 'A line.\n\\newpage\nSecond page.\n');
    // Compiled at once: the save before the compile must not put the editor's older, clean text
    // back over the change the watcher has not reported yet.
    await pressCtrl(driver, '\uE007');
    await visible(driver, byText('Compilation finished successfully.'), 'a successful run', 60000);
    const pages = await waitFor(
      async () => {
        const count = await driver.executeScript("return document.querySelectorAll('canvas[data-page]').length");
        return count >= 2 ? count : undefined;
      },
      { what: 'the PDF pages', timeoutMs: 20000 },
    );
    assert.ok(pages >= 2);
    // The header counts the document's pages, drawn near the view or not.
    const pageCount = execFileSync('pdfinfo', [join(project, '.lumeno', 'build', 'main.pdf')], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)[1];
    await visible(driver, byText(`${pageCount} pages`), "the PDF pane's page count");
    await waitFor(() => driver.executeScript("return document.querySelector('canvas[data-page=\"1\"]').width > 0"), {
      what: 'the first page drawn',
      timeoutMs: 20000,
    });
    await saveScreenshot(driver, 'pdf-preview');
  });

  it('keeps every page in view drawn while a recompile brings its new pages in', async () => {
    // The boundary of pages 1 and 2 in the middle of the pane: both are in view, and the new PDF
    // is swapped in once one of them is drawn. Set again until it holds: pages still coming in
    // from the last compile put back the position they were given.
    await waitFor(
      () =>
        driver.executeAsyncScript(`
          const done = arguments[0];
          const scroller = document.querySelector('[data-pdf-scroller]');
          const first = scroller.querySelector('canvas[data-page="1"]');
          const target = Math.round(first.offsetTop + first.offsetHeight - scroller.clientHeight / 2);
          scroller.scrollTop = target;
          requestAnimationFrame(() => requestAnimationFrame(() => done(Math.abs(scroller.scrollTop - target) < 2)));
        `),
      { what: 'the pane scrolled to the boundary of pages 1 and 2' },
    );
    // Every animation frame from here on: whether a page in view shows no text (a canvas without
    // pixels, or one sized and still being drawn), and which pages in view are the new PDF's (the
    // canvases shown now are marked as the old ones).
    await driver.executeScript(`
      const inked = (canvas) => {
        if (canvas.width === 0) return false;
        const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0 && data[i] < 128) return true;
        return false;
      };
      const watch = { blankFrames: 0, newPages: [] };
      window.__swapWatch = watch;
      for (const canvas of document.querySelectorAll('canvas[data-page]')) canvas.__old = true;
      const frame = () => {
        const scroller = document.querySelector('[data-pdf-scroller]');
        if (scroller) {
          const view = scroller.getBoundingClientRect();
          const inView = [...scroller.querySelectorAll('canvas[data-page]')].filter((canvas) => {
            const box = canvas.getBoundingClientRect();
            return box.bottom > view.top && box.top < view.bottom;
          });
          if (!inView.every(inked)) watch.blankFrames += 1;
          watch.newPages = inView.filter((canvas) => !canvas.__old).map((canvas) => canvas.dataset.page);
        }
        if (!watch.stop) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    `);
    writeFileSync(join(project, 'chapters', 'one.tex'), 'A changed line.\n\\newpage\nSecond page, changed.\n');
    await pressCtrl(driver, '\uE007');
    await visible(driver, byText('Compilation finished successfully.'), 'a successful run', 60000);
    await waitFor(() => driver.executeScript('return window.__swapWatch.newPages.join() === "1,2"'), {
      what: 'both pages in view from the new PDF',
      timeoutMs: 20000,
    });
    const blankFrames = await driver.executeScript('window.__swapWatch.stop = true; return window.__swapWatch.blankFrames');
    assert.equal(blankFrames, 0, 'frames in which a page in view showed no text');
  });

  it('draws the pages anew at the zoom a run of clicks ends on, and at 100% again after a reset', async () => {
    // Page 1's laid-out width (the zoom times its width in points), its canvas's pixels, and
    // whether it is the canvas marked before (the drawing at the zoom before).
    const pageOne = () =>
      driver.executeScript(`
        const canvas = document.querySelector('[data-pdf-scroller] canvas[data-page="1"]');
        const page = { width: parseFloat(canvas.style.width), pixels: canvas.width, shownWidth: canvas.clientWidth, before: canvas.__zoomBefore === true };
        canvas.__zoomBefore = true;
        return page;
      `);
    const atFirst = await pageOne();
    assert.ok(atFirst.shownWidth < 2 * atFirst.width, 'the pane is narrower than page 1 at 200%');
    for (let i = 0; i < 4; i += 1) await click(driver, byLabel('Zoom in'));
    await visible(driver, byText('200%'));
    const zoomed = await waitFor(
      async () => {
        const page = await pageOne();
        return page.width === 2 * atFirst.width && page.pixels > 0 && !page.before ? page : undefined;
      },
      { what: 'page 1 drawn anew at 200%', timeoutMs: 20000 },
    );
    // Shown at the pane's width, as at 100%: no more pixels than that width needs.
    assert.equal(zoomed.shownWidth, atFirst.shownWidth);
    assert.equal(zoomed.pixels, atFirst.pixels);
    await click(driver, byLabel('Reset zoom'));
    await visible(driver, byText('100%'));
    await waitFor(
      async () => {
        const page = await pageOne();
        return page.width === atFirst.width && page.pixels === atFirst.pixels && !page.before;
      },
      { what: 'page 1 drawn anew at 100%', timeoutMs: 20000 },
    );
  });

  it('draws a far page of a PDF written anew by another program', async () => {
    // Page 40 holds a figure of noise: its pixels are read only when the page is drawn.
    writeFileSync(join(project, 'noise.png'), noisePng(400, 40));
    writeFileSync(join(project, 'main.tex'), MAIN.replace('\\begin{document}', '\\usepackage{graphicx}\n\\begin{document}'));
    const pages = Array.from({ length: 60 }, (_, page) =>
      page === 38 ? '\\includegraphics[width=5cm]{noise.png}' : `Page ${page + 2}.`,
    );
    writeFileSync(join(project, 'chapters', 'one.tex'), `${pages.join('\n\\newpage\n')}\n`);
    await pressCtrl(driver, '\uE007');
    await visible(driver, byText('Compilation finished successfully.'), 'a successful run', 60000);
    await waitFor(
      () => driver.executeScript("return document.querySelectorAll('canvas[data-page]').length === 61"),
      { what: 'the new PDF shown', timeoutMs: 20000 },
    );
    const drawn = (page) => driver.executeScript(`return document.querySelector('canvas[data-page="${page}"]').width > 0`);
    await waitFor(() => drawn(1), { what: 'the first page drawn', timeoutMs: 20000 });
    assert.equal(await drawn(40), false, 'page 40 is far away and not drawn yet');
    // The same bytes written again make another version of the file: the parts not read yet can
    // no longer come from the version that is shown.
    const pdf = join(project, readdirSync(project, { recursive: true }).find((name) => name.endsWith('main.pdf')));
    writeFileSync(pdf, readFileSync(pdf));
    await driver.executeScript("document.querySelector('canvas[data-page=\"40\"]').scrollIntoView({ block: 'start' })");
    await waitFor(() => drawn(40), { what: 'page 40 drawn from the file as it is now', timeoutMs: 20000 });
  });
});

// The project's settings with automatic compiling on.
const AUTO_COMPILE_CONFIG = '{\n  "engine": "pdflatex",\n  "main_file": "main.tex",\n  "auto_compile": true\n}\n';

describe('compiling by itself after edits', () => {
  const opened = openedProject('letters', {
    'main.tex': '\\documentclass{article}\n\\begin{document}\nOne.\n\\end{document}\n',
    '.lumeno/config.json': AUTO_COMPILE_CONFIG,
  });

  it('compiles the text as typed, not as it was last saved', async () => {
    const { driver, project } = opened();
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('One.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await click(driver, By.css('.monaco-editor .view-lines'), 'the editor');
    await pressCtrl(driver, Key.HOME);
    await driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.END, Key.ENTER).perform();
    await typeText(driver, '\\newpage');
    // The suggestions for the typed command come a moment later; an Enter while they are open
    // would take one of them instead of starting the next line.
    await closeSuggestions(driver);
    await driver.actions().sendKeys(Key.ENTER).perform();
    await typeText(driver, 'Two.');
    // No compile asked for: the page count can only come from the run the edits started.
    await visible(driver, byText('2 pages'), 'the PDF of the typed text', 60000);
    assert.match(readFileSync(join(project, 'main.tex'), 'utf8'), /\\newpage\nTwo\./);
  });
});

describe('compiling by itself after edits of a chapter', () => {
  const opened = openedProject('report', {
    'main.tex': '\\documentclass{article}\n\\begin{document}\nOne.\n\\input{chapters/two}\n\\end{document}\n',
    'chapters/two.tex': 'In the chapter.\n',
    '.lumeno/config.json': AUTO_COMPILE_CONFIG,
  });

  it('compiles the edits of a chapter whose tab was left before the compile came', async () => {
    const { driver, project } = opened();
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('One.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='two.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('In the chapter.'), { what: 'the chapter in the editor' });
    await click(driver, By.css('.monaco-editor .view-lines'), 'the editor');
    await pressCtrl(driver, Key.END);
    await typeText(driver, 'Typed before leaving.');
    await click(driver, By.xpath("//*[@role='tab'][.//text()[normalize-space()='main.tex']]"), 'the tab of main.tex');
    const pdf = join(project, '.lumeno', 'build', 'main.pdf');
    await waitFor(
      // The engine may be writing the file: a PDF that cannot be read yet is asked again.
      () => pdfText(pdf).includes('Typed before leaving.'),
      { what: 'the chapter as typed in the PDF', timeoutMs: 60000, intervalMs: 500 },
    );
    assert.match(readFileSync(join(project, 'chapters', 'two.tex'), 'utf8'), /Typed before leaving\./);
    const chapterTab = await driver.findElement(By.xpath("//*[@role='tab'][.//text()[normalize-space()='two.tex']]"));
    assert.equal(await chapterTab.getAttribute('data-dirty'), 'false');
  });
});

describe('compiling by itself while a tab of a renamed folder holds edits', () => {
  const opened = openedProject('notebook', {
    'main.tex': '\\documentclass{article}\n\\begin{document}\nOne.\n\\end{document}\n',
    'chapters/notes.tex': 'Notes.\n',
    '.lumeno/config.json': AUTO_COMPILE_CONFIG,
  });

  it('keeps the tab\'s edits, writes nothing under the old folder, and goes on compiling other edits', async () => {
    const { driver, project } = opened();
    const treeRow = (name) => By.xpath(`//*[@data-testid='file-explorer']//*[normalize-space(text())='${name}']`);
    await click(driver, treeRow('main.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('One.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await click(driver, treeRow('notes.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Notes.'), { what: 'the notes in the editor' });
    // The tab of the notes keeps its path under the folder's old name.
    await rightClick(driver, await visible(driver, treeRow('chapters')));
    await click(driver, byControl('Rename'));
    await inputFocused(driver);
    await typeText(driver, `parts${Key.ENTER}`);
    await visible(driver, treeRow('parts'), 'the renamed folder');
    await click(driver, By.css('.monaco-editor .view-lines'), 'the editor');
    await pressCtrl(driver, Key.END);
    await typeText(driver, 'kept in the notes.');
    await click(driver, By.xpath("//*[@role='tab'][.//text()[normalize-space()='main.tex']]"), 'the tab of main.tex');
    // The compile these edits ask for cannot save the notes.
    await sleep(3000);

    await click(driver, By.css('.monaco-editor .view-lines'), 'the editor');
    await pressCtrl(driver, Key.HOME);
    await driver.actions().sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.END).perform();
    await typeText(driver, ' and more.');
    const pdf = join(project, '.lumeno', 'build', 'main.pdf');
    await waitFor(() => pdfText(pdf).includes('One. and more.'), {
      what: 'the edit of main.tex in the PDF',
      timeoutMs: 60000,
      intervalMs: 500,
    });
    assert.equal(existsSync(join(project, 'chapters')), false);
    assert.equal(readFileSync(join(project, 'parts', 'notes.tex'), 'utf8'), 'Notes.\n');
    const notesTab = await driver.findElement(By.xpath("//*[@role='tab'][.//text()[normalize-space()='notes.tex']]"));
    assert.equal(await notesTab.getAttribute('data-dirty'), 'true');
    await notesTab.click();
    await waitFor(async () => (await editorText(driver))?.includes('kept in the notes.'), { what: 'the notes as typed' });
  });
});

function pdfText(path) {
  try {
    return execFileSync('pdftotext', [path, '-'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
}

describe('a page far larger than the pane', () => {
  // A page 16,000 pt square, filled black: at 100% its canvas would pass the web view's limit.
  const POSTER =
    '\\documentclass{article}\n\\paperwidth=16000pt \\paperheight=16000pt\n\\pdfpagewidth=16000pt \\pdfpageheight=16000pt\n' +
    '\\usepackage{xcolor}\n\\pagecolor{black}\n' +
    '\\begin{document}\nPoster.\n\\end{document}\n';
  const opened = openedProject('poster', { 'main.tex': POSTER });

  it('is drawn, at a lower resolution than its zoom asks for', async () => {
    const { driver } = opened();
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('Poster.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await pressCtrl(driver, 'j');
    await pressCtrl(driver, '\uE007');
    await visible(driver, byText('Compilation finished successfully.'), 'a successful run', 60000);
    const canvas = await waitFor(
      () =>
        driver.executeScript(`
          const canvas = document.querySelector('canvas[data-page="1"]');
          if (!canvas || canvas.width === 0) return false;
          const [red, , , alpha] = canvas.getContext('2d').getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data;
          return alpha === 255 && red < 64 ? { width: canvas.width, height: canvas.height } : false;
        `),
      { what: 'the black page drawn', timeoutMs: 30000 },
    );
    assert.equal(canvas.width, canvas.height);
    assert.ok(canvas.width < 16000 * 1.5, `a canvas ${canvas.width} pixels wide`);
    await saveScreenshot(driver, 'pdf-poster-page');
  });
});

describe('compiling again and again', () => {
  const opened = openedProject('drafts', { 'main.tex': '\\documentclass{article}\n\\begin{document}\nDraft.\n\\end{document}\n' });

  it('ends the renderer worker that drew earlier PDFs, so a day of compiles does not keep them all', async () => {
    const { driver } = opened();
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('Draft.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await pressCtrl(driver, 'j');
    // Workers are told apart by the messages the page sends them, and counted as they end.
    await driver.executeScript(`
      const seen = new Set();
      window.__workers = { seen, ended: 0 };
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (...args) { seen.add(this); return post.apply(this, args); };
      const terminate = Worker.prototype.terminate;
      Worker.prototype.terminate = function () { window.__workers.ended += 1; return terminate.call(this); };
    `);
    for (let run = 1; run <= 10; run += 1) {
      await click(driver, By.css('.monaco-editor .view-lines'), 'the editor');
      await pressCtrl(driver, '\uE007');
      // The run empties the output panel as it starts: the end shown after that is its own.
      await gone(driver, byText('Compilation finished successfully.'), `run ${run - 1}'s end`);
      await visible(driver, byText('Compilation finished successfully.'), `run ${run}'s end`, 60000);
      await waitFor(() => driver.executeScript("return document.querySelector('canvas[data-page=\"1\"]')?.width > 0"), {
        what: `run ${run}'s page drawn`,
        timeoutMs: 20000,
      });
      await visible(driver, byControl('Compile'), `the compile button after run ${run}`);
    }
    const workers = await driver.executeScript('return { used: window.__workers.seen.size, ended: window.__workers.ended }');
    assert.ok(workers.ended >= 1, `a worker of the earlier PDFs ended (${JSON.stringify(workers)})`);
    assert.ok(workers.used - workers.ended <= 2, `at most two workers left running (${JSON.stringify(workers)})`);
  });
});

// A build nobody can see any more (its workspace or its page has gone) must not go on writing the
// build folder while a new workspace offers to compile: it is stopped as the stop command does.
describe('a build whose workspace or page goes away', () => {
  const ENDLESS = '\\def\\loop{\\loop}\\loop\n';
  const leavings = [
    {
      what: 'signing out',
      leave: async (driver) => {
        await click(driver, byLabel('Account'));
        await click(driver, byControl('Sign out'));
        await visible(driver, byControl('Sign in with Google'), 'the sign-in screen');
      },
    },
    {
      what: 'a refresh of the account that the service refuses',
      leave: async (driver, service) => {
        await service.setScenario({ scenario: 'rejected' });
        await click(driver, byLabel('Account'));
        await click(driver, byControl('Refresh account'));
        await visible(driver, byControl('Sign in with Google'), 'the sign-in screen');
      },
    },
    {
      what: 'the page loaded anew',
      leave: async (driver) => {
        await driver.navigate().refresh();
        await visible(driver, byControl('New Project'), 'the reloaded page', 20000);
      },
    },
    {
      // The window loads its page again; the driver's session ends with the old page.
      what: "the page's web process ending",
      leave: async (_driver, _service, app) => {
        const [web] = webProcessesOf(app);
        process.kill(web, 'SIGKILL');
        await waitFor(() => webProcessesOf(app).some((pid) => pid !== web), { what: 'the new web process', timeoutMs: 15000 });
        return { sessionLost: true };
      },
    },
  ];
  let service;
  before(async () => (service = await startDevService()));
  after(() => stopDevService(service));

  for (const { what, leave } of leavings) {
    it(`stops on ${what}`, async () => {
      await waitFor(async () => !(await busNameHasOwner()), { what: 'earlier instances to leave the bus', timeoutMs: 15000 });
      const home = prepareHome();
      const project = realpathSync(writeRecentProject(home, 'endless', { 'main.tex': ENDLESS }, DEV_SERVICE_TOKEN));
      const engines = () => processesWhere(({ name, folder }) => name === 'pdflatex' && folder() === project);
      const driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
      const app = await busConnectionPid(await busNameOwner());
      let left;
      try {
        await click(driver, byText('endless'), 'the recent project');
        await visible(driver, byText('Explorer'));
        await click(driver, byControl('Compile'));
        await visible(driver, byControl('Compiling'), 'the running build');
        await waitFor(() => engines().length > 0, { what: 'the engine', timeoutMs: 20000 });

        left = await leave(driver, service, app);
        await waitFor(() => engines().length === 0, { what: 'the engine stopped', timeoutMs: 10000 });
      } finally {
        await service.setScenario({ scenario: 'normal' });
        await driver.quit().catch(() => {});
        if (left?.sessionLost) stopProcess(app);
        home.remove();
      }
    });
  }
});

// Waits for the editor's suggestion list to open (briefly: none may come), then closes it.
async function closeSuggestions(driver) {
  const open = async () => (await driver.findElements(By.css('.suggest-widget.visible'))).length > 0;
  const until = Date.now() + 3000;
  while (!(await open()) && Date.now() < until) await sleep(50);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () => !(await open()), { what: 'the suggestions closed', timeoutMs: 5000 });
}
