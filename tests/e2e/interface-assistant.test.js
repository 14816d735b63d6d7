// The writing assistant in the real window against the development service:
// the pane, a streamed markdown answer, the client tools, the approval cards
// and their effect on disk, New chat and a failed reply.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, waitFor } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, writeRecentProject } from './support/test-home.js';
import { installQuietTexlab, testToolsMissing } from './support/test-tools.js';
import { By, byControl, byLabel, byText, click, editorText, gone, Key, pressCtrl, typeText, visible } from './support/ui.js';

const MAIN = '\\documentclass{article}\n\\title{Old Title}\n\\begin{document}\n\\maketitle\nHello.\n\\end{document}\n';
const EMPTY_STATE = 'Find papers, add citations, edit your document, and more.';

// Starts the app against the development service and opens the recent project "paper".
async function openPaper(home, service) {
  // No texlab download is tried, so no notice of a failed one covers the pane.
  if (!testToolsMissing()) installQuietTexlab(home);
  const driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  await click(driver, byText('paper'), 'the recent project');
  await visible(driver, byText('Explorer'));
  return driver;
}

/**
 * The replies of one approved edit: the card for `edit` (call and approval ids made from `name`),
 * the empty reply to the approval, then the answer `answer` to the edit's result.
 */
function approvedEditTurns(name, edit, answer) {
  return [
    {
      chunks: [{ type: 'start' }, { type: 'start-step' },
        { type: 'tool-input-start', toolCallId: `call-edit-${name}`, toolName: 'editFile' },
        { type: 'tool-input-available', toolCallId: `call-edit-${name}`, toolName: 'editFile', input: edit },
        { type: 'tool-approval-request', approvalId: `approval-edit-${name}`, toolCallId: `call-edit-${name}` },
        { type: 'finish-step' }, { type: 'finish', finishReason: 'tool-calls' }],
    },
    { chunks: [{ type: 'start' }, { type: 'finish', finishReason: 'other' }] },
    { chunks: [{ type: 'start' }, { type: 'start-step' }, { type: 'text-start', id: 't' },
      { type: 'text-delta', id: 't', delta: answer }, { type: 'text-end', id: 't' }, { type: 'finish-step' }, { type: 'finish' }] },
  ];
}

describe('the writing assistant', () => {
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
        'old.tex': 'An old draft.\n',
        'chapters/one.tex': 'Chapter one.\n',
        'refs.bib': '@article{k, title = {T}}\n',
        'node_modules/x/skip.tex': 'not sent\n',
      },
      DEV_SERVICE_TOKEN,
    );
    // A source file that is a link to a file outside the project: never sent.
    mkdirSync(join(home.path, 'elsewhere'), { recursive: true });
    writeFileSync(join(home.path, 'elsewhere', 'secret.tex'), 'secret\n');
    symlinkSync(join(home.path, 'elsewhere', 'secret.tex'), join(project, 'linked.tex'));
    driver = await openPaper(home, service);
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='main.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('Old Title'), { what: 'main.tex in the editor', timeoutMs: 20000 });
  });
  after(async () => {
    await driver?.quit();
    await stopDevService(service);
    home?.remove();
  });

  const input = By.css("input[placeholder='Ask anything about your paper...']");
  async function ask(text) {
    await click(driver, input, 'the question line');
    await typeText(driver, text + Key.ENTER);
  }
  async function newChat(scenario) {
    if (await driver.findElements(byLabel('New chat')).then((found) => found.length > 0)) {
      const button = await driver.findElement(byLabel('New chat'));
      if (await button.isEnabled()) await button.click();
    }
    await visible(driver, byText(EMPTY_STATE), 'the empty conversation');
    await service.setAgentScenario(scenario);
    await service.clearRequests();
  }
  const idle = () => visible(driver, By.css("input[placeholder='Ask anything about your paper...']:not([disabled])"), 'the idle question line', 20000);
  const toolParts = (request) => request.body.messages.at(-1).parts.filter((part) => part.type.startsWith('tool-'));

  it('Ctrl+Shift+K shows the pane in place of the PDF, with its suggestions', async () => {
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('k').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await visible(driver, byText(EMPTY_STATE));
    for (const suggestion of ['Suggest citations for my paper', 'Find papers related to my topic']) {
      await visible(driver, byControl(suggestion));
    }
    assert.equal(await driver.findElement(byLabel('New chat')).isEnabled(), false);
    await visible(driver, byControl('Gemini 3 Flash'), 'the model picker');
    await saveScreenshot(driver, 'assistant-empty');
  });

  it('a suggestion is sent as the question at once, and the suggestions go', async () => {
    await newChat(null);
    await click(driver, byControl('Find papers related to my topic'));
    // Without a scenario the development service says it has no model.
    await visible(driver, By.xpath("//*[contains(@class,'sd-agent-text')][contains(normalize-space(.),'needs Lumeno')]"), 'the no-model note', 15000);
    await idle();
    const [request] = await service.agentRequests();
    assert.deepEqual(request.body.messages.at(-1).parts, [{ type: 'text', text: 'Find papers related to my topic' }]);
    await gone(driver, byControl('Suggest citations for my paper'), 'the suggestions');
  });

  it('streams a markdown answer, sending the project with the question', async () => {
    await newChat('answer');
    await ask('How should I structure the introduction?');
    await visible(driver, By.xpath("//h2[normalize-space()='How to structure the introduction']"), 'the heading', 15000);
    await idle();
    // Raw markup is text, the image is a link to its address and never loaded.
    await saveScreenshot(driver, 'assistant-answer');
    await visible(driver, By.xpath("//*[contains(@class,'sd-agent-text')]//p[contains(normalize-space(.),'<b>html</b>')]"), 'the raw markup as text');
    assert.equal((await driver.findElements(By.css('.sd-agent-text img'))).length, 0);
    await visible(driver, By.xpath("//*[contains(@class,'sd-agent-text')]//a[normalize-space()='a figure']"), 'the image as a link');
    await visible(driver, By.css('.sd-agent-text pre'), 'the code block');

    const [request] = await service.agentRequests();
    assert.equal(request.headers.authorization, `Bearer ${DEV_SERVICE_TOKEN}`);
    assert.deepEqual(Object.keys(request.body), ['messages', 'model', 'projectRoot', 'bibFiles', 'fileContents']);
    assert.equal(request.body.model, 'google/gemini-3-flash');
    assert.equal(request.body.projectRoot, project);
    assert.deepEqual(Object.keys(request.body.fileContents).sort(), ['chapters/one.tex', 'main.tex', 'old.tex', 'refs.bib']);
    assert.equal(request.body.fileContents['main.tex'], MAIN);
  });

  it('shows the busy line and holds the question line while an answer streams', async () => {
    await newChat(null);
    const words = Array.from({ length: 12 }, (_, i) => ({ type: 'text-delta', id: 't', delta: `word${i} ` }));
    await service.setAgentTurns([
      {
        delay_ms: 250,
        chunks: [{ type: 'start' }, { type: 'start-step' }, { type: 'text-start', id: 't' }, ...words,
          { type: 'text-end', id: 't' }, { type: 'finish-step' }, { type: 'finish' }],
      },
    ]);
    await ask('Take your time');
    await visible(driver, byText('Thinking\u2026'), 'the busy line');
    await visible(driver, By.css("input[placeholder='Ask anything about your paper...'][disabled]"), 'the held question line');
    assert.equal(await driver.findElement(byLabel('New chat')).isEnabled(), false);
    await saveScreenshot(driver, 'assistant-busy');
    await idle();
    await gone(driver, byText('Thinking\u2026'));
  });

  it('keeps the newest line of a long answer in view while it streams, and leaves a finished one where it is scrolled', async () => {
    await newChat(null);
    await service.setAgentTurns([
      { chunks: [{ type: 'start' }, { type: 'start-step' }, { long_text: { tokens: 1500, delay_ms: 2 } }, { type: 'finish-step' }, { type: 'finish' }] },
    ]);
    await ask('Write at length');
    await visible(driver, By.css('.sd-agent-text'), 'the answer', 15000);
    // Looked at once a frame's layout is done and before it is painted: the
    // list must show its bottom in every frame in which the answer grew.
    await driver.executeScript(`
      const list = document.querySelector('.sd-agent-text').closest('.overflow-y-auto');
      const frames = (window.__followed = []);
      new ResizeObserver(() => frames.push(list.scrollHeight - list.clientHeight - list.scrollTop)).observe(list.firstElementChild);
    `);
    await idle();
    const hiddenBelow = await driver.executeScript('return window.__followed');
    assert.ok(hiddenBelow.length > 5, `the answer grew in only ${hiddenBelow.length} frames while looked at`);
    assert.deepEqual(hiddenBelow.filter((pixels) => pixels > 1), [], 'pixels left below the view in frames of the stream');

    const top = await driver.executeScript(`
      const list = document.querySelector('.sd-agent-text').closest('.overflow-y-auto');
      list.scrollTop = 0;
      return new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => resolve(list.scrollTop)), 300));
    `);
    assert.equal(top, 0, 'the finished answer scrolled back to its bottom');
  });

  it('runs readFile, listFiles and compileProject once each without asking', async () => {
    await newChat('client-tools');
    await ask('Check my project');
    await visible(driver, byText('I read main.tex, listed the files and compiled the project.'), 'the answer after the tools', 60000);
    await visible(driver, byText('Reading: main.tex'));
    await visible(driver, byText('Compiling project...'));
    const requests = await service.agentRequests();
    assert.equal(requests.length, 2);
    const results = Object.fromEntries(toolParts(requests[1]).map((part) => [part.type, part]));
    assert.equal(results['tool-readFile'].output, MAIN);
    assert.ok(JSON.parse(results['tool-listFiles'].output).some((entry) => entry.path === 'chapters/one.tex'));
    assert.equal(JSON.parse(results['tool-compileProject'].output).success, true, results['tool-compileProject'].output);
  });

  it('shows the service\'s own tools as progress rows', async () => {
    await newChat('service-tools');
    await ask('Find related work');
    for (const row of [
      'Searching: "graph neural networks"',
      'Looking up: "Graph Neural Networks: A Review"',
      'Finding similar papers...',
      'Web search: "graph neural networks survey"',
    ]) {
      await visible(driver, byText(row), row, 15000);
    }
    await idle();
    await saveScreenshot(driver, 'assistant-tool-rows');
  });

  it('keeps a row with a long path to one line inside the pane', async () => {
    await newChat(null);
    const long = 'a-rather-long-folder-name/another-rather-long-folder-name/and-a-third-one/notes-of-the-week.tex';
    const failed = (toolName, toolCallId, input, errorText) => [
      { type: 'tool-input-start', toolCallId, toolName },
      { type: 'tool-input-available', toolCallId, toolName, input },
      { type: 'tool-output-error', toolCallId, errorText },
    ];
    await service.setAgentTurns([
      {
        chunks: [{ type: 'start' }, { type: 'start-step' },
          ...failed('deleteFile', 'call-delete-long', { path: long }, 'Failed to delete file'),
          ...failed('readFile', 'call-read-long', { path: long }, `Could not read file: ${long}`),
          { type: 'finish-step' }, { type: 'finish', finishReason: 'stop' }],
      },
    ]);
    await ask('Tidy the notes');
    await visible(driver, byText(`Delete failed (${long}): Failed to delete file`), 'the failed row', 15000);
    await idle();
    const rows = await driver.executeScript(`
      const list = document.querySelector('.will-change-transform').parentElement;
      const height = (text) => [...list.querySelectorAll('span')].find((span) => span.textContent.startsWith(text)).closest('div').getBoundingClientRect().height;
      return { overflow: list.scrollWidth - list.clientWidth, result: height('Delete failed'), progress: height('Reading: ') };
    `);
    assert.equal(rows.overflow, 0, 'the message list scrolls sideways');
    assert.equal(rows.result, rows.progress, 'the result row is taller than a one-line row');
  });

  it('a chosen model is sent with the next question and kept in the settings', async () => {
    await newChat(null);
    await click(driver, byControl('Gemini 3 Flash'), 'the model picker');
    await click(driver, byControl('Claude Haiku 4.5'));
    await visible(driver, byControl('Claude Haiku 4.5'), 'the picker showing the choice');
    await ask('Hello');
    // Without a scenario the development service says it has no model.
    await visible(driver, By.xpath("//*[contains(@class,'sd-agent-text')][contains(normalize-space(.),'needs Lumeno')]"), 'the no-model note', 15000);
    const [request] = await service.agentRequests();
    assert.equal(request.body.model, 'anthropic/claude-haiku-4.5');
    const settings = JSON.parse(readFileSync(join(home.path, '.config', 'app.lumeno.desktop', 'config.json'), 'utf8'));
    assert.equal(settings.preferred_model, 'anthropic/claude-haiku-4.5');
  });

  it('shows an edit on a card; Deny writes nothing', async () => {
    await newChat('edit-denied');
    await ask('Fix the title');
    await visible(driver, byText('Edit main.tex'), 'the edit card', 15000);
    await click(driver, byControl('Deny'));
    await visible(driver, byText('Edit denied: main.tex'), 'the denied row', 15000);
    assert.equal(readFileSync(join(project, 'main.tex'), 'utf8'), MAIN);
    const requests = await service.agentRequests();
    assert.deepEqual(toolParts(requests[1])[0].approval, { id: toolParts(requests[1])[0].approval.id, approved: false, reason: 'User denied the edit' });
  });

  it('Approve writes exactly the change shown over the tab\'s unsaved edits, and the open tab reloads', async () => {
    await newChat('edit-approval');
    // The open tab has an edit not saved yet: the change must join it, not be written away by the
    // tab's next save.
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, '% mine');
    await visible(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
    await ask('Fix the title');
    await visible(driver, byText('Edit main.tex'), 'the edit card', 15000);
    await visible(driver, By.xpath("//*[normalize-space(text())='New Title $&']"), 'the added line in the diff');
    await saveScreenshot(driver, 'assistant-edit-card');
    await click(driver, byControl('Approve'));
    const changed = `${MAIN.replace('Old Title', () => 'New Title $&')}% mine`;
    await waitFor(() => readFileSync(join(project, 'main.tex'), 'utf8') === changed, { what: 'the edit on disk' });
    await visible(driver, byText('Edited main.tex'), 'the edited row', 15000);
    await visible(driver, byText('The title is updated.'), 'the answer after the edit', 15000);
    await waitFor(async () => (await editorText(driver))?.includes('New Title $&'), { what: 'the reloaded tab', timeoutMs: 10000 });
    assert.ok((await editorText(driver)).includes('% mine'));
    await gone(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
  });

  it('Approve writes the change over the unsaved edits of a closed tab too', async () => {
    await newChat(null);
    await service.setAgentTurns(approvedEditTurns('closed', { path: 'old.tex', old_string: 'An old', new_string: 'A new' }, 'The draft is renewed.'));
    const oldRow = By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='old.tex']");
    await click(driver, oldRow);
    await waitFor(async () => (await editorText(driver))?.includes('An old draft.'), { what: 'old.tex in the editor' });
    await click(driver, By.css('.monaco-editor .view-lines'));
    await pressCtrl(driver, Key.END);
    await typeText(driver, '% mine');
    await visible(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
    // Closed, the tab's text with its edit is kept for the file's next opening. (Its close button
    // shows on hover only.)
    await driver.executeScript("document.querySelector('[aria-label=\"Close old.tex\"]').click()");
    await gone(driver, By.css('[data-dirty="true"]'), 'the closed tab');
    await ask('Renew the draft');
    await visible(driver, byText('Edit old.tex'), 'the edit card', 15000);
    await click(driver, byControl('Approve'));
    await waitFor(() => readFileSync(join(project, 'old.tex'), 'utf8') === 'A new draft.\n% mine', { what: 'the edit on disk' });
    await visible(driver, byText('The draft is renewed.'), 'the answer after the edit', 15000);
    await click(driver, oldRow);
    await waitFor(async () => (await editorText(driver))?.includes('A new draft.'), { what: 'the renewed text in the reopened tab' });
    assert.ok((await editorText(driver)).includes('% mine'));
    await gone(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
  });

  it('a key typed in the tab right after an approved edit joins the change instead of hiding it', async () => {
    await newChat(null);
    await service.setAgentTurns(
      approvedEditTurns('typed', { path: 'chapters/one.tex', old_string: 'Chapter one.', new_string: 'Chapter 1.' }, 'Renumbered.'),
    );
    await click(driver, By.xpath("//*[@data-testid='file-explorer']//*[normalize-space(text())='one.tex']"));
    await waitFor(async () => (await editorText(driver))?.includes('Chapter one.'), { what: 'one.tex in the editor' });
    await ask('Renumber the chapter');
    await visible(driver, byText('Edit chapters/one.tex'), 'the edit card', 15000);
    const lines = await driver.findElement(By.css('.monaco-editor .view-lines'));
    await click(driver, byControl('Approve'));
    // Typed as soon as the change is on disk, well before the folder watcher reports it.
    await waitFor(() => readFileSync(join(project, 'chapters', 'one.tex'), 'utf8') !== 'Chapter one.\n', { what: 'the edit on disk', intervalMs: 2 });
    await lines.click();
    await pressCtrl(driver, Key.END);
    await typeText(driver, '% typed');
    await visible(driver, byText('Renumbered.'), 'the answer after the edit', 15000);
    await waitFor(async () => (await editorText(driver))?.includes('% typed'), { what: 'the typed text' });
    await pressCtrl(driver, 's');
    await waitFor(() => readFileSync(join(project, 'chapters', 'one.tex'), 'utf8') === 'Chapter 1.\n% typed', {
      what: 'the change and the typed text on disk',
    });
  });

  it('creates and deletes files only after approval', async () => {
    await newChat('create-approval');
    await ask('Add a notes file');
    await visible(driver, byText('Create notes.tex'), 'the create card', 15000);
    await click(driver, byControl('Approve'));
    await waitFor(() => existsSync(join(project, 'notes.tex')), { what: 'notes.tex on disk' });
    assert.equal(readFileSync(join(project, 'notes.tex'), 'utf8'), '\\section{Notes}\nFirst idea.\n');
    await visible(driver, byText('Created notes.tex'), 'the created row', 15000);
    await idle();

    await newChat('delete-approval');
    await ask('Remove the old draft');
    await visible(driver, byText('Delete old.tex'), 'the delete card', 15000);
    await visible(driver, byText('This will permanently delete'));
    await click(driver, byControl('Delete'));
    await waitFor(() => !existsSync(join(project, 'old.tex')), { what: 'old.tex deleted' });
    await visible(driver, byText('Deleted old.tex'), 'the deleted row', 15000);
    await idle();
  });

  it('refuses a path outside the project', async () => {
    await newChat('outside-path');
    await ask('Read the file beside the project');
    await visible(driver, byText('Edit ../outside.tex'), 'the edit card', 15000);
    await click(driver, byControl('Approve'));
    await visible(driver, byText('Edit failed (../outside.tex): Failed to write file'), 'the failed row', 15000);
    assert.equal(existsSync(join(project, '..', 'outside.tex')), false);
    const requests = await service.agentRequests();
    const read = requests.flatMap(toolParts).find((part) => part.type === 'tool-readFile' && part.state === 'output-error');
    assert.equal(read?.errorText, 'Could not read file: ../outside.tex');
  });

  it('refuses a path that a link inside the project leads out of', async () => {
    const outside = join(home.path, 'elsewhere');
    mkdirSync(outside, { recursive: true });
    writeFileSync(join(outside, 'secret.tex'), 'secret\n');
    symlinkSync(outside, join(project, 'shared'));
    symlinkSync(join(outside, 'secret.tex'), join(project, 'alias.tex'));
    await newChat(null);
    const call = (toolName, toolCallId, input) => [
      { type: 'tool-input-start', toolCallId, toolName },
      { type: 'tool-input-available', toolCallId, toolName, input },
    ];
    await service.setAgentTurns([
      {
        chunks: [{ type: 'start' }, { type: 'start-step' },
          ...call('readFile', 'call-read-1', { path: 'alias.tex' }),
          ...call('listFiles', 'call-list-1', { path: 'shared' }),
          ...call('editFile', 'call-edit-1', { path: 'shared/secret.tex', old_string: 'secret', new_string: 'written' }),
          { type: 'tool-approval-request', approvalId: 'approval-edit-1', toolCallId: 'call-edit-1' },
          { type: 'finish-step' }, { type: 'finish', finishReason: 'tool-calls' }],
      },
      { chunks: [{ type: 'start' }, { type: 'finish', finishReason: 'other' }] },
      { chunks: [{ type: 'start' }, { type: 'finish', finishReason: 'stop' }] },
    ]);
    await ask('Look beside the project');
    await visible(driver, byText('Edit shared/secret.tex'), 'the edit card', 15000);
    await click(driver, byControl('Approve'));
    await visible(driver, byText('Edit failed (shared/secret.tex): Failed to write file'), 'the failed row', 15000);
    await idle();
    assert.equal(readFileSync(join(outside, 'secret.tex'), 'utf8'), 'secret\n');
    const results = Object.fromEntries((await service.agentRequests()).flatMap(toolParts).map((part) => [part.toolCallId, part.output ?? part.errorText]));
    assert.equal(results['call-read-1'], 'Could not read file: alias.tex');
    assert.equal(results['call-list-1'], 'Could not list directory: shared');
  });

  it('a call whose arguments were still arriving when the reply broke off ends as failed, not busy', async () => {
    await newChat(null);
    await service.setAgentTurns([
      {
        cut: true,
        chunks: [{ type: 'start' }, { type: 'start-step' },
          { type: 'tool-input-start', toolCallId: 'call-read-cut', toolName: 'readFile' },
          { type: 'tool-input-delta', toolCallId: 'call-read-cut', inputTextDelta: '{"path":"chapters/one.tex"' },
          { type: 'tool-input-start', toolCallId: 'call-edit-cut', toolName: 'editFile' },
          { type: 'tool-input-delta', toolCallId: 'call-edit-cut', inputTextDelta: '{"path":"main.tex","old_string":"Old' }],
      },
    ]);
    await ask('Fix the title');
    await visible(driver, byText('Edit failed (main.tex): The reply ended before it was complete.'), 'the failed edit row', 15000);
    await idle();
    await visible(driver, By.css('[data-testid="agent-error"]'), 'the error row');
    assert.deepEqual(await driver.findElements(By.css('.overflow-y-auto .animate-spin')), [], 'a row still spinning');
  });

  it('a card left unanswered when a new question is sent can no longer act', async () => {
    const before = readFileSync(join(project, 'main.tex'), 'utf8');
    await newChat('edit-approval');
    await ask('Fix the title');
    await visible(driver, byText('Edit main.tex'), 'the edit card', 15000);
    await idle();
    await service.setAgentTurns([
      { chunks: [{ type: 'start' }, { type: 'start-step' }, { type: 'text-start', id: 't' },
        { type: 'text-delta', id: 't', delta: 'Hello there.' }, { type: 'text-end', id: 't' }, { type: 'finish-step' }, { type: 'finish' }] },
    ]);
    await ask('Never mind, just say hello');
    await visible(driver, byText('Hello there.'), 'the answer to the new question', 15000);
    await idle();
    for (const button of ['Approve', 'Deny']) {
      assert.equal(await driver.findElement(byControl(button)).isEnabled(), false, `${button} of the earlier card`);
    }
    assert.equal(readFileSync(join(project, 'main.tex'), 'utf8'), before);
    assert.equal((await service.agentRequests()).length, 2);
  });

  it('shows a reply cut midway as an error and keeps what arrived; New chat empties the pane', async () => {
    await newChat('cut-stream');
    await ask('Tell me something');
    await visible(driver, By.xpath("//*[contains(@class,'sd-agent-text')][contains(normalize-space(.),'This answer stops in the')]"), 'the text received', 15000);
    await idle();
    const errorRow = await visible(driver, By.css('[data-testid="agent-error"]'), 'the error row');
    assert.notEqual((await errorRow.getText()).trim(), '');

    await service.setAgentScenario('unauthorized');
    await ask('Again');
    await visible(driver, By.xpath("//*[@data-testid='agent-error'][normalize-space()='Unauthorized']"), 'the refusal', 15000);
    // A refusal without a body still shows its row: the icon, and no text.
    await service.setAgentTurns([{ status: 401, body: '' }]);
    await ask('Once more');
    await gone(driver, By.xpath("//*[@data-testid='agent-error'][normalize-space()='Unauthorized']"), 'the earlier refusal', 15000);
    const emptyRow = await visible(driver, By.css('[data-testid="agent-error"]'), 'the refusal without a text');
    assert.equal((await emptyRow.getText()).trim(), '');
    assert.equal((await emptyRow.findElements(By.css('svg'))).length, 1, 'the row\'s icon');

    await click(driver, byLabel('New chat'));
    await visible(driver, byText(EMPTY_STATE));
    await gone(driver, By.xpath("//*[contains(@class,'sd-agent-text')][contains(normalize-space(.),'This answer stops in the')]"));
  });

  it('draws a card and an answer in the light theme', async () => {
    await newChat('edit-denied');
    await ask('Fix the title');
    await visible(driver, byText('Edit main.tex'), 'the edit card', 15000);
    await click(driver, byLabel('Theme'));
    await click(driver, byControl('Light'));
    await waitFor(async () => /\blight\b/.test(await driver.executeScript('return document.documentElement.className')), {
      what: 'the light theme',
    });
    await saveScreenshot(driver, 'assistant-light');
    await click(driver, byControl('Deny'));
    await idle();
  });

  it('the close button gives the pane back to the PDF preview', async () => {
    await click(driver, byLabel('Close'));
    await gone(driver, byText(EMPTY_STATE));
    await gone(driver, input);
  });
});

describe('the writing assistant with a stored model that is no longer offered', () => {
  let service;
  let home;
  let driver;

  before(async () => {
    service = await startDevService();
    home = prepareHome();
    writeRecentProject(home, 'paper', { 'main.tex': MAIN }, DEV_SERVICE_TOKEN);
    const settingsFile = join(home.path, '.config', 'app.lumeno.desktop', 'config.json');
    writeFileSync(settingsFile, JSON.stringify({ ...JSON.parse(readFileSync(settingsFile, 'utf8')), preferred_model: 'vendor/retired-model' }));
    driver = await openPaper(home, service);
  });
  after(async () => {
    await driver?.quit();
    await stopDevService(service);
    home?.remove();
  });

  it('the picker shows the first model with no item checked, and requests carry the stored id', async () => {
    await click(driver, byControl('Agent'), 'the toolbar\'s Agent button');
    await click(driver, byControl('Gemini 3 Flash'), 'the model picker');
    await visible(driver, byControl('Kimi K2.5'), 'the model menu');
    const items = await driver.findElements(By.css('[role="menuitem"]'));
    assert.equal(items.length, 4);
    for (const item of items) assert.deepEqual(await item.findElements(By.css('svg')), [], `a check mark on ${await item.getText()}`);
    await typeText(driver, Key.ESCAPE);
    await gone(driver, byControl('Kimi K2.5'), 'the model menu');

    await click(driver, By.css("input[placeholder='Ask anything about your paper...']"), 'the question line');
    await typeText(driver, 'Hello' + Key.ENTER);
    await visible(driver, By.xpath("//*[contains(@class,'sd-agent-text')][contains(normalize-space(.),'needs Lumeno')]"), 'the no-model note', 15000);
    const [request] = await service.agentRequests();
    assert.equal(request.body.model, 'vendor/retired-model');
  });
});
