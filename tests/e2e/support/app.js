// Starting the real Lumeno under WebKitWebDriver and talking to its page.
// run.sh sets the environment: the binary, the driver's address, a private
// display, session bus and HOME.
import { execFile } from 'node:child_process';
import { chmodSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import webdriver from 'selenium-webdriver';

const { Builder, Capabilities } = webdriver;

export const APP_ORIGIN = 'lumeno-app://localhost';
export const APP_IDENTIFIER = 'app.lumeno.desktop';
export const APP_BUS_NAME = APP_IDENTIFIER;

function required(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set: run these tests through tests/e2e/run.sh <path-to-lumeno>`);
  }
  return value;
}

export function lumenoBinary() {
  return required('LUMENO_BIN');
}

// Polls `probe` until it returns something other than undefined/false.
export async function waitFor(probe, { timeoutMs = 5000, intervalMs = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await probe();
    if (last !== undefined && last !== false) return last;
    if (Date.now() >= deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(intervalMs);
  }
}

const shellQuoted = (text) => `'${String(text).replaceAll("'", "'\\''")}'`;

// The driver starts the browser binary with its own environment, so a
// different one takes a launcher: a script that sets it and then becomes the
// app (exec keeps the process the driver watches). It lies in run.sh's
// temporary HOME, which goes when the run ends.
function launcherWith(env, program) {
  const lines = ['#!/bin/sh'];
  for (const [name, value] of Object.entries(env)) {
    if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(name)) throw new Error(`not an environment variable name: ${name}`);
    lines.push(value === null || value === undefined ? `unset ${name}` : `export ${name}=${shellQuoted(value)}`);
  }
  lines.push(`exec ${shellQuoted(program)} "$@"`, '');
  const folder = mkdtempSync(join(process.env.HOME || tmpdir(), 'lumeno-launcher-'));
  const launcher = join(folder, 'lumeno');
  writeFileSync(launcher, lines.join('\n'));
  chmodSync(launcher, 0o755);
  return launcher;
}

// Starts an automation-controlled Lumeno and waits until its start page has
// loaded. The caller quits the returned driver, which closes the window.
// Options:
//   env   variables to set for the app, e.g. { LUMENO_SERVICE_URL: service.url };
//         null or undefined as a value unsets the variable
//   home  the app's HOME (see prepareHome in test-home.js); by default the
//         HOME run.sh made for the whole run
//   program another program to start in Lumeno's place (a copy of it)
export async function startApp({ program = lumenoBinary(), env = {}, home } = {}) {
  const appEnv = home === undefined ? { ...env } : { ...env, HOME: home };
  const binary = Object.keys(appEnv).length === 0 ? program : launcherWith(appEnv, program);
  const capabilities = new Capabilities({
    browserName: 'Lumeno',
    'webkitgtk:browserOptions': { binary, args: ['--automation'] },
  });
  const driver = await new Builder()
    .usingServer(required('LUMENO_WEBDRIVER_URL'))
    .withCapabilities(capabilities)
    .build();
  try {
    await driver.manage().setTimeouts({ script: 10000 });
    await waitFor(
      () =>
        driver.executeScript(
          'return location.href.startsWith(arguments[0] + "/") && document.readyState === "complete"',
          APP_ORIGIN,
        ),
      { timeoutMs: 15000, what: `the start page under ${APP_ORIGIN} to finish loading` },
    );
  } catch (error) {
    await driver.quit().catch(() => {});
    throw error;
  }
  return driver;
}

// Calls a back-end command the way the page does. Resolves with
// { ok: true, value } or { ok: false, error } where error is the plain text the
// back end rejected with (WebKit may hand it over as an Error or a string).
const CALL_SCRIPT = `
  const [cmd, args, done] = arguments;
  const text = (e) => (e !== null && typeof e === 'object' && typeof e.message === 'string' ? e.message : String(e));
  let pending;
  try {
    pending = window.webkit.messageHandlers.lumeno.postMessage({ cmd, args });
  } catch (e) {
    done({ ok: false, error: 'postMessage threw: ' + text(e) });
    return;
  }
  Promise.resolve(pending).then(
    (answer) => {
      // Answers come as one JSON text: {"ok": result} or {"error": text}.
      let envelope;
      try {
        envelope = JSON.parse(answer);
      } catch (e) {
        done({ ok: false, error: 'unreadable answer: ' + String(answer) });
        return;
      }
      if ('error' in envelope) done({ ok: false, error: envelope.error });
      else done({ ok: true, value: envelope.ok });
    },
    (e) => done({ ok: false, error: text(e) }),
  );
`;

export function callCommand(driver, cmd, args = {}) {
  return driver.executeAsyncScript(CALL_SCRIPT, cmd, args);
}

// Makes a channel the way the client does, keeping every message in
// window[store]; resolves with its handle for an `onEvent` argument. When
// the front end has not installed its channel registry, a minimal one of the
// same shape is put in its place, so the back end's deliveries are observed
// either way.
const CHANNEL_SCRIPT = `
  const [store] = arguments;
  if (!window.__LUMENO_IPC__) {
    const callbacks = new Map();
    let next = 1;
    window.__LUMENO_IPC__ = {
      deliver(id, message) {
        const callback = callbacks.get(id);
        if (callback) callback(JSON.parse(message));
      },
      register(callback) {
        const id = next++;
        callbacks.set(id, callback);
        return id;
      },
      unregister(id) {
        callbacks.delete(id);
      },
    };
  }
  window[store] = [];
  return '__lumeno_channel__:' + window.__LUMENO_IPC__.register((message) => window[store].push(message));
`;

export function openChannel(driver, store) {
  return driver.executeScript(CHANNEL_SCRIPT, store);
}

// Starts listening to an application event the way the client does: a
// channel (above), then "plugin:event|listen". Resolves with the listen
// call's outcome ({ ok, value: eventId } or { ok: false, error }).
export async function listenToEvent(driver, event, store) {
  const handler = await openChannel(driver, store);
  return callCommand(driver, 'plugin:event|listen', { event, target: { kind: 'Any' }, handler });
}

export function receivedMessages(driver, store) {
  return driver.executeScript('return window[arguments[0]] || []', store);
}

const run = promisify(execFile);

// Whether some process owns the application's name on the session bus (the
// primary instance that later starts hand their links to).
export async function busNameHasOwner(name = APP_BUS_NAME) {
  const { stdout } = await run('dbus-send', [
    '--session',
    '--print-reply',
    '--dest=org.freedesktop.DBus',
    '/org/freedesktop/DBus',
    'org.freedesktop.DBus.NameHasOwner',
    `string:${name}`,
  ]);
  return /boolean true/.test(stdout);
}

// The unique bus name of whoever owns `name` now, or null.
export async function busNameOwner(name = APP_BUS_NAME) {
  try {
    const { stdout } = await run('dbus-send', [
      '--session',
      '--print-reply',
      '--dest=org.freedesktop.DBus',
      '/org/freedesktop/DBus',
      'org.freedesktop.DBus.GetNameOwner',
      `string:${name}`,
    ]);
    return stdout.match(/string "([^"]+)"/)?.[1] ?? null;
  } catch {
    return null; // no owner: the bus answers with an error
  }
}

// The process id behind a unique bus name.
export async function busConnectionPid(uniqueName) {
  const { stdout } = await run('dbus-send', [
    '--session',
    '--print-reply',
    '--dest=org.freedesktop.DBus',
    '/org/freedesktop/DBus',
    'org.freedesktop.DBus.GetConnectionUnixProcessID',
    `string:${uniqueName}`,
  ]);
  return Number(stdout.match(/uint32 (\d+)/)[1]);
}

// Names of the X display's top-level windows, from xwininfo's tree listing.
export async function xWindowNames() {
  const { stdout } = await run('xwininfo', ['-root', '-tree']);
  return [...stdout.matchAll(/^\s+0x[0-9a-f]+ "((?:[^"\\]|\\.)*)"/gm)].map((m) => m[1]);
}

// Closes Lumeno's window as the close button of a window manager does (the display runs none): the
// window is asked to close, rather than destroyed as the driver's own close does.
export async function closeWindowAsUser() {
  const { stdout } = await run('xwininfo', ['-root', '-tree']);
  const ids = [...stdout.matchAll(/^\s+(0x[0-9a-f]+) "Lumeno/gm)].map((m) => m[1]);
  if (ids.length === 0) throw new Error("no window of Lumeno's on the display");
  const tool = new URL('./x_close_window.py', import.meta.url).pathname;
  for (const id of ids) await run('python3', [tool, id]);
}

// Asks the page for "plugin:process|restart" and waits until a new process
// owns the application's bus name; resolves with that process's id. Neither
// the call's answer nor the driver's may come back: the page and the session
// go with the old process.
export async function restartFromPage(driver, { timeoutMs = 15000 } = {}) {
  const before = await busNameOwner();
  await driver
    .executeScript(
      "window.webkit.messageHandlers.lumeno.postMessage({cmd: 'plugin:process|restart', args: {}}).catch(() => {});",
    )
    .catch(() => {});
  let after = null;
  await waitFor(
    async () => {
      after = await busNameOwner();
      return after !== null && after !== before;
    },
    { timeoutMs, what: 'the restarted program to own app.lumeno.desktop' },
  );
  return busConnectionPid(after);
}

// Whether the process `pid` still runs (or is yet to be reaped).
export function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Ends a process the session did not start (a restarted program), if any.
export function stopProcess(pid) {
  if (pid === null) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    // already gone
  }
}

// The processes for which `match({ pid, name, parent, folder })` holds, from /proc;
// `folder()` reads the process's working folder.
export function processesWhere(match) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const folder = () => readlinkSync(`/proc/${entry}/cwd`);
      if (match({ pid: Number(entry), name, parent, folder })) found.push(Number(entry));
    } catch {
      // the process ended while it was read
    }
  }
  return found;
}

// The web processes the app started: children of `pid` named WebKitWebProcess.
export function webProcessesOf(pid) {
  return processesWhere(({ name, parent }) => parent === pid && name.startsWith('WebKitWebProces'));
}
