// The editor's language features in the real window: citation completion,
// the built-in documentation hover and math preview when no language server
// runs, and texlab fetched from a stand-in release API whose archive holds a
// real linter server, whose findings show as markers.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { startApp, waitFor } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, settingsRecord } from './support/test-home.js';
import { By, byText, click, editorText, gone, inputFocused, Key, pressCtrl, rightClick, typeText, visible } from './support/ui.js';

const RELEASE_API_STAND_IN = fileURLToPath(new URL('../support/release_api_stand_in.py', import.meta.url));
const RELEASE_PATH = '/repos/latex-lsp/texlab/releases/latest';
const ASSET_NAME = 'texlab-x86_64-linux.tar.gz';

// The release API stand-in on a free port; `routes` is rewritten by the test.
async function startReleaseApi(folder) {
  const routes = join(folder, 'routes.json');
  const log = join(folder, 'requests.log');
  writeFileSync(routes, '{}');
  writeFileSync(log, '');
  const child = spawn('python3', [RELEASE_API_STAND_IN, routes, log], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => resolve(Number(line)));
    child.once('exit', (code) => reject(new Error(`release API stand-in exited with ${code}`)));
  });
  return {
    url: `http://127.0.0.1:${port}`,
    setRoutes: (table) => writeFileSync(routes, JSON.stringify(table)),
    requestedPaths: () =>
      readFileSync(log, 'utf8')
        .split('\n')
        .filter((line) => line !== '')
        .map((line) => JSON.parse(line).path),
    stop: () => child.kill(),
  };
}

// A signed-in app whose recent projects list `project`, looking for texlab at `releaseApi`;
// `prepare` is given the HOME's path before the app starts.
async function startSignedIn(project, releaseApi, prepare = () => {}) {
  const service = await startDevService();
  const home = prepareHome({ appConfig: settingsRecord({ auth_token: DEV_SERVICE_TOKEN, recent_projects: [project] }) });
  prepare(home.path);
  const driver = await startApp({
    env: { LUMENO_SERVICE_URL: service.url, LUMENO_RELEASE_API_URL: releaseApi.url },
    home: home.path,
  });
  return { service, home, driver };
}

async function stopSignedIn(app) {
  await app?.driver?.quit();
  if (app?.service) await stopDevService(app.service);
  app?.home?.remove();
}

const treeRow = (name) => By.xpath(`//*[@data-testid='file-explorer']//*[normalize-space(text())='${name}']`);
// The rendered token of the editor that holds `text`.
const editorToken = (text) => By.xpath(`//*[contains(@class,'view-lines')]//span[not(*) and contains(text(),'${text}')]`);
const HOVER = By.css('.monaco-hover:not(.hidden)');
const PEEK_LINES = By.css('.peekview-widget .monaco-editor .view-lines');
const peekText = (driver) =>
  driver.executeScript("const lines = document.querySelector('.peekview-widget .monaco-editor .view-lines'); return lines ? lines.innerText.replace(/\\u00a0/g, ' ') : null;");
const tabNamed = (name) => By.xpath(`//*[@role='tab'][contains(normalize-space(.), '${name}')]`);

async function openProjectFile(driver, projectName, file, shownText) {
  await click(driver, byText(projectName), 'the recent project');
  await visible(driver, byText('Explorer'));
  await click(driver, treeRow(file));
  await waitFor(async () => (await editorText(driver))?.includes(shownText), { what: `${file} in the editor`, timeoutMs: 20000 });
}

// Moves the pointer onto the token and keeps nudging it until the hover shows `probe`'s answer.
async function hoverOver(driver, token, probe, what) {
  return waitFor(
    async () => {
      const element = await visible(driver, editorToken(token), `the token ${token}`);
      try {
        await driver.actions().move({ origin: element, x: -1, y: 0 }).perform();
        await driver.actions().move({ origin: element, x: 1, y: 0 }).perform();
      } catch (error) {
        // The line is drawn again under the pointer (the link underline of a held Ctrl): find the token anew.
        if (error.name === 'StaleElementReferenceError') return undefined;
        throw error;
      }
      try {
        return await waitFor(async () => probe(await driver.findElements(HOVER)), { timeoutMs: 2500, intervalMs: 100, what });
      } catch {
        return undefined;
      }
    },
    { timeoutMs: 20000, intervalMs: 0, what },
  );
}

async function hoverText(elements) {
  for (const element of elements) {
    const text = await element.getText().catch(() => '');
    if (text.trim() !== '') return text;
  }
  return undefined;
}

// The row of the open suggestions that offers `key`; the list is read when the suggestions
// open, so they are asked for again until a scan that came later has brought the key.
async function citeSuggestion(driver, key, what = `${key} among the suggestions`) {
  return waitFor(
    async () => {
      const rows = await driver.findElements(By.css('.suggest-widget .monaco-list-row'));
      for (const row of rows) {
        if ((await row.getText().catch(() => '')).includes(key)) return row;
      }
      await typeText(driver, Key.ESCAPE);
      await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.SPACE).keyUp(Key.CONTROL).perform();
      return undefined;
    },
    { timeoutMs: 15000, intervalMs: 700, what },
  );
}

const DOCUMENT = [
  '\\documentclass{article}',
  // Outside a formula: inside one, the hover shows the formula's image instead.
  '\\newcommand{\\half}{\\frac{1}{2}}',
  '\\begin{document}',
  'A half is $\\half$.',
  'The area is $\\int_0^1 x\\,dx$.',
  '\\end{document}',
  '',
].join('\n');

describe('language features without a language server', () => {
  let releaseApi;
  let folder;
  let project;
  let app;
  let driver;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'lumeno-e2e-language-'));
    // No release is offered: the download fails at once and the editor goes on without a server.
    releaseApi = await startReleaseApi(folder);
    project = join(folder, 'paper');
    mkdirSync(join(project, 'references'), { recursive: true });
    writeFileSync(join(project, 'main.tex'), DOCUMENT);
    writeFileSync(
      join(project, 'references', 'library.bib'),
      '@book{knuth1984,\n  author = {Donald Knuth},\n  title = {The Book of Types},\n  year = {1984}\n}\n',
    );
    app = await startSignedIn(project, releaseApi);
    driver = app.driver;
    await openProjectFile(driver, 'paper', 'main.tex', 'A half is');
  });
  after(async () => {
    await stopSignedIn(app);
    releaseApi?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('completes \\cite{ with the keys of a .bib file in a sub-folder', async () => {
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, `${Key.ENTER}\\cite{`);
    const widget = await citeSuggestion(driver, 'knuth1984');
    assert.ok(await widget.isDisplayed());
    await saveScreenshot(driver, 'language-cite-completion');
    await typeText(driver, Key.ESCAPE);
    assert.ok(releaseApi.requestedPaths().includes(RELEASE_PATH), 'texlab was looked for at the release API');
  });

  it('completes the keys added to the .bib file while the folder is open', async () => {
    const bib = join(project, 'references', 'library.bib');
    const cases = [
      {
        how: 'written by another program',
        key: 'lamport1994',
        add: async (entry) => writeFileSync(bib, readFileSync(bib, 'utf8') + entry),
      },
      {
        how: 'saved from its tab',
        key: 'zed2020',
        add: async (entry) => {
          await click(driver, treeRow('library.bib'));
          await waitFor(async () => (await editorText(driver))?.includes('lamport1994'), { what: 'the .bib file in the editor' });
          await click(driver, By.css('.monaco-editor .view-lines'));
          await pressCtrl(driver, Key.END);
          await typeText(driver, entry);
          await pressCtrl(driver, 's');
          await waitFor(() => readFileSync(bib, 'utf8').includes('zed2020'), { what: 'the .bib file saved' });
          await click(driver, treeRow('main.tex'));
          await waitFor(async () => (await editorText(driver))?.includes('A half is'), { what: 'main.tex in the editor' });
        },
      },
    ];
    for (const { how, key, add } of cases) {
      await add(`@book{${key},\n  author = {Someone},\n  title = {${how}},\n  year = {1994}\n}\n`);
      await click(driver, By.css('.monaco-editor .view-lines'));
      await pressCtrl(driver, Key.END);
      await typeText(driver, `${Key.ENTER}\\cite{`);
      await citeSuggestion(driver, key, `${key} (${how}) among the suggestions`);
      await typeText(driver, Key.ESCAPE);
    }
  });

  it('shows the documentation of \\frac on hover', async () => {
    const text = await hoverOver(
      driver,
      '\\frac',
      async (elements) => {
        const shown = await hoverText(elements);
        return shown?.includes('Displays a fraction') ? shown : undefined;
      },
      'the documentation of \\frac in the hover',
    );
    assert.ok(text.includes('\\frac{num}{den}'), text);
    // The hover reaches past the editor's side here: all of it shows, over the pane beside.
    const hiddenCorners = await driver.executeScript(`
      const hover = [...document.querySelectorAll('.monaco-hover:not(.hidden)')].find((h) => h.innerText.includes('Displays a fraction'));
      const frame = hover.closest('.monaco-resizable-hover') ?? hover;
      const box = hover.getBoundingClientRect();
      const corners = [[box.left + 2, box.top + 2], [box.right - 2, box.top + 2], [box.right - 2, box.bottom - 2]];
      return corners.filter(([x, y]) => !frame.contains(document.elementFromPoint(x, y)));
    `);
    assert.deepEqual(hiddenCorners, []);
    await saveScreenshot(driver, 'language-frac-hover');
  });

  it('shows an image of a formula on hover', async () => {
    const source = await hoverOver(
      driver,
      '\\int',
      async (elements) => {
        for (const element of elements) {
          const images = await element.findElements(By.css('img')).catch(() => []);
          for (const image of images) {
            const src = await image.getAttribute('src').catch(() => null);
            if (src?.startsWith('data:')) return src;
          }
        }
        return undefined;
      },
      'an image in the hover over the integral',
    );
    assert.match(source, /^data:image\/svg\+xml/);
    await saveScreenshot(driver, 'language-math-hover');
  });
});

// texlab as the release archive holds it: here a script that becomes
// efm-langserver running chktex, a real server with real diagnostics.
function texlabArchive(folder) {
  const config = join(folder, 'efm.yaml');
  writeFileSync(
    config,
    [
      'version: 2',
      'languages:',
      '  latex:',
      "    - lint-command: 'chktex -v0 -q'",
      '      lint-stdin: true',
      '      lint-ignore-exit-code: true',
      "      lint-formats: ['%.%#:%l:%c:%n:%m']",
      '',
    ].join('\n'),
  );
  const staged = join(folder, 'staged');
  mkdirSync(staged);
  const texlab = join(staged, 'texlab');
  writeFileSync(texlab, `#!/bin/sh\nexec efm-langserver -c '${config}'\n`);
  chmodSync(texlab, 0o755);
  const archive = join(folder, ASSET_NAME);
  execFileSync('tar', ['-czf', archive, '-C', staged, 'texlab']);
  return archive;
}

describe('texlab downloaded from the release API', () => {
  let releaseApi;
  let folder;
  let app;
  let driver;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'lumeno-e2e-texlab-'));
    releaseApi = await startReleaseApi(folder);
    const archive = texlabArchive(folder);
    releaseApi.setRoutes({
      [RELEASE_PATH]: {
        status: 200,
        body: JSON.stringify({
          tag_name: 'v5.0.0',
          assets: [{ name: ASSET_NAME, browser_download_url: `${releaseApi.url}/download/${ASSET_NAME}` }],
        }),
      },
      [`/download/${ASSET_NAME}`]: { status: 200, file: archive },
    });
    const project = join(folder, 'paper');
    mkdirSync(project);
    // chktex warns about the blank before the full stop and the straight quotes.
    writeFileSync(join(project, 'main.tex'), 'Hello world . This is "bad" quoting.\n');
    app = await startSignedIn(project, releaseApi);
    driver = app.driver;
  });
  after(async () => {
    await stopSignedIn(app);
    releaseApi?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('installs the downloaded server, whose findings show as markers', async () => {
    await openProjectFile(driver, 'paper', 'main.tex', 'Hello world');
    const installed = join(app.home.path, '.config', 'app.lumeno.desktop', 'bin', 'texlab');
    await waitFor(
      () => {
        try {
          return readFileSync(installed, 'utf8').includes('efm-langserver');
        } catch {
          return false;
        }
      },
      { what: 'texlab installed from the archive', timeoutMs: 20000 },
    );
    // The linter runs on open and on save: a saved edit asks for it again should the first
    // findings have come before the editor held the file.
    const squiggle = By.css('.monaco-editor [class*="squiggly-"]');
    await waitFor(
      async () => {
        if ((await driver.findElements(squiggle)).length > 0) return true;
        await click(driver, By.css('.monaco-editor .view-lines'));
        await pressCtrl(driver, Key.END);
        await typeText(driver, ' ');
        await pressCtrl(driver, 's');
        return undefined;
      },
      { what: 'a marker of a chktex finding', timeoutMs: 30000, intervalMs: 3000 },
    );
    assert.deepEqual(releaseApi.requestedPaths().slice(0, 2), [RELEASE_PATH, `/download/${ASSET_NAME}`]);
    await saveScreenshot(driver, 'language-chktex-markers');
  });
});

// The back end's scripted server (tests/tools/fake_lsp_server) installed where
// the app looks for texlab first, answering with the results its rules give.
const FAKE_SERVER = process.env.LUMENO_FAKE_LSP_SERVER;

function installScriptedTexlab(home, folder, definitionUri) {
  const results = {
    'textDocument/completion': { isIncomplete: false, items: [{ label: 'fakecommand', kind: 3, detail: 'scripted' }] },
    'textDocument/hover': { contents: { kind: 'markdown', value: 'Scripted hover text' } },
    'textDocument/formatting': [{ range: { start: { line: 0, character: 0 }, end: { line: 0, character: 5 } }, newText: 'Howdy' }],
    'textDocument/definition': [{ uri: definitionUri, range: { start: { line: 0, character: 0 }, end: { line: 0, character: 5 } } }],
  };
  const rules = Object.entries(results).map(([method, result]) => `'${method}=result:${JSON.stringify(result)}'`);
  // Findings for each document as it opens, and none later: only an edit would bring them again.
  rules.push("'textDocument/didOpen=diagnostics'");
  const bin = join(home, '.config', 'app.lumeno.desktop', 'bin');
  mkdirSync(bin, { recursive: true });
  writeFileSync(
    join(bin, 'texlab'),
    `#!/bin/sh\nexec '${FAKE_SERVER}' '${join(folder, 'server.log')}' ${rules.join(' ')}\n`,
  );
  chmodSync(join(bin, 'texlab'), 0o755);
}

describe('a language server installed as texlab', { skip: FAKE_SERVER ? false : 'LUMENO_FAKE_LSP_SERVER is not set' }, () => {
  let releaseApi;
  let folder;
  let app;
  let driver;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'lumeno-e2e-scripted-'));
    releaseApi = await startReleaseApi(folder);
    const project = join(folder, 'paper');
    mkdirSync(project);
    writeFileSync(join(project, 'main.tex'), 'Hello server.\n');
    writeFileSync(join(project, 'defs.tex'), 'Definitions live here.\n');
    app = await startSignedIn(project, releaseApi, (home) => installScriptedTexlab(home, folder, `file://${join(project, 'defs.tex')}`));
    driver = app.driver;
    await openProjectFile(driver, 'paper', 'main.tex', 'Hello server.');
    const serverLog = join(folder, 'server.log');
    await waitFor(() => existsSync(serverLog) && readFileSync(serverLog, 'utf8').includes('textDocument/didOpen'), {
      what: 'the server told of the open file',
      timeoutMs: 15000,
    });
  });
  after(async () => {
    await stopSignedIn(app);
    releaseApi?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('marks the findings the server sends as the first file opens', async () => {
    // Nothing is typed before: the editor component loads with the first file, and the server
    // answers the opening at once.
    await visible(driver, By.css('.monaco-editor [class*="squiggly-"]'), 'a marker of the finding', 10000);
  });

  it('completes with the server\'s items', async () => {
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, `${Key.ENTER}\\fak`);
    await waitFor(
      async () => {
        for (const row of await driver.findElements(By.css('.suggest-widget .monaco-list-row'))) {
          if ((await row.getText().catch(() => '')).includes('fakecommand')) return true;
        }
        return undefined;
      },
      { timeoutMs: 10000, intervalMs: 200, what: 'fakecommand among the suggestions' },
    );
    await typeText(driver, Key.ESCAPE);
    assert.deepEqual(releaseApi.requestedPaths(), [], 'nothing was downloaded');
    // The page sends the change and the request without waiting between them: the server must
    // still hear of the typed backslash before it is asked to complete after it.
    let text = null;
    const asked = [];
    for (const line of readFileSync(join(folder, 'server.log'), 'utf8').split('\n')) {
      if (!line.startsWith('{')) continue;
      const message = JSON.parse(line);
      if (message.method === 'textDocument/didOpen' && message.params.textDocument.uri.endsWith('/main.tex')) text = message.params.textDocument.text;
      if (message.method === 'textDocument/didChange' && message.params.textDocument.uri.endsWith('/main.tex')) text = message.params.contentChanges[0].text;
      if (message.method === 'textDocument/completion') {
        const { line: row, character } = message.params.position;
        asked.push(text?.split('\n')[row]?.slice(0, character));
      }
    }
    assert.ok(asked.length > 0, 'the server was asked to complete');
    for (const before of asked) assert.match(before, /\\f?a?k?$/, 'the text the server held ends at the caret with the typed command');
  });

  it('shows the server\'s hover', async () => {
    await hoverOver(
      driver,
      'Hello',
      async (elements) => ((await hoverText(elements))?.includes('Scripted hover text') ? true : undefined),
      'the server\'s hover text',
    );
  });

  it('formats the document with the server\'s edits', async () => {
    await click(driver, editorToken('server'));
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('i').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await editorText(driver))?.includes('Howdy server.'), { what: 'the formatted text', timeoutMs: 10000 });
  });

  // The file of the definition is in no tab yet: its text comes from the disk. The preview shows
  // the range the server names, the first five characters of defs.tex.
  it('previews a definition in another file while Ctrl is held over the command', async () => {
    await driver.actions().keyDown(Key.CONTROL).perform();
    try {
      await hoverOver(
        driver,
        'server',
        async (elements) => {
          for (const element of elements) {
            if ((await element.getText().catch(() => '')).includes('Defin')) return true;
          }
          return undefined;
        },
        'the definition\'s line in the hover',
      );
    } finally {
      await driver.actions().keyUp(Key.CONTROL).perform();
    }
    await saveScreenshot(driver, 'language-definition-preview');
  });

  // Only the shown file's model reports its edits to the open files: text typed into another
  // file's model in the peek would be written over when that file's tab is shown, or go with a
  // model made only for the preview.
  async function typeIntoPeekOfDefinition() {
    await click(driver, editorToken('server'));
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys(Key.F10).keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await peekText(driver))?.includes('Definitions live here.'), {
      what: 'the definition in the peek',
      timeoutMs: 10000,
    });
    await click(driver, PEEK_LINES);
    await typeText(driver, 'XYZ');
    await visible(driver, byText('Cannot edit in read-only editor'), 'the read-only notice');
    assert.equal((await peekText(driver)).trim(), 'Definitions live here.');
    // Escape closes the notice first, then the peek.
    await waitFor(
      async () => {
        await typeText(driver, Key.ESCAPE);
        return (await driver.findElements(PEEK_LINES)).length === 0 || undefined;
      },
      { what: 'the peek to close on Escape', intervalMs: 300 },
    );
  }

  it('keeps text from being typed into the peek of a file no tab has shown', async () => {
    await typeIntoPeekOfDefinition();
  });

  it('opens the file of a definition in its tab', async () => {
    await click(driver, editorToken('server'));
    await typeText(driver, Key.F12);
    await waitFor(async () => (await editorText(driver))?.includes('Definitions live here.'), {
      what: 'the definition\'s file in the editor',
      timeoutMs: 10000,
    });
  });

  it('keeps text from being typed into the peek of a file open in another tab', async () => {
    await click(driver, tabNamed('main.tex'));
    await typeIntoPeekOfDefinition();
    await click(driver, tabNamed('defs.tex'));
    await waitFor(async () => (await editorText(driver))?.includes('Definitions live here.'), { what: 'defs.tex in the editor' });
    assert.equal(await driver.findElement(tabNamed('defs.tex')).getAttribute('data-dirty'), 'false');
  });

  // The server takes an open document's text from the client, not from the disk: a document left
  // open under the name it had would live on in the server beside the renamed file.
  it('closes the document under its old name when its file is renamed in the explorer', async () => {
    const serverLog = join(folder, 'server.log');
    const documentsOpen = () => {
      const open = new Set();
      for (const line of readFileSync(serverLog, 'utf8').split('\n')) {
        if (!line.startsWith('{')) continue;
        const { method, params } = JSON.parse(line);
        const name = params?.textDocument?.uri?.split('/').pop();
        if (method === 'textDocument/didOpen') open.add(name);
        if (method === 'textDocument/didClose') open.delete(name);
      }
      return [...open].sort();
    };
    await waitFor(() => documentsOpen().includes('defs.tex'), { what: 'the server told of defs.tex', timeoutMs: 10000 });
    await rightClick(driver, await visible(driver, treeRow('defs.tex')));
    await click(driver, byText('Rename'));
    await inputFocused(driver);
    await pressCtrl(driver, 'a');
    await typeText(driver, `macros.tex${Key.ENTER}`);
    await visible(driver, treeRow('macros.tex'), 'the renamed file in the explorer');
    await waitFor(() => documentsOpen().includes('macros.tex'), { what: 'the server told of macros.tex', timeoutMs: 10000 });
    assert.deepEqual(documentsOpen(), ['macros.tex', 'main.tex']);
  });
});
