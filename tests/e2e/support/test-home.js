// A HOME of the test's own for the app (startApp's `home` option): its XDG
// folders fall back into it, so what it holds is all the app finds there.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { APP_IDENTIFIER } from './app.js';

const BROWSER_STANDIN = fileURLToPath(new URL('./browser_standin.py', import.meta.url));
const BROWSER_ENTRY = 'lumeno-e2e-browser.desktop';

// A path inside a quoted Exec argument: refuse the characters that would need
// escaping rather than escape them twice over (desktop entry and Exec rules).
function execArgument(path) {
  if (/["`$\\\n]/.test(path)) throw new Error(`path not usable in a desktop entry: ${path}`);
  return `"${path}"`;
}

// Makes the stand-in browser the default handler of http(s) addresses: a
// desktop entry in the data folder and the defaults in mimeapps.list, where
// GIO (g_app_info_launch_default_for_uri, behind plugin:shell|open) looks.
function installBrowserStandin(home, log) {
  const applications = join(home, '.local', 'share', 'applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, BROWSER_ENTRY),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Lumeno test browser',
      'NoDisplay=true',
      `Exec=python3 ${execArgument(BROWSER_STANDIN)} ${execArgument(log)} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
      '',
    ].join('\n'),
  );
  const config = join(home, '.config');
  mkdirSync(config, { recursive: true });
  writeFileSync(
    join(config, 'mimeapps.list'),
    [
      '[Default Applications]',
      `x-scheme-handler/http=${BROWSER_ENTRY}`,
      `x-scheme-handler/https=${BROWSER_ENTRY}`,
      '',
    ].join('\n'),
  );
}

// Creates the HOME. Options:
//   browser    install the stand-in browser (default true)
//   appConfig  an object written as the app's settings file
//              (~/.config/app.lumeno.desktop/config.json), e.g. a stored
//              { auth_token: DEV_SERVICE_TOKEN }
// The returned home has:
//   path            the folder, for startApp({ home: home.path })
//   browserLog      the stand-in browser's log file
//   openedUrls()    what the stand-in browser fetched, oldest first:
//                   [{ url, status } or { url, error }], each once its answer
//                   was read
//   remove()        deletes the folder
export function prepareHome({ browser = true, appConfig } = {}) {
  const path = mkdtempSync(join(tmpdir(), 'lumeno-e2e-home-'));
  const browserLog = join(path, 'browser-standin.log');
  if (browser) installBrowserStandin(path, browserLog);
  if (appConfig !== undefined) {
    const folder = join(path, '.config', APP_IDENTIFIER);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'config.json'), JSON.stringify(appConfig, null, 2));
  }
  return {
    path,
    browserLog,
    openedUrls() {
      if (!existsSync(browserLog)) return [];
      return readFileSync(browserLog, 'utf8')
        .split('\n')
        .filter((line) => line !== '')
        .map((line) => JSON.parse(line));
    },
    remove() {
      rmSync(path, { recursive: true, force: true });
    },
  };
}

/** A whole settings record, as the app writes it, with `fields` laid over the defaults. */
export function settingsRecord(fields = {}) {
  return {
    texlive_path: null,
    theme: 'dark',
    recent_projects: [],
    auth_token: null,
    user_name: null,
    user_email: null,
    user_image: null,
    preferred_model: null,
    ...fields,
  };
}

/**
 * Writes a project folder under the prepared HOME (`files`: relative path →
 * text) and the settings of a signed-in user who has it among the recent
 * projects; resolves the project's path.
 */
export function writeRecentProject(home, name, files, token) {
  const project = join(home.path, name);
  for (const [relative, text] of Object.entries(files)) {
    const path = join(project, relative);
    mkdirSync(join(path, '..'), { recursive: true });
    writeFileSync(path, text);
  }
  const settings = join(home.path, '.config', 'app.lumeno.desktop');
  mkdirSync(settings, { recursive: true });
  writeFileSync(
    join(settings, 'config.json'),
    JSON.stringify(settingsRecord({ auth_token: token, recent_projects: [project] })),
  );
  return project;
}
