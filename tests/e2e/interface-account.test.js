// The sign-in screen, signing in through the browser, signing out, a stored
// sign-in, the theme, and the welcome screen's recent projects and project
// creation, in the real window.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, afterEach, describe, it } from 'node:test';
import { closeWindowAsUser, startApp, waitFor, xWindowNames } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, settingsRecord, writeRecentProject } from './support/test-home.js';
import { By, byControl, byLabel, byText, click, decodeWindowName, editorText, gone, typeText, typeUnsavedInto, visible } from './support/ui.js';

const SIGN_IN = byControl('Sign in with Google');
const NEW_PROJECT = byControl('New Project');

function settingsOf(home) {
  return JSON.parse(readFileSync(join(home.path, '.config', 'app.lumeno.desktop', 'config.json'), 'utf8'));
}

describe('the account gate', () => {
  let service;
  let home;
  let driver;
  const start = async (appConfig) => {
    home = prepareHome({ appConfig });
    driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  };
  afterEach(async () => {
    await driver?.quit();
    driver = undefined;
    home?.remove();
  });
  after(async () => {
    await stopDevService(service);
  });

  it('signs in through the browser, stores the account, and signs out', async () => {
    service = await startDevService();
    await start();
    await visible(driver, SIGN_IN, 'the sign-in button');
    assert.ok(await visible(driver, byText('Your browser will open to complete sign-in.')));
    await saveScreenshot(driver, 'sign-in-screen');

    await click(driver, SIGN_IN);
    await visible(driver, NEW_PROJECT, 'the welcome screen after sign-in', 20000);
    assert.equal(home.openedUrls().length, 1);
    assert.match(home.openedUrls()[0].url, /\/auth\/desktop-login\?code=[0-9a-f-]{36}$/);
    await saveScreenshot(driver, 'welcome-screen');

    const stored = await waitFor(() => {
      const settings = settingsOf(home);
      return settings.user_name === 'Local Developer' ? settings : undefined;
    }, { what: 'the account in the settings' });
    assert.equal(stored.user_email, 'developer@localhost');
    assert.equal(stored.auth_token, null, 'the token lives in the secret store, not in the file');

    await click(driver, byLabel('Account'));
    await visible(driver, byText('developer@localhost'));
    await click(driver, byControl('Sign out'));
    await visible(driver, SIGN_IN, 'the sign-in screen after signing out');
    assert.equal(settingsOf(home).user_name, null);
  });

  it('leaves the open project\'s name out of the window title once signed out, and keeps what was typed', async () => {
    home = prepareHome();
    const project = writeRecentProject(home, 'paper', { 'main.tex': 'Hello.\n' }, DEV_SERVICE_TOKEN);
    driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
    const lumenoTitles = async () => (await xWindowNames()).map(decodeWindowName).filter((name) => name.startsWith('Lumeno'));
    await click(driver, byText('paper'), 'the recent project');
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('Hello.'), { what: 'main.tex in the editor', timeoutMs: 20000 });
    await waitFor(async () => (await lumenoTitles()).includes('Lumeno \u2014 paper \u2014 main.tex'), { what: 'the title naming the file' });
    await click(driver, By.css('.monaco-editor .view-lines'));
    await typeText(driver, 'Typed ');
    await visible(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');

    await click(driver, byLabel('Account'));
    await click(driver, byControl('Sign out'));
    await visible(driver, SIGN_IN, 'the sign-in screen after signing out');
    await waitFor(async () => (await lumenoTitles()).join() === 'Lumeno', { what: 'the plain title on the sign-in screen' });
    // The unsaved edit went to the file with the workspace, not away with it.
    await waitFor(() => readFileSync(join(project, 'main.tex'), 'utf8').includes('Typed'), { what: 'the typed text on disk' });
    assert.match(readFileSync(join(project, 'main.tex'), 'utf8'), /^(Typed Hello\.\n|Hello\.\nTyped )$/);
  });

  it('writes what was typed and not saved when the window is closed', async () => {
    home = prepareHome();
    const project = writeRecentProject(home, 'paper', { 'main.tex': 'Hello.\n', 'other.tex': 'Other.\n' }, DEV_SERVICE_TOKEN);
    driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
    await click(driver, byText('paper'), 'the recent project');
    // One tab with unsaved typing closed (its text kept), one open.
    await typeUnsavedInto(driver, 'other.tex', 'Other.', 'Typed ');
    await driver.executeScript("document.querySelector('[aria-label=\"Close other.tex\"]').click()");
    await typeUnsavedInto(driver, 'main.tex', 'Hello.', 'Typed ');
    // Closed as by the window's close button: the page writes before the window goes.
    await closeWindowAsUser();
    for (const name of ['main.tex', 'other.tex']) {
      await waitFor(() => readFileSync(join(project, name), 'utf8').includes('Typed '), { what: `the typing in ${name} on disk` });
    }
    await waitFor(async () => !(await xWindowNames()).some((name) => name.startsWith('Lumeno')), { what: 'the window gone' });
  });

  it('opens the welcome screen at once with a stored token', async () => {
    await start(settingsRecord({ auth_token: DEV_SERVICE_TOKEN }));
    await visible(driver, NEW_PROJECT, 'the welcome screen');
  });

  it('shows the sign-in screen when the service rejects the stored token, and keeps the token', async () => {
    await service.setScenario({ scenario: 'rejected' });
    try {
      await start(settingsRecord({ auth_token: DEV_SERVICE_TOKEN }));
      await visible(driver, SIGN_IN, 'the sign-in screen');
      assert.equal(settingsOf(home).auth_token, DEV_SERVICE_TOKEN);
    } finally {
      await service.setScenario({ scenario: 'normal' });
    }
  });

  it('switches the theme and keeps the choice', async () => {
    await start(settingsRecord({ auth_token: DEV_SERVICE_TOKEN }));
    await visible(driver, NEW_PROJECT);
    const rootClass = () => driver.executeScript('return document.documentElement.className');
    assert.match(await rootClass(), /\bdark\b/);
    await click(driver, byLabel('Theme'));
    await click(driver, byControl('Light'));
    await waitFor(async () => /\blight\b/.test(await rootClass()), { what: 'the light theme' });
    assert.doesNotMatch(await rootClass(), /\bdark\b/);
    assert.equal(await driver.executeScript("return localStorage.getItem('lumeno-theme')"), 'light');
    await driver.navigate().refresh();
    await visible(driver, NEW_PROJECT);
    assert.match(await rootClass(), /\blight\b/);
    await saveScreenshot(driver, 'welcome-screen-light');
  });

  it('creates a project from a template and opens it', async () => {
    await start(settingsRecord({ auth_token: DEV_SERVICE_TOKEN }));
    await click(driver, NEW_PROJECT);
    const create = await visible(driver, byControl('Create'));
    assert.equal(await create.isEnabled(), false);
    await click(driver, byText('Article'));
    await click(driver, By.css('input[placeholder="Project name"]'));
    await typeText(driver, '  My Paper  ');
    await click(driver, byControl('Create'));
    await visible(driver, byText('Explorer'), 'the workspace of the new project');
    await visible(driver, byText('main.tex'));
    assert.ok(existsSync(join(home.path, 'Documents', 'Lumeno Projects', 'My Paper', 'main.tex')));
    await gone(driver, NEW_PROJECT, 'the welcome screen');
  });

  it('opens a recent project whose folder is gone as a project, with the read error, and puts it first', async () => {
    const gone = '/nonexistent/lumeno-e2e/old-paper';
    await start(settingsRecord({ auth_token: DEV_SERVICE_TOKEN, recent_projects: ['/tmp/lumeno-e2e-kept', gone] }));
    await click(driver, byText('old-paper'), 'the recent project');
    await visible(driver, byText('Failed to read directory'), 'the explorer\'s read error');
    await visible(driver, byControl('Output'), 'the status bar of the pane layout');
    await waitFor(async () => (await xWindowNames()).map(decodeWindowName).includes('Lumeno \u2014 old-paper'), { what: 'the title naming the project' });
    await waitFor(() => settingsOf(home).recent_projects?.[0] === gone, { what: 'the folder first in the recent list' });
    assert.deepEqual(settingsOf(home).recent_projects, [gone, '/tmp/lumeno-e2e-kept']);
  });

  it('shows why a project could not be made under the field, keeps the form filled in, and drops the message on typing', async () => {
    await start(settingsRecord({ auth_token: DEV_SERVICE_TOKEN }));
    mkdirSync(join(home.path, 'Documents', 'Lumeno Projects', 'Thesis'), { recursive: true });
    await click(driver, NEW_PROJECT);
    await click(driver, byText('Report'));
    const name = await click(driver, By.css('input[placeholder="Project name"]'));
    await typeText(driver, 'Thesis\uE007'); // Enter starts the creation
    const message = await visible(driver, byText("A project named 'Thesis' already exists"), 'the failure under the field');
    const destructive = await message.getCssValue('color');
    assert.equal(await name.getCssValue('border-top-color'), destructive, 'the field framed in the message\'s colour');
    await saveScreenshot(driver, 'new-project-failed');
    assert.equal(await name.getAttribute('value'), 'Thesis');
    assert.equal(await (await visible(driver, byControl('Create'))).isEnabled(), true);

    await typeText(driver, ' 2');
    await gone(driver, byText("A project named 'Thesis' already exists"), 'the failure');
    assert.notEqual(await name.getCssValue('border-top-color'), destructive);
  });

  it('takes an Enter that confirms an input method\'s characters as typing, not as Create', async () => {
    await start(settingsRecord({ auth_token: DEV_SERVICE_TOKEN }));
    await click(driver, NEW_PROJECT);
    await click(driver, byText('Article'));
    const name = await click(driver, By.css('input[placeholder="Project name"]'));
    await typeText(driver, 'ronbun');
    // The key an input method sends when Enter takes its conversion: the name is not finished yet.
    await driver.executeScript(
      "arguments[0].dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true }))",
      name,
    );
    const projects = join(home.path, 'Documents', 'Lumeno Projects');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(existsSync(join(projects, 'ronbun')), false);
    await visible(driver, byControl('Create'), 'the form, still open');
    await typeText(driver, '\uE007'); // Enter, the user's own
    await visible(driver, byText('Explorer'), 'the workspace of the new project');
    assert.ok(existsSync(join(projects, 'ronbun', 'main.tex')));
  });
});
