// Calls from the page through the real bridge: answers, errors, a channel's
// messages and the window's capability.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { callCommand, openChannel, receivedMessages, startApp, waitFor, xWindowNames } from './support/app.js';

describe('calls from the page', () => {
  let driver;
  // Not a running service: only its origin is asked for here.
  const serviceUrl = 'http://127.0.0.1:8123/ignored/path';
  before(async () => {
    driver = await startApp({ env: { LUMENO_SERVICE_URL: serviceUrl } });
  });
  after(async () => {
    await driver?.quit();
  });

  const cases = [
    {
      name: 'a command resolves with its JSON result',
      cmd: 'load_project_config',
      args: { projectRoot: '/nonexistent-dir' },
      resolves: { engine: 'pdflatex', main_file: 'main.tex', auto_compile: false },
    },
    {
      name: 'an argument keeps its JSON type on the way in',
      cmd: 'load_project_config',
      args: { projectRoot: 42 },
      rejectsStartingWith: 'Invalid argument `projectRoot` for command load_project_config: ',
    },
    {
      name: 'an unknown command is not found',
      cmd: 'no_such_command',
      args: {},
      rejects: 'Command no_such_command not found',
    },
    {
      name: 'a plugin command outside the capability is refused',
      cmd: 'plugin:window|set_focus',
      args: {},
      rejects: 'Command plugin:window|set_focus not allowed by ACL',
    },
    { name: 'the app version is answered', cmd: 'plugin:app|version', args: {}, resolves: '0.5.0' },
    { name: 'the app name is answered', cmd: 'plugin:app|name', args: {}, resolves: 'Lumeno' },
    {
      name: 'the service origin is answered from LUMENO_SERVICE_URL',
      cmd: 'plugin:app|service_url',
      args: {},
      resolves: 'http://127.0.0.1:8123',
    },
  ];

  for (const c of cases) {
    it(`${c.name} (${c.cmd})`, async () => {
      const outcome = await callCommand(driver, c.cmd, c.args);
      if ('resolves' in c) {
        assert.deepEqual(outcome, { ok: true, value: c.resolves });
      } else if ('rejects' in c) {
        assert.deepEqual(outcome, { ok: false, error: c.rejects });
      } else {
        assert.equal(outcome.ok, false, `resolved with ${JSON.stringify(outcome.value)}`);
        assert.ok(outcome.error.startsWith(c.rejectsStartingWith), outcome.error);
      }
    });
  }

  it('hands records over with their keys in declared order', async () => {
    // The keys are read in the page: WebDriver's own copy of a returned
    // object does not keep their order.
    const keysInPage = (cmd, args) =>
      driver.executeAsyncScript(
        `const [cmd, args, done] = arguments;
         window.webkit.messageHandlers.lumeno.postMessage({ cmd, args }).then((answer) => {
           const value = JSON.parse(answer).ok;
           const keys = (record) => Object.keys(record);
           done(Array.isArray(value)
             ? value.map((entry) => [keys(entry), ...(entry.children || []).map(keys)])
             : keys(value));
         }, (e) => done(String(e)));`,
        cmd,
        args,
      );
    const folder = mkdtempSync(join(tmpdir(), 'lumeno-order-'));
    try {
      mkdirSync(join(folder, 'chapters'));
      writeFileSync(join(folder, 'chapters', 'one.tex'), '');
      writeFileSync(join(folder, 'main.tex'), '');
      const entryKeys = ['name', 'path', 'is_dir', 'children'];
      assert.deepEqual(await keysInPage('read_directory', { path: folder }), [[entryKeys, entryKeys], [entryKeys]]);
      // Several calls, as the page's start-up makes them: each keeps the order.
      for (let i = 0; i < 4; i += 1) {
        assert.deepEqual(await keysInPage('detect_texlive', {}), ['found', 'path', 'engines', 'version']);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  // Values the page can build but JSON text cannot carry whole: a string with
  // half a surrogate pair, and arguments nested deeper than the bridge reads.
  // A call is posted as a value or as its JSON text (the page's own calls).
  for (const form of ['value', 'JSON text']) {
    it(`says what is wrong with arguments it cannot read, posted as ${form}`, async () => {
      const posted = await driver.executeAsyncScript(`
        const [asText, done] = arguments;
        const text = (e) => (e !== null && typeof e === 'object' && typeof e.message === 'string' ? e.message : String(e));
        const post = (args) => {
          const call = { cmd: 'load_project_config', args };
          return window.webkit.messageHandlers.lumeno
            .postMessage(asText ? JSON.stringify(call) : call)
            .then((value) => ({ ok: true, value: JSON.parse(value) }), (e) => ({ ok: false, error: text(e) }));
        };
        let deep = 1;
        for (let i = 0; i < 200; i++) deep = [deep];
        Promise.all([
          post({ projectRoot: 'a' + String.fromCharCode(0xd800) }),
          post({ projectRoot: '/x', deep }),
          post({ projectRoot: '/nonexistent/\\u00e9 "q"\\n' }),
        ]).then(done);
      `, form === 'JSON text');
      assert.deepEqual(posted, [
        { ok: false, error: "A call's arguments must be valid Unicode: a string holds a lone surrogate" },
        { ok: false, error: "A call's arguments must not be nested deeper than 128 levels" },
        { ok: true, value: { ok: { engine: 'pdflatex', main_file: 'main.tex', auto_compile: false } } },
      ]);
    });
  }

  it('renames the window through plugin:window|set_title', async () => {
    const set = await callCommand(driver, 'plugin:window|set_title', { label: 'main', value: 'Renamed' });
    assert.deepEqual(set, { ok: true, value: null });

    // Reading the title back is allowed by the capability, and not built:
    // the page never reads it.
    assert.deepEqual(await callCommand(driver, 'plugin:window|title', {}), {
      ok: false,
      error: 'Command plugin:window|title not found',
    });
    // The X window is where the title shows; the page's own title stays.
    await waitFor(async () => (await xWindowNames()).includes('Renamed'), {
      timeoutMs: 2000,
      what: 'a top-level X window named "Renamed"',
    });
    assert.equal(await driver.getTitle(), 'Lumeno');
  });

  // Engine output comes in bursts of lines, many of which reach the page
  // together. Every seventh delivery throws after handing its message over
  // (the page's registry never does; a stand-in may): the messages behind it
  // must still arrive.
  it("delivers a compile's messages once each and in order, past a delivery that throws", async () => {
    const LINES = 1500;
    const folder = mkdtempSync(join(tmpdir(), 'lumeno-channel-'));
    try {
      writeFileSync(
        join(folder, 'main.tex'),
        '\\documentclass{article}\n\\newcount\\n\n' +
          `\\loop\\immediate\\write16{line \\the\\n}\\advance\\n by 1 \\ifnum\\n<${LINES}\\repeat\n` +
          '\\begin{document}\nx\n\\end{document}\n',
      );
      await driver.executeScript(`
        const ipc = window.__LUMENO_IPC__;
        const deliver = ipc.deliver;
        let calls = 0;
        window.__e2eRestoreDeliver = () => { ipc.deliver = deliver; };
        ipc.deliver = function (id, message) {
          deliver.call(this, id, message);
          calls += 1;
          if (calls % 7 === 0) throw new Error('a faulty delivery');
        };
      `);
      const onEvent = await openChannel(driver, '__e2eCompileEvents');
      const started = await callCommand(driver, 'compile_latex', {
        projectRoot: folder,
        mainFile: 'main.tex',
        engine: 'pdflatex',
        texlivePath: null,
        onEvent,
      });
      assert.deepEqual(started, { ok: true, value: null });
      const events = await waitFor(
        async () => {
          const received = await receivedMessages(driver, '__e2eCompileEvents');
          return received.some((event) => event.type === 'Finished' || event.type === 'Error') && received;
        },
        { timeoutMs: 30000, what: "the compile's end" },
      );
      const lines = events.filter((event) => event.type === 'StdoutLine' && /^line \d+$/.test(event.line));
      assert.deepEqual(
        lines.map((event) => event.line),
        Array.from({ length: LINES }, (_, i) => `line ${i}`),
      );
      const ends = events.filter((event) => event.type === 'Finished' || event.type === 'Error');
      assert.deepEqual(ends, [{ type: 'Finished', success: true, pdf_path: join(folder, '.lumeno', 'build', 'main.pdf') }]);
      assert.equal(events.at(-1), ends[0]);
    } finally {
      await driver.executeScript('window.__e2eRestoreDeliver?.()');
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
