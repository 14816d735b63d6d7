// The window shows the app's own origin only: a page script cannot take it
// elsewhere.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, it } from 'node:test';
import { APP_ORIGIN, startApp } from './support/app.js';

describe('navigation', () => {
  let driver;
  let server;
  const requests = [];
  before(async () => {
    server = createServer((request, response) => {
      requests.push(request.url);
      response.end('<!doctype html><title>elsewhere</title>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    driver = await startApp();
  });
  after(async () => {
    await driver?.quit();
    server?.close();
  });

  it('to another origin is refused', async () => {
    const target = `http://127.0.0.1:${server.address().port}/`;
    await driver.executeScript('window.location.href = arguments[0]', target);
    await sleep(1000);

    const page = await driver.executeScript('return { href: location.href, title: document.title }');
    assert.ok(page.href.startsWith(`${APP_ORIGIN}/`), `the page went to ${page.href}`);
    assert.equal(page.title, 'Lumeno');
    assert.deepEqual(requests, [], `the server was asked for ${requests.join(', ')}`);
  });
});
