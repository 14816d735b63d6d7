// The signed-in window the interface benches measure: the development
// service, a HOME holding one recent project, and the app with that project
// open in its workspace.
import { loadavg } from 'node:os';
import { startApp } from '../../tests/e2e/support/app.js';
import { DEV_SERVICE_TOKEN, startDevService, stopDevService } from '../../tests/e2e/support/dev-service.js';
import { prepareHome, writeRecentProject } from '../../tests/e2e/support/test-home.js';
import { byText, click, visible } from '../../tests/e2e/support/ui.js';

// No language server is fetched: the release API's address refuses at once, without the network.
const NO_RELEASE_API = 'http://127.0.0.1:9';

/** "load average 1.2, 3.4, 5.6": benches on a shared machine print it beside their figures. */
export function loadAverage() {
  return `load average ${loadavg().map((value) => value.toFixed(1)).join(', ')}`;
}

/**
 * Starts the app with the project `name` (`files`: relative path → content) open. `prepare` is
 * given the HOME's path before the app starts, `beforeOpen` the driver before the project opens.
 * Resolves { driver, home, project, stop }.
 */
export async function openBenchProject(name, files, { prepare = () => {}, beforeOpen = async () => {}, scriptTimeoutMs = 120000 } = {}) {
  const service = await startDevService();
  const home = prepareHome();
  let driver;
  const stop = async () => {
    await driver?.quit();
    await stopDevService(service);
    home.remove();
  };
  try {
    const project = writeRecentProject(home, name, files, DEV_SERVICE_TOKEN);
    prepare(home.path);
    driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url, LUMENO_RELEASE_API_URL: NO_RELEASE_API }, home: home.path });
    await driver.manage().setTimeouts({ script: scriptTimeoutMs });
    await beforeOpen(driver);
    await click(driver, byText(name), 'the recent project');
    await visible(driver, byText('Explorer'));
    return { driver, home, project, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
