// The updater's shell side through the real bridge: a copy of the program in
// a temporary folder checks a stand-in update endpoint, downloads and
// installs a package signed with a key made here, and a restart starts the
// installed program.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { chmod, copyFile, mkdtemp, readFile, readlink, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import {
  busNameHasOwner,
  callCommand,
  lumenoBinary,
  openChannel,
  receivedMessages,
  restartFromPage,
  startApp,
  stopProcess,
  waitFor,
} from './support/app.js';

const run = promisify(execFile);
const standIn = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../support/release_api_stand_in.py');

// Starts the stand-in service; resolves with its address and process.
async function startStandIn(routes, log) {
  const server = spawn('python3', [standIn, routes, log], { stdio: ['ignore', 'pipe', 'inherit'] });
  const [port] = await new Promise((resolve, reject) => {
    createInterface({ input: server.stdout }).once('line', (line) => resolve([line]));
    server.once('exit', () => reject(new Error('the stand-in ended before it said its port')));
  });
  return { server, base: `http://127.0.0.1:${port}` };
}

describe('updater', () => {
  let work;
  let server;
  let driver;
  let restartedPid = null;
  let installation;
  let packageSize;

  before(async () => {
    work = await mkdtemp(path.join(tmpdir(), 'lumeno-updater-'));
    installation = path.join(work, 'lumeno');
    await run('mkdir', [installation, path.join(work, 'release')]);
    await copyFile(lumenoBinary(), path.join(installation, 'lumeno'));
    await chmod(path.join(installation, 'lumeno'), 0o755);

    await run('minisign', ['-G', '-W', '-p', path.join(work, 'key.pub'), '-s', path.join(work, 'key.key')]);
    await writeFile(path.join(work, 'release', 'RELEASE-0.6.0'), 'the new release\n');
    const pkg = path.join(work, 'lumeno-0.6.0.tar.gz');
    await run('tar', ['-I', 'gzip -1', '-cf', pkg, '-C', path.dirname(lumenoBinary()), path.basename(lumenoBinary()),
      '-C', path.join(work, 'release'), 'RELEASE-0.6.0']);
    await run('minisign', ['-S', '-s', path.join(work, 'key.key'), '-m', pkg]);
    packageSize = (await stat(pkg)).size;

    const routes = path.join(work, 'routes.json');
    await writeFile(routes, '{}');
    let base;
    ({ server, base } = await startStandIn(routes, path.join(work, 'requests.log')));
    const release = {
      version: '0.6.0',
      notes: 'Faster compiles.',
      pub_date: '2026-12-01T10:00:00Z',
      platforms: {
        'linux-x86_64': { url: `${base}/download/lumeno-0.6.0.tar.gz`, signature: await readFile(`${pkg}.minisig`, 'utf8') },
      },
    };
    await writeFile(routes, JSON.stringify({
      '/api/releases/latest': { body: JSON.stringify(release) },
      '/download/lumeno-0.6.0.tar.gz': { file: pkg },
    }));

    // The settings reach the program through its environment.
    const key = (await readFile(path.join(work, 'key.pub'))).toString('base64');
    const launcher = path.join(work, 'run-lumeno');
    await writeFile(launcher, `#!/bin/sh\nexport LUMENO_SERVICE_URL='${base}'\nexport LUMENO_UPDATER_PUBKEY='${key}'\n` +
      `exec '${path.join(installation, 'lumeno')}' "$@"\n`);
    await chmod(launcher, 0o755);

    await waitFor(async () => !(await busNameHasOwner()), {
      timeoutMs: 5000,
      what: 'earlier Lumeno instances to leave the session bus',
    });
    driver = await startApp({ program: launcher });
  });

  after(async () => {
    await driver?.quit().catch(() => {});
    stopProcess(restartedPid);
    server?.kill();
    if (work) await rm(work, { recursive: true, force: true });
  });

  it('finds, downloads and installs the newer release, and restarts into it', async () => {
    const found = await callCommand(driver, 'plugin:updater|check', {});
    assert.equal(found.ok, true, found.error);
    const { id, ...update } = found.value;
    assert.ok(Number.isInteger(id) && id > 0, `id ${id}`);
    assert.deepEqual(update, {
      currentVersion: '0.5.0',
      version: '0.6.0',
      date: '2026-12-01T10:00:00Z',
      body: 'Faster compiles.',
    });

    const onEvent = await openChannel(driver, 'updateEvents');
    const installed = await callCommand(driver, 'plugin:updater|download_and_install', { id, onEvent });
    assert.deepEqual(installed, { ok: true, value: null });
    const events = await waitFor(async () => {
      const messages = await receivedMessages(driver, 'updateEvents');
      return messages.at(-1)?.event === 'Finished' ? messages : false;
    }, { what: 'the Finished event' });
    assert.deepEqual(events[0], { event: 'Started', data: { contentLength: packageSize } });
    const received = events.slice(1, -1).reduce((sum, message) => {
      assert.equal(message.event, 'Progress');
      return sum + message.data.chunkLength;
    }, 0);
    assert.equal(received, packageSize);

    assert.equal(await readFile(path.join(installation, 'RELEASE-0.6.0'), 'utf8'), 'the new release\n');
    const previous = path.join(work, '.lumeno.previous');
    assert.ok((await stat(path.join(previous, 'lumeno'))).isFile(), 'the previous program is not kept');

    // The restart starts the installed file, not the replaced one.
    restartedPid = await restartFromPage(driver, { timeoutMs: 20000 });
    assert.equal(await readlink(`/proc/${restartedPid}/exe`), path.join(installation, 'lumeno'));
    // Once the installed program runs, the previous version goes.
    await waitFor(async () => stat(previous).then(() => false, () => true), {
      what: 'the previous version to be removed',
    });
  });
});
