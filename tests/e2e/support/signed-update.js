// A newer release for the updater's end-to-end tests: a copy of the program
// in a temporary installation folder, a package signed with a minisign key
// made here, and a stand-in service that offers it (and, for the interface,
// answers the sign-in session). The launcher starts the copy with the
// service and the key as its settings.
import { execFile, spawn } from 'node:child_process';
import { chmod, copyFile, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { lumenoBinary } from './app.js';

const run = promisify(execFile);
const standIn = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../support/release_api_stand_in.py');

export const SESSION_USER = { name: 'Release Tester', email: 'tester@localhost', image: null };

async function startStandIn(routes, log) {
  const server = spawn('python3', [standIn, routes, log], { stdio: ['ignore', 'pipe', 'inherit'] });
  const [port] = await new Promise((resolve, reject) => {
    createInterface({ input: server.stdout }).once('line', (line) => resolve([line]));
    server.once('exit', () => reject(new Error('the stand-in ended before it said its port')));
  });
  return { server, base: `http://127.0.0.1:${port}` };
}

/**
 * Resolves with { work, installation, launcher, packageSize, remove() }: the
 * installation folder holds the copy the launcher starts.
 */
export async function prepareSignedUpdate() {
  const work = await mkdtemp(path.join(tmpdir(), 'lumeno-updater-'));
  const installation = path.join(work, 'lumeno');
  await run('mkdir', [installation, path.join(work, 'release')]);
  await copyFile(lumenoBinary(), path.join(installation, 'lumeno'));
  await chmod(path.join(installation, 'lumeno'), 0o755);

  await run('minisign', ['-G', '-W', '-p', path.join(work, 'key.pub'), '-s', path.join(work, 'key.key')]);
  await writeFile(path.join(work, 'release', 'RELEASE-0.6.0'), 'the new release\n');
  const pkg = path.join(work, 'lumeno-0.6.0.tar.gz');
  await run('tar', ['-I', 'gzip -1', '-cf', pkg, '-C', path.dirname(lumenoBinary()), path.basename(lumenoBinary()),
    '-C', path.join(work, 'release'), 'RELEASE-0.6.0']);
  await run('minisign', ['-S', '-s', path.join(work, 'key.key'), '-m', pkg]);
  const packageSize = (await stat(pkg)).size;

  const routes = path.join(work, 'routes.json');
  await writeFile(routes, '{}');
  const { server, base } = await startStandIn(routes, path.join(work, 'requests.log'));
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
    '/api/auth/desktop-session': { body: JSON.stringify({ user: SESSION_USER }) },
  }));

  // The settings reach the program through its environment.
  const key = (await readFile(path.join(work, 'key.pub'))).toString('base64');
  const launcher = path.join(work, 'run-lumeno');
  await writeFile(launcher, `#!/bin/sh\nexport LUMENO_SERVICE_URL='${base}'\nexport LUMENO_UPDATER_PUBKEY='${key}'\n` +
    `exec '${path.join(installation, 'lumeno')}' "$@"\n`);
  await chmod(launcher, 0o755);

  return {
    work,
    installation,
    launcher,
    packageSize,
    async remove() {
      server.kill();
      await rm(work, { recursive: true, force: true });
    },
  };
}
