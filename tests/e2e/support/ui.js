// Finding and using the interface's controls the way a user does: by the
// texts and labels they show.
import webdriver from 'selenium-webdriver';
import { waitFor } from './app.js';

const { By, Key } = webdriver;
export { By, Key };

function xpathLiteral(text) {
  if (!text.includes("'")) return `'${text}'`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}

/** An element whose own text is exactly `text` (blanks around it ignored). */
export function byText(text) {
  return By.xpath(`//*[normalize-space(text())=${xpathLiteral(text)}]`);
}

/** A button or menu item that shows `text` anywhere inside it. */
export function byControl(text) {
  return By.xpath(
    `//*[self::button or @role='menuitem' or @role='menuitemradio' or @role='tab'][.//text()[normalize-space()=${xpathLiteral(text)}]]`,
  );
}

export function byLabel(label) {
  return By.css(`[aria-label=${JSON.stringify(label)}]`);
}

// The interface redraws while it is searched: an element that goes stale
// between finding and asking counts as not found this time round.
async function displayed(driver, locator) {
  try {
    for (const element of await driver.findElements(locator)) {
      if (await element.isDisplayed().catch(() => false)) return element;
    }
  } catch (error) {
    if (error?.name !== 'StaleElementReferenceError') throw error;
  }
  return undefined;
}

/** Waits until a displayed element matches and returns it. */
export async function visible(driver, locator, what = String(locator), timeoutMs = 10000) {
  return waitFor(
    () => displayed(driver, locator),
    { timeoutMs, intervalMs: 100, what },
  );
}

export async function gone(driver, locator, what = String(locator), timeoutMs = 10000) {
  await waitFor(
    async () => (await displayed(driver, locator)) === undefined,
    { timeoutMs, intervalMs: 100, what: `${what} to go away` },
  );
}

// A control redrawn between finding it and clicking it is found again.
export async function click(driver, locator, what) {
  for (let attempt = 1; ; attempt += 1) {
    const element = await visible(driver, locator, what);
    try {
      await element.click();
      return element;
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt === 5) throw error;
    }
  }
}

export async function rightClick(driver, element) {
  await driver.actions().contextClick(element).perform();
}

/** Presses a key with Ctrl held, on whatever has the focus. */
export async function pressCtrl(driver, key) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

export async function typeText(driver, text) {
  await driver.actions().sendKeys(text).perform();
}

/** Opens a file from the explorer, waits for its text, and types into it without saving. */
export async function typeUnsavedInto(driver, name, shown, typed) {
  await click(driver, By.xpath(`//*[@data-testid='file-explorer']//*[normalize-space(text())='${name}']`));
  await waitFor(async () => (await editorText(driver))?.includes(shown), { what: `${name} in the editor`, timeoutMs: 30000 });
  await click(driver, By.css('.monaco-editor .view-lines'));
  await typeText(driver, typed);
  await visible(driver, By.css('[data-dirty="true"]'), 'the unsaved mark');
}

/** The text the code editor shows (its rendered lines). */
export function editorText(driver) {
  return driver.executeScript(
    "const lines = document.querySelector('.monaco-editor .view-lines'); return lines ? lines.innerText.replace(/\\u00a0/g, ' ') : null;",
  );
}

/** xwininfo writes a name's non-ASCII bytes as octal escapes: the names as text. */
export function decodeWindowName(name) {
  const bytes = [];
  for (let i = 0; i < name.length; i += 1) {
    const escape = /^\\([0-7]{3})/.exec(name.slice(i));
    if (escape) {
      bytes.push(Number.parseInt(escape[1], 8));
      i += 3;
    } else {
      bytes.push(...Buffer.from(name[i], 'utf8'));
    }
  }
  return Buffer.from(bytes).toString('utf8');
}

/** Waits until a text field has the focus (an inline input takes it on the next frame). */
export async function inputFocused(driver) {
  await waitFor(() => driver.executeScript("return document.activeElement?.tagName === 'INPUT'"), {
    what: 'a text field to take the focus',
  });
}
