// Screenshots for review (not compared): PNGs of the window in a folder under
// the build tree. CTest sets LUMENO_E2E_SHOTS to <build>/e2e-shots; a run
// without it writes to lumeno-e2e-shots in the temporary folder.
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function screenshotFolder() {
  return process.env.LUMENO_E2E_SHOTS || join(tmpdir(), 'lumeno-e2e-shots');
}

// Saves what the window shows now as <folder>/<name>.png (a name of letters,
// digits, ".", "_" and "-"; an earlier shot of that name is replaced) and
// resolves with the file's path.
export async function saveScreenshot(driver, name) {
  if (!/^[A-Za-z0-9._-]+$/.test(name) || name.startsWith('.')) {
    throw new Error(`not a usable screenshot name: ${name}`);
  }
  const folder = screenshotFolder();
  mkdirSync(folder, { recursive: true });
  const path = join(folder, `${name}.png`);
  writeFileSync(path, Buffer.from(await driver.takeScreenshot(), 'base64'));
  return path;
}
