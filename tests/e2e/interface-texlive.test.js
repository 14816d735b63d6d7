// Installing TeX Live from the interface when none can be found: the dialog at
// start, and the installer's output in the output panel. The repository is a
// stand-in on 127.0.0.1 with an archive signed by a key of the test's own, and
// the "installer" in it is a short Perl script.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, it } from 'node:test';
import { startApp, waitFor } from './support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome, settingsRecord } from './support/test-home.js';
import { By, Key, byControl, byText, click, visible } from './support/ui.js';

// Its package-count line moves the dialog's phase on while it runs.
const INSTALLER = [
  '$| = 1;',
  'print "installer started\\n";',
  'print "Installing [007/275, time/used: 0:00:01/0:00:01]: amsmath [12k]\\n";',
  'sleep 3;',
  'print "installer gave up\\n";',
  'exit 1;',
  '',
].join('\n');

// The tools the installation needs, and nothing that holds a TeX Live: the
// app's PATH, so that detection finds none.
const TOOLS = ['gpgv', 'sha512sum', 'tar', 'gzip', 'perl'];

function run(program, args, options = {}) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'pipe'], ...options });
}

/** Signs the archive's checksum file with a fresh key; answers the exported public key's path. */
function publishSigned(folder, scratch) {
  const gnupg = join(scratch, 'gnupg');
  mkdirSync(gnupg, { mode: 0o700 });
  const env = { ...process.env, GNUPGHOME: gnupg };
  run('gpg', ['--batch', '--quiet', '--pinentry-mode', 'loopback', '--passphrase', '', '--quick-gen-key',
    'Lumeno Test <test@example.invalid>', 'ed25519', 'sign', 'never'], { env });
  const key = join(scratch, 'key.gpg');
  writeFileSync(key, execFileSync('gpg', ['--batch', '--export'], { env }));
  run('sh', ['-c', 'sha512sum install-tl-unx.tar.gz > install-tl-unx.tar.gz.sha512'], { cwd: folder });
  run('gpg', ['--batch', '--quiet', '--yes', '--pinentry-mode', 'loopback', '--passphrase', '', '--armor',
    '--detach-sign', '-o', 'install-tl-unx.tar.gz.sha512.asc', 'install-tl-unx.tar.gz.sha512'], { cwd: folder, env });
  run('gpgconf', ['--kill', 'gpg-agent'], { env });
  return key;
}

/** Python's file server over `folder` on a free loopback port. */
async function serveFolder(folder) {
  const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let banner = '';
  server.stdout.on('data', (chunk) => {
    banner += chunk;
  });
  const port = await waitFor(() => / port (\d+)/.exec(banner)?.[1], { what: 'the stand-in repository', timeoutMs: 10000 });
  return { server, url: `http://127.0.0.1:${port}` };
}

describe('installing TeX Live from the interface', () => {
  let service;
  let scratch;
  let mirror;
  let home;
  let driver;

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), 'lumeno-e2e-texlive-'));
    const repository = join(scratch, 'tlnet');
    const staged = join(scratch, 'staged', 'install-tl-20250301');
    mkdirSync(staged, { recursive: true });
    mkdirSync(repository);
    writeFileSync(join(staged, 'install-tl'), INSTALLER);
    run('tar', ['-czf', join(repository, 'install-tl-unx.tar.gz'), '-C', join(scratch, 'staged'), '.']);
    const key = publishSigned(repository, scratch);
    mirror = await serveFolder(scratch);

    const tools = join(scratch, 'bin');
    mkdirSync(tools);
    for (const tool of TOOLS) symlinkSync(join('/usr/bin', tool), join(tools, tool));
    service = await startDevService();
    home = prepareHome();
    const project = join(home.path, 'thesis');
    mkdirSync(project);
    writeFileSync(join(project, 'main.tex'), '\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n');
    const settings = join(home.path, '.config', 'app.lumeno.desktop');
    mkdirSync(settings, { recursive: true });
    writeFileSync(
      join(settings, 'config.json'),
      JSON.stringify(settingsRecord({ auth_token: DEV_SERVICE_TOKEN, recent_projects: [project] })),
    );
    driver = await startApp({
      env: {
        LUMENO_SERVICE_URL: service.url,
        PATH: tools,
        LUMENO_TEXLIVE_REPOSITORY: `${mirror.url}/tlnet`,
        LUMENO_TEXLIVE_SIGNING_KEY: key,
      },
      home: home.path,
    });
  });
  after(async () => {
    await driver?.quit();
    mirror?.server.kill();
    await stopDevService(service);
    home?.remove();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  it('offers the installation at start, runs it, and keeps its output for the Install tab', async () => {
    await visible(driver, byText('Install TeX Live'), 'the dialog offering TeX Live at start', 20000);
    await click(driver, byControl('Install TeX Live'));
    await visible(driver, byText('Installing TeX Live'), 'the dialog of a running installation');
    await visible(driver, byText('Installing packages (7/275)...'), "the installer's package count as the phase", 20000);
    // A running installation cannot be dismissed: Escape and a click outside leave the dialog.
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.actions().move({ x: 5, y: 400 }).click().perform();
    await sleep(300);
    await visible(driver, byText('Installing TeX Live'), 'the dialog still showing the run', 1000);
    // The stand-in installer fails: the dialog offers the installation again.
    await (await visible(driver, byControl('Later'), 'the offer after the failed run', 30000)).click();
    await click(driver, byText('thesis'), 'the recent project');
    await visible(driver, byText('Explorer'));
    // The run opened the output panel on its tab.
    await visible(driver, By.css("[data-testid='output-panel']"), 'the output panel');
    await click(driver, By.xpath("//*[@data-testid='output-panel']//button[.//text()[normalize-space()='Install']]"), 'the Install tab');
    await visible(driver, byText('installer started'), "the installer's output");
    await driver.executeScript("const list = document.querySelector('[data-testid=log-list]'); list.scrollTop = list.scrollHeight;");
    await visible(driver, byText('installer gave up'), "the installer's last line");
    await visible(driver, byText('TeX Live installation failed. Check the output above for details.'), "the run's failure");
    await saveScreenshot(driver, 'texlive-install-log');
  });
});
