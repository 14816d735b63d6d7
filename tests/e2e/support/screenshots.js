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
  await driver.executeScript(SPECK_ON);
  try {
    writeFileSync(path, Buffer.from(await driver.takeScreenshot(), 'base64'));
  } finally {
    await driver.executeScript(SPECK_OFF);
  }
  return path;
}

// WebKit takes the shot at the page's next presentation update. A web view that draws
// without compositing layers (the window's choice where OpenGL is software, as under Xvfb)
// presents only what repaints, so a page at rest would keep the command waiting until
// something changed. A speck in the corner, black at under 0.3 % opacity (not a whole
// level of any colour), repaints on every frame while the shot is taken.
const SPECK_ON = `
  const speck = document.createElement('div');
  speck.id = 'lumeno-e2e-shot-speck';
  Object.assign(speck.style, {
    position: 'fixed', left: '0', top: '0', width: '1px', height: '1px',
    background: 'black', pointerEvents: 'none', zIndex: '2147483647',
  });
  document.documentElement.append(speck);
  speck.animate([{ opacity: 0 }, { opacity: 0.003 }], { duration: 100, iterations: Infinity });
`;
const SPECK_OFF = "document.getElementById('lumeno-e2e-shot-speck')?.remove();";
