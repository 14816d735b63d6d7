// The window as it opens, and the start page served from inside the binary.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { APP_ORIGIN, startApp, xWindowNames } from './support/app.js';

describe('the Lumeno window', () => {
  let driver;
  before(async () => {
    driver = await startApp();
  });
  after(async () => {
    await driver?.quit();
  });

  it('is titled "Lumeno" and opens at 1280 x 800', async () => {
    assert.equal(await driver.getTitle(), 'Lumeno');
    // The page's title is not the window's: the X window must carry it too.
    assert.ok((await xWindowNames()).includes('Lumeno'), 'no top-level X window named "Lumeno"');

    const { width, height } = await driver.manage().window().getRect();
    assert.deepEqual({ width, height }, { width: 1280, height: 800 });
    // Without a window manager there are no decorations: the page gets it all.
    const inner = await driver.executeScript('return { width: innerWidth, height: innerHeight }');
    assert.deepEqual(inner, { width: 1280, height: 800 });
  });

  it('serves index.html with a single #root in the body', async () => {
    const page = await driver.executeScript(`
      return {
        href: location.href,
        title: document.title,
        body: [...document.body.children].map((e) => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '')),
      };
    `);
    assert.deepEqual(page, {
      href: `${APP_ORIGIN}/index.html`,
      title: 'Lumeno',
      body: ['div#root'],
    });
  });

  it('loads its stylesheet from /assets/ and applies the theme chosen (dark when none is)', async () => {
    const styles = await driver.executeScript(`
      const sheets = [...document.querySelectorAll('link[rel~="stylesheet"]')].map((link) => {
        let rules;
        try {
          rules = link.sheet ? link.sheet.cssRules.length : 'not loaded';
        } catch (e) {
          rules = 'unreadable: ' + e.message;
        }
        return { href: link.href, rules };
      });
      const root = document.documentElement;
      const raw = getComputedStyle(root).getPropertyValue('--background').trim();
      // Let the engine bring whatever colour syntax the sheet uses to rgb().
      const probe = document.createElement('span');
      probe.style.color = raw;
      document.documentElement.append(probe);
      const color = getComputedStyle(probe).color;
      probe.remove();
      // Without the theme's class the root has the light set.
      const themeClass = root.className;
      root.classList.remove('dark', 'light');
      const lightRaw = getComputedStyle(root).getPropertyValue('--background').trim();
      root.className = themeClass;
      return { sheets, themeClass, background: { raw, color }, lightRaw };
    `);
    const ours = styles.sheets.filter(
      (sheet) => sheet.href.startsWith(`${APP_ORIGIN}/assets/`) && sheet.href.endsWith('.css'),
    );
    assert.ok(ours.length > 0, `no stylesheet under /assets/: ${JSON.stringify(styles.sheets)}`);
    for (const sheet of ours) {
      assert.ok(Number.isInteger(sheet.rules) && sheet.rules > 0, `${sheet.href}: ${sheet.rules} rules`);
    }
    assert.equal(styles.themeClass, 'dark');
    assert.equal(
      styles.background.color,
      'rgb(9, 9, 11)',
      `--background is ${JSON.stringify(styles.background.raw)}, expected #09090b`,
    );
    assert.equal(styles.lightRaw, '#fafaf9');
  });

  // Runs last: it leaves the window resized.
  it('resizes, but not below 900 x 600', async () => {
    const window = driver.manage().window();
    const sizeAfter = async (width, height) => {
      await window.setRect({ width, height });
      const rect = await window.getRect();
      return { width: rect.width, height: rect.height };
    };
    assert.deepEqual(await sizeAfter(1000, 700), { width: 1000, height: 700 });
    assert.deepEqual(await sizeAfter(640, 480), { width: 900, height: 600 });
  });
});
