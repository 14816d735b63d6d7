// The back end's test tools (tests/tools) for window tests: the compile
// suites' small signed TeX Live repository written into a folder, and the
// scripted language server as a quiet texlab. They share one folder, found
// through LUMENO_FAKE_LSP_SERVER (CTest sets it).
import { execFile } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Why the tools cannot be used in this run, or null when they can. */
export function testToolsMissing() {
  return process.env.LUMENO_FAKE_LSP_SERVER ? null : 'LUMENO_FAKE_LSP_SERVER is not set';
}

function testTool(name) {
  const tool = join(dirname(process.env.LUMENO_FAKE_LSP_SERVER), name);
  if (!existsSync(tool)) throw new Error(`${tool} is missing: build the ${name} target`);
  return tool;
}

/**
 * Writes the repository (packages "lumenodemo", relocatable, and
 * "lumenofixed", not relocatable) into a new temporary folder. The returned
 * repository has:
 *   environment  the variables that point the app's tlmgr at it and make
 *                tlmgr trust its signing key, for startApp's `env`
 *   remove()     deletes the folder
 */
export async function makeTexLiveRepository() {
  const folder = mkdtempSync(join(tmpdir(), 'lumeno-e2e-texlive-'));
  try {
    const { stdout } = await run(testTool('texlive_repository_tool'), [join(folder, 'out')], { timeout: 60000 });
    return {
      environment: JSON.parse(stdout),
      remove() {
        rmSync(folder, { recursive: true, force: true });
      },
    };
  } catch (error) {
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
}

/** The scripted language server where the app looks for texlab first, so no download is tried. */
export function installQuietTexlab(home) {
  const bin = join(home.path, '.config', 'app.lumeno.desktop', 'bin');
  mkdirSync(bin, { recursive: true });
  const server = process.env.LUMENO_FAKE_LSP_SERVER;
  writeFileSync(join(bin, 'texlab'), `#!/bin/sh\nexec '${server}' '${join(home.path, 'texlab.log')}'\n`);
  chmodSync(join(bin, 'texlab'), 0o755);
}
