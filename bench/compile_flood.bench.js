// A compile that prints without end, in the real window with the output panel
// open: the memory of the app's process and of its web process after 20 s of
// flooding, the rows the log holds by then, and the time from pressing Stop to
// the toolbar offering Compile again and to the engine's end.
//
//   tests/e2e/run.sh build/release/lumeno bench/compile_flood.bench.js
import { it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { descendantNamed, pssMiB } from './support/process_memory.js';
import {
  countDeliveries,
  deliveriesSettled,
  engineProcess,
  floodProjectOpened,
  pressStop,
  startFlood,
} from '../tests/e2e/support/flood.js';

const FLOOD_SECONDS = 20;

const opened = floodProjectOpened();

it('measures', { timeout: 600000 }, async () => {
  const { driver, appPid } = opened();
  await countDeliveries(driver);
  await startFlood(driver);
  const webPid = descendantNamed(appPid, 'WebKitWebProcess');
  for (let second = 5; second <= FLOOD_SECONDS; second += 5) {
    await sleep(5000);
    console.log(`after ${second} s: app ${pssMiB(appPid).toFixed(0)} MiB, web process ${pssMiB(webPid).toFixed(0)} MiB, engine running: ${engineProcess(appPid) !== undefined}`);
  }
  const stopped = await pressStop(driver, appPid, 300000);
  console.log(`Stop: the toolbar offers Compile after ${stopped.buttonBack} ms, the engine gone after ${stopped.engineGone} ms`);
  const counts = await deliveriesSettled(driver, 300000);
  console.log(`messages handled: ${counts.total}, of which after the click reached the page: ${counts.total - counts.atClick}`);
  const rows = await driver.executeScript(
    "return document.querySelector(\"[data-testid='log-list'] > div\").offsetHeight / 21",
  );
  console.log(`rows in the log: ${Math.round(rows)}; app ${pssMiB(appPid).toFixed(0)} MiB, web process ${pssMiB(webPid).toFixed(0)} MiB`);
});
