// The workspace of an open project in the real window: the recent list, the
// title, the tree's create, rename and delete, editing and saving, and tabs
// reacting to changes on disk.
import assert from 'node:assert/strict';
import { cpSync, existsSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, waitFor, xWindowNames } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, writeRecentProject } from './support/test-home.js';
import {
  By,
  byControl,
  byText,
  click,
  decodeWindowName,
  editorText,
  gone,
  inputFocused,
  Key,
  pressCtrl,
  rightClick,
  typeText,
  visible,
} from './support/ui.js';

const MAIN = '\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n';
// A paragraph written as one line: the ten wrapped lines before the caret at its end hold more
// than the 500 characters the editor used to cut its screen-reader text at, so typing there used to
// rewrite that text on every key; the stepped window leaves it as the typing made it.
const PARAGRAPH = `Start.\n${'A sentence of the paragraph, written on one line. '.repeat(45).slice(0, 2223)}`;

// A file written by an editor that starts its files with a byte-order mark and ends lines with CRLF.
const MARKED = '\uFEFFMarked.\r\n';

describe('the workspace', () => {
  let service;
  let home;
  let driver;
  let project;

  before(async () => {
    service = await startDevService();
    home = prepareHome();
    project = writeRecentProject(
      home,
      'paper',
      {
        'main.tex': MAIN,
        'chapters/one.tex': 'Chapter one.\n',
        'refs.bib': '@article{k, title = {T}}\n',
        'empty.tex': '',
        'paragraph.tex': PARAGRAPH,
        '.latexmkrc': '$pdf_mode = 1;\n',
        'marked.tex': MARKED,
        'ends.tex': 'One.\r\nTwo.\r\n',
        'latin.tex': 'Text.\n',
        'slow.tex': 'Read slowly.\n',
        'moved.tex': 'Text to move.\n',
        'gone.tex': 'Text to delete.\n',
        'draft.tex': 'Draft to drop.\n',
      },
      DEV_SERVICE_TOKEN,
    );
    driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  });
  after(async () => {
    await driver?.quit();
    await stopDevService(service);
    home?.remove();
  });

  const titles = async () => (await xWindowNames()).map(decodeWindowName);
  // The editor colours matched brackets by their depth; a text written whole into a shown model
  // (a file's first read, a reload) must come out coloured too.
  const bracketsColoured = () =>
    waitFor(async () => (await driver.findElements(By.css('.view-lines [class*="bracket-highlighting-"]'))).length > 0, {
      what: 'coloured brackets',
    });
  // The explorer's own menu (New File, New Folder) opens on its blank area below the rows, which a
  // click at its middle would miss once the rows reach there.
  const rightClickTreeBlank = async () => {
    const explorer = await visible(driver, By.css("[data-testid='file-explorer']"));
    const { height } = await explorer.getRect();
    await driver.actions().move({ origin: explorer, x: 0, y: Math.floor(height / 2) - 8 }).contextClick().perform();
  };
  const treeRow = (name) => By.xpath(`//*[@data-testid='file-explorer']//*[normalize-space(text())='${name}']`);

  it('opens a recent project, and the title names it', async () => {
    await click(driver, byText('paper'), 'the recent project');
    await visible(driver, byText('Explorer'));
    await waitFor(async () => (await titles()).includes('Lumeno \u2014 paper'), { what: 'the title with the project' });
  });

  it('opens a file in a tab, and the title names the file', async () => {
    await click(driver, treeRow('main.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Hello.'), { what: 'the file in the editor', timeoutMs: 20000 });
    await bracketsColoured();
    await waitFor(async () => (await titles()).includes('Lumeno \u2014 paper \u2014 main.tex'), { what: 'the title with the file' });
    await saveScreenshot(driver, 'workspace-with-file');
  });

  it('saves typed text with Ctrl+S', async () => {
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, '% typed');
    await visible(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
    await pressCtrl(driver, 's');
    await waitFor(() => readFileSync(join(project, 'main.tex'), 'utf8').endsWith('% typed'), { what: 'the text on disk' });
    await gone(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
  });

  it('saves the keys typed just before Ctrl+S, in the same burst', async () => {
    // The editor reports its changes after the next paint: a save must not wait for that report.
    // (Two keys only: the next case relies on where the caret stands.)
    await driver.actions().sendKeys('!!').keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    await waitFor(() => readFileSync(join(project, 'main.tex'), 'utf8').endsWith('% typed!!'), { what: 'the text on disk' });
    await gone(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
  });

  it('reloads a clean tab changed on disk, and keeps a dirty tab\'s edits', async () => {
    writeFileSync(join(project, 'main.tex'), `${MAIN}% changed outside\n`);
    await waitFor(async () => (await editorText(driver))?.includes('% changed outside'), { what: 'the reloaded text' });
    await bracketsColoured();

    await typeText(driver, 'X');
    await visible(driver, By.css('[data-dirty="true"]'));
    writeFileSync(join(project, 'main.tex'), 'replaced outside\n');
    // The watcher reports after its debounce; give it time to have come.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    // The caret stayed where it was across the reload: the typed X sits in the reloaded line.
    const shown = await editorText(driver);
    assert.ok(!shown.includes('replaced outside'), shown);
    assert.ok(shown.includes('X') && shown.includes('outside'), shown);
    await visible(driver, By.css('[data-dirty="true"]'));
  });

  it('reads a closed file anew when it was changed on disk', async () => {
    await click(driver, treeRow('one.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Chapter one.'), { what: 'the chapter in the editor' });
    await driver.executeScript("document.querySelector('[aria-label=\"Close one.tex\"]').click()");
    await gone(driver, By.xpath("//*[@role='tab'][.//text()[normalize-space()='one.tex']]"), 'the chapter tab');
    writeFileSync(join(project, 'chapters', 'one.tex'), 'Chapter one, rewritten.\n');
    // The watcher reports after its debounce; give it time to have come.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await click(driver, treeRow('one.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('rewritten'), { what: 'the rewritten chapter' });
    // Shown as the disk holds it, not as an edit: the tab is clean and the file keeps its bytes.
    await new Promise((resolve) => setTimeout(resolve, 500));
    const tab = await driver.findElement(By.xpath("//*[@role='tab'][.//text()[normalize-space()='one.tex']]"));
    assert.equal(await tab.getAttribute('data-dirty'), 'false');
    assert.equal(readFileSync(join(project, 'chapters', 'one.tex'), 'utf8'), 'Chapter one, rewritten.\n');
  });

  it('takes no keys for a file whose text is still being read, so a save cannot write them over it', async () => {
    // A slow disk, played by the page's calls: the read of slow.tex is answered two seconds late.
    await driver.executeScript(`
      const handler = window.webkit.messageHandlers.lumeno;
      const post = handler.postMessage.bind(handler);
      handler.postMessage = (text) =>
        text.includes('"read_file"') && text.includes('slow.tex')
          ? new Promise((resolve) => setTimeout(resolve, 2000)).then(() => post(text))
          : post(text);
    `);
    const pane = await driver.executeScript(
      "const r = document.querySelector('.monaco-editor').getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };",
    );
    try {
      await click(driver, treeRow('slow.tex'));
      await new Promise((resolve) => setTimeout(resolve, 300));
      // The editor's pane is clicked and typed into while the read is under way.
      await driver.actions().move({ origin: 'viewport', x: pane.x, y: pane.y }).click().sendKeys('Q').perform();
      await waitFor(async () => (await editorText(driver))?.includes('Read slowly.'), { what: 'the slow file in the editor' });
      assert.equal(await editorText(driver), 'Read slowly.');
      await pressCtrl(driver, 's');
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(readFileSync(join(project, 'slow.tex'), 'utf8'), 'Read slowly.\n');
    } finally {
      await driver.executeScript('delete window.webkit.messageHandlers.lumeno.postMessage');
    }
  });

  it('types into a paragraph written as one long line, and saves what was typed', async () => {
    await click(driver, treeRow('paragraph.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Start.'), { what: 'the paragraph in the editor' });
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, ` abc${Key.BACK_SPACE}de ${'x'.repeat(30)} end`);
    await pressCtrl(driver, 's');
    const expected = `${PARAGRAPH} abde ${'x'.repeat(30)} end`;
    await waitFor(() => readFileSync(join(project, 'paragraph.tex'), 'utf8') === expected, { what: 'the typed text on disk' });
  });

  it('names the caret of the file shown, not the one of the file shown before', async () => {
    const statusBar = () => driver.executeScript("return document.querySelector('footer').innerText");
    // The caret stands at the end of the paragraph's long second line.
    await waitFor(async () => /Ln 2, Col \d{4}/.test(await statusBar()), { what: 'the caret at the paragraph\'s end' });
    // An empty file: its text arriving moves no caret either.
    await click(driver, treeRow('empty.tex'));
    await waitFor(async () => (await editorText(driver)) === '', { what: 'empty.tex in the editor' });
    await waitFor(async () => /Ln 1, Col 1\b/.test(await statusBar()), { what: 'the caret of empty.tex' });
  });

  it('keeps a file\'s byte-order mark through an edit, a save and a reload from disk', async () => {
    const marked = join(project, 'marked.tex');
    await click(driver, treeRow('marked.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Marked.'), { what: 'the marked file in the editor' });
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, '%');
    await pressCtrl(driver, 's');
    await waitFor(() => readFileSync(marked, 'utf8') === `${MARKED}%`, { what: 'the typed text after the mark on disk' });

    writeFileSync(marked, '\uFEFFRewritten.\r\n');
    await waitFor(async () => (await editorText(driver))?.includes('Rewritten.'), { what: 'the reloaded text' });
    // The reloaded text is the file's own: nothing to save, and a save writes nothing back.
    await new Promise((resolve) => setTimeout(resolve, 500));
    const tab = await driver.findElement(By.xpath("//*[@role='tab'][.//text()[normalize-space()='marked.tex']]"));
    assert.equal(await tab.getAttribute('data-dirty'), 'false');
    await pressCtrl(driver, 's');
    await pressCtrl(driver, Key.END);
    await typeText(driver, '!');
    await pressCtrl(driver, 's');
    await waitFor(() => readFileSync(marked, 'utf8') === '\uFEFFRewritten.\r\n!', { what: 'one mark before the saved text' });
  });

  it('reloads a file with mixed line ends as it is, without an edit for a save to write', async () => {
    const ends = join(project, 'ends.tex');
    await click(driver, treeRow('ends.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('One.'), { what: 'the file in the editor' });
    const mixed = 'One.\r\nTwo, changed outside.\nThree.\r\n';
    writeFileSync(ends, mixed);
    await waitFor(async () => (await editorText(driver))?.includes('changed outside'), { what: 'the reloaded text' });
    await new Promise((resolve) => setTimeout(resolve, 500));
    const tab = await driver.findElement(By.xpath("//*[@role='tab'][.//text()[normalize-space()='ends.tex']]"));
    assert.equal(await tab.getAttribute('data-dirty'), 'false');
    // A save (also the one before each compile) leaves the line ends as they were.
    await pressCtrl(driver, 's');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(readFileSync(ends, 'utf8'), mixed);
  });

  it('takes no edits of a clean tab once another program has written bytes into its file that are not text', async () => {
    const latin = join(project, 'latin.tex');
    await click(driver, treeRow('latin.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Text.'), { what: 'the file in the editor' });
    // Saved by a program in a single-byte code page: "ä" as the one byte 0xE4.
    const bytes = Buffer.from('Text, r\xe4written.\n', 'latin1');
    writeFileSync(latin, bytes);
    // The watcher reports after its debounce; give it time to have come.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, 'X');
    await pressCtrl(driver, 's');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(readFileSync(latin), bytes);
    const tab = await driver.findElement(By.xpath("//*[@role='tab'][.//text()[normalize-space()='latin.tex']]"));
    assert.equal(await tab.getAttribute('data-dirty'), 'false');
  });

  it('with the last tab closed, neither the title nor the status bar names a file or a caret', async () => {
    const statusBar = () => driver.executeScript("return document.querySelector('footer').innerText");
    await click(driver, treeRow('main.tex'));
    await click(driver, By.css('.monaco-editor .view-lines'));
    await waitFor(async () => /Ln \d+, Col \d+/.test(await statusBar()), { what: 'the caret in the status bar' });
    // The close buttons show on hover only: the pointer goes to each before the click. The active
    // tab's is taken, as the strip keeps that tab in view.
    for (let tabsLeft = 10; tabsLeft > 0; tabsLeft -= 1) {
      const [close] = await driver.findElements(By.css('[aria-selected="true"] [aria-label^="Close "][type="button"]'));
      if (!close) break;
      await driver.actions().move({ origin: close }).click().perform();
    }
    await visible(driver, byText('No file open'));
    await waitFor(async () => (await titles()).includes('Lumeno \u2014 paper'), { what: 'the title without a file' });
    await waitFor(async () => !/Ln \d+/.test(await statusBar()), { what: 'the status bar without a caret' });
  });

  it('creates, renames and deletes a file in the tree', async () => {
    await rightClickTreeBlank();
    await click(driver, byControl('New File'));
    await inputFocused(driver);
    await typeText(driver, 'notes.tex' + Key.ENTER);
    await waitFor(() => existsSync(join(project, 'notes.tex')), { what: 'notes.tex on disk', timeoutMs: 10000 });
    await visible(driver, treeRow('notes.tex'));

    await rightClick(driver, await visible(driver, treeRow('notes.tex')));
    await click(driver, byControl('Rename'));
    // The name without its extension is selected: typing replaces it.
    await inputFocused(driver);
    await typeText(driver, 'ideas' + Key.ENTER);
    await waitFor(() => existsSync(join(project, 'ideas.tex')) && !existsSync(join(project, 'notes.tex')), {
      what: 'the file renamed on disk',
    });

    await rightClick(driver, await visible(driver, treeRow('ideas.tex')));
    await click(driver, byControl('Delete'));
    await waitFor(() => !existsSync(join(project, 'ideas.tex')), { what: 'the file deleted' });
    await gone(driver, treeRow('ideas.tex'));
  });

  it('leaves the keys of an input method\'s conversion to it while a new file is named', async () => {
    await rightClickTreeBlank();
    await click(driver, byControl('New File'));
    await inputFocused(driver);
    await typeText(driver, 'kenkyuu.tex');
    // Enter takes the conversion and Escape drops it: neither names the file nor gives up naming it.
    for (const key of ['Enter', 'Escape']) {
      await driver.executeScript(
        "document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], isComposing: true, bubbles: true }))",
        key,
      );
    }
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(existsSync(join(project, 'kenkyuu.tex')), false);
    await typeText(driver, Key.ENTER);
    await waitFor(() => existsSync(join(project, 'kenkyuu.tex')), { what: 'kenkyuu.tex on disk', timeoutMs: 10000 });
    await rightClick(driver, await visible(driver, treeRow('kenkyuu.tex')));
    await click(driver, byControl('Delete'));
    await waitFor(() => !existsSync(join(project, 'kenkyuu.tex')), { what: 'the file deleted' });
  });

  it('refuses a name that exists beside it, before anything is written', async () => {
    await rightClickTreeBlank();
    await click(driver, byControl('New File'));
    await inputFocused(driver);
    await typeText(driver, 'refs.bib' + Key.ENTER);
    await visible(driver, byText('A file or folder named refs.bib already exists here'));
    await typeText(driver, Key.ESCAPE);
    assert.equal(readFileSync(join(project, 'refs.bib'), 'utf8'), '@article{k, title = {T}}\n');

    // A file the tree does not list is not among the names the input checks: the action must see
    // it before emptying it. The input closes once the action has run.
    await rightClickTreeBlank();
    await click(driver, byControl('New File'));
    await inputFocused(driver);
    await typeText(driver, '.latexmkrc' + Key.ENTER);
    // Counted in the page: an element handle of the input can go stale while it closes.
    await waitFor(() => driver.executeScript("return document.querySelectorAll(\"[data-testid='file-explorer'] input\").length === 0"), {
      what: 'the input closed',
    });
    assert.equal(readFileSync(join(project, '.latexmkrc'), 'utf8'), '$pdf_mode = 1;\n');
  });
  it('shows a file made at the name of one renamed away or deleted as it is, and undo keeps it so', async () => {
    const activeTab = (name) => By.xpath(`//*[@role='tab'][@aria-selected='true'][.//text()[normalize-space()='${name}']]`);
    const newFileInTree = async (name) => {
      await rightClickTreeBlank();
      await click(driver, byControl('New File'));
      await inputFocused(driver);
      await typeText(driver, name + Key.ENTER);
      await visible(driver, activeTab(name), `the tab of the new ${name}`);
    };
    const emptyAndClean = async (name) => {
      assert.equal(await editorText(driver), '');
      await click(driver, By.css('.monaco-editor .view-lines'));
      await pressCtrl(driver, 'z');
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await editorText(driver), '');
      const tab = await driver.findElement(activeTab(name));
      assert.equal(await tab.getAttribute('data-dirty'), 'false');
    };

    await click(driver, treeRow('moved.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Text to move.'), { what: 'the file in the editor' });
    await rightClick(driver, await visible(driver, treeRow('moved.tex')));
    await click(driver, byControl('Rename'));
    await inputFocused(driver);
    await typeText(driver, 'kept' + Key.ENTER);
    await visible(driver, activeTab('kept.tex'), 'the tab under its new name');
    await newFileInTree('moved.tex');
    await emptyAndClean('moved.tex');

    await click(driver, treeRow('gone.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Text to delete.'), { what: 'the file in the editor' });
    await rightClick(driver, await visible(driver, treeRow('gone.tex')));
    await click(driver, byControl('Delete'));
    await waitFor(() => !existsSync(join(project, 'gone.tex')), { what: 'the file deleted' });
    await newFileInTree('gone.tex');
    await emptyAndClean('gone.tex');
    assert.equal(readFileSync(join(project, 'gone.tex'), 'utf8'), '');
  });
  it("replaces every match on the find widget's Ctrl+Alt+Enter", async () => {
    // The file renamed in the case before.
    await click(driver, treeRow('kept.tex'));
    await waitFor(async () => (await editorText(driver)) === 'Text to move.', { what: 'the file in the editor' });
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, 'h');
    await waitFor(() => driver.executeScript("return document.activeElement?.getAttribute('aria-label') === 'Find'"), {
      what: 'the find field to take the focus',
    });
    await typeText(driver, `o${Key.TAB}0`);
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.ALT).sendKeys(Key.ENTER).keyUp(Key.ALT).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await editorText(driver)) === 'Text t0 m0ve.', { what: 'both matches replaced' });
    await typeText(driver, Key.ESCAPE);
  });

  it('shows a file made anew in the place of a deleted one as empty, without the deleted one\'s text', async () => {
    await click(driver, treeRow('draft.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Draft to drop.'), { what: 'the draft in the editor' });
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, 'unsaved');
    await visible(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
    await rightClick(driver, await visible(driver, treeRow('draft.tex')));
    await click(driver, byControl('Delete'));
    await gone(driver, treeRow('draft.tex'));

    // Every text the editor shows from here on, frame by frame.
    await driver.executeScript(`
      window.shownTexts = [];
      const note = () => {
        const lines = document.querySelector('.monaco-editor .view-lines');
        if (lines) window.shownTexts.push(lines.innerText);
      };
      new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
    `);
    await rightClickTreeBlank();
    await click(driver, byControl('New File'));
    await inputFocused(driver);
    await typeText(driver, 'draft.tex' + Key.ENTER);
    await waitFor(() => existsSync(join(project, 'draft.tex')), { what: 'the new draft.tex on disk' });
    // The watcher reports the new file after its debounce; give it time to have come.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const shown = await driver.executeScript('return window.shownTexts');
    assert.ok(!shown.some((text) => text.includes('Draft to drop') || text.includes('unsaved')), JSON.stringify(shown));
    assert.equal(await editorText(driver), '');
    assert.equal(readFileSync(join(project, 'draft.tex'), 'utf8'), '');
  });

  it('follows the folder again once it is back after being moved away', async () => {
    await click(driver, treeRow('refs.bib'));
    await waitFor(async () => (await editorText(driver))?.includes('@article{k'), { what: 'refs.bib in the editor' });
    // A move to another file system: a copy there, the folder removed here, and the way back alike.
    const away = `${project}-away`;
    cpSync(project, away, { recursive: true });
    rmSync(project, { recursive: true });
    // The watcher reports after its debounce; give it time to have come.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    cpSync(away, `${away}-back`, { recursive: true });
    renameSync(`${away}-back`, project);
    rmSync(away, { recursive: true });
    await new Promise((resolve) => setTimeout(resolve, 1500));

    writeFileSync(join(project, 'refs.bib'), '@book{b, title = {Back}}\n');
    writeFileSync(join(project, 'appendix.tex'), 'Appendix.\n');
    await waitFor(async () => (await editorText(driver))?.includes('@book{b'), { what: 'the clean tab reloaded' });
    await visible(driver, treeRow('appendix.tex'), 'the new file in the tree');
  });

  it('keeps the active tab in view when more tabs are open than the strip shows', async () => {
    // Whether the selected tab lies within the strip's shown part.
    const activeTabShown = (name) =>
      driver.executeScript(
        `const strip = document.querySelector('[role=tablist]');
         const tab = strip?.querySelector('[aria-selected=true]');
         if (!tab || tab.innerText.trim() !== arguments[0]) return false;
         const shown = strip.getBoundingClientRect(), box = tab.getBoundingClientRect();
         return box.left >= shown.left - 1 && box.right <= shown.right + 1;`,
        name,
      );
    const names = ['main.tex', 'empty.tex', 'paragraph.tex', 'marked.tex', 'ends.tex', 'latin.tex', 'slow.tex', 'appendix.tex', 'refs.bib'];
    // The last ones are opened at the strip's far end, then the first one again from the tree.
    for (const name of [...names, names[0]]) {
      const row = await driver.findElement(treeRow(name));
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", row);
      await row.click();
      await waitFor(() => activeTabShown(name), { what: `the tab of ${name} selected and in view` });
    }
    assert.ok(
      await driver.executeScript("const strip = document.querySelector('[role=tablist]'); return strip.scrollWidth > strip.clientWidth"),
      'the tabs do not all fit in the strip',
    );
  });
});
