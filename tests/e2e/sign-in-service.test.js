// Sign-in against the development service: the app opens the sign-in page in
// the (stand-in) browser, polls for the token and checks it, under each of the
// service's scenarios.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { callCommand, startApp, waitFor } from './support/app.js';
import { DEV_SERVICE_TOKEN, DEV_SERVICE_USER, startDevService, stopDevService } from './support/dev-service.js';
import { saveScreenshot } from './support/screenshots.js';
import { prepareHome } from './support/test-home.js';

describe('the development service on its own', () => {
  let service;
  after(() => stopDevService(service));

  // Each scenario as the command line selects it, seen over HTTP.
  const cases = [
    {
      scenario: 'normal',
      pollsAfterSignIn: [DEV_SERVICE_TOKEN, DEV_SERVICE_TOKEN],
      session: 200,
    },
    { scenario: 'rejected', pollsAfterSignIn: [DEV_SERVICE_TOKEN], session: 401 },
    {
      scenario: 'slow-poll',
      slowPolls: 2,
      pollsAfterSignIn: [undefined, undefined, DEV_SERVICE_TOKEN],
      session: 200,
    },
  ];
  for (const c of cases) {
    it(`answers as the product service does (${c.scenario})`, async () => {
      await stopDevService(service);
      service = await startDevService({ scenario: c.scenario, slowPolls: c.slowPolls });
      assert.match(service.url, /^http:\/\/127\.0\.0\.1:\d+$/);
      const poll = async (code) => {
        const response = await fetch(`${service.url}/api/auth/desktop-poll?code=${code}`);
        return { status: response.status, token: (await response.json()).token };
      };
      assert.deepEqual(await poll('unknown'), { status: 404, token: undefined });

      const page = await fetch(service.signInUrl('c-1'));
      assert.equal(page.status, 200);
      assert.match(await page.text(), /You can close this page and return to Lumeno\./);
      const polls = [];
      for (const _ of c.pollsAfterSignIn) polls.push((await poll('c-1')).token);
      assert.deepEqual(polls, c.pollsAfterSignIn);

      const session = await fetch(`${service.url}/api/auth/desktop-session`, {
        headers: { Authorization: `Bearer ${DEV_SERVICE_TOKEN}` },
      });
      assert.equal(session.status, c.session);
      if (c.session === 200) assert.deepEqual(await session.json(), { user: DEV_SERVICE_USER });

      const release = await fetch(`${service.url}/api/releases/latest`);
      assert.equal(release.status, 204);

      const recorded = (await service.requests()).map((r) => `${r.method} ${r.path}?${r.query}`);
      assert.equal(recorded.length, 4 + c.pollsAfterSignIn.length);
      assert.equal(recorded[1], 'GET /auth/desktop-login?code=c-1');
    });
  }

  it('refuses a sign-in page without a code and closes every request without network', async () => {
    await stopDevService(service);
    service = await startDevService();
    assert.equal((await fetch(`${service.url}/auth/desktop-login`)).status, 400);
    await service.setScenario({ scenario: 'no-network' });
    await assert.rejects(fetch(`${service.url}/api/releases/latest`));
    await service.clearRequests();
    assert.deepEqual(await service.requests(), []);
    await assert.rejects(service.setScenario({ scenario: 'offline' }), /unknown scenario 'offline'/);
  });
});

describe('signing in from the app', () => {
  let service;
  let home;
  let driver;
  before(async () => {
    service = await startDevService();
    home = prepareHome();
    driver = await startApp({ env: { LUMENO_SERVICE_URL: service.url }, home: home.path });
  });
  after(async () => {
    await driver?.quit();
    await stopDevService(service);
    home?.remove();
  });

  const poll = (code) => callCommand(driver, 'poll_auth_token', { code });
  const verify = (token) => callCommand(driver, 'verify_session', { token });

  it('opens the sign-in page in the browser, and the poll then answers the token', async () => {
    const code = randomUUID();
    assert.deepEqual(await poll(code), { ok: true, value: null });

    const signInUrl = service.signInUrl(code);
    assert.deepEqual(await callCommand(driver, 'plugin:shell|open', { path: signInUrl }), { ok: true, value: null });
    await waitFor(async () => (await poll(code)).value === DEV_SERVICE_TOKEN, {
      timeoutMs: 10000,
      intervalMs: 200,
      what: 'poll_auth_token to answer the token',
    });
    // The browser notes the page once it has read it, a moment after the
    // service completed the sign-in.
    await waitFor(() => home.openedUrls().length > 0, { what: 'the stand-in browser to load the page' });
    assert.deepEqual(home.openedUrls(), [{ url: signInUrl, status: 200 }]);
    const signIns = (await service.requests()).filter((r) => r.path === '/auth/desktop-login');
    assert.deepEqual(
      signIns.map((r) => r.query),
      [`code=${code}`],
    );
  });

  it('checks the token: the account comes back, an unknown token is refused', async () => {
    assert.deepEqual(await verify(DEV_SERVICE_TOKEN), { ok: true, value: DEV_SERVICE_USER });
    const sessions = (await service.requests()).filter((r) => r.path === '/api/auth/desktop-session');
    assert.equal(sessions.at(-1).headers.authorization, `Bearer ${DEV_SERVICE_TOKEN}`);
    assert.deepEqual(await verify('not-the-token'), {
      ok: false,
      error: 'Session invalid (status 401 Unauthorized): {"error": "Unauthorized"}',
    });
  });

  it('refuses the token under the rejected scenario', async () => {
    await service.setScenario({ scenario: 'rejected' });
    try {
      assert.deepEqual(await verify(DEV_SERVICE_TOKEN), {
        ok: false,
        error: 'Session invalid (status 401 Unauthorized): {"error": "Unauthorized"}',
      });
    } finally {
      await service.setScenario({ scenario: 'normal' });
    }
  });

  it('answers the token only after the slow polls', async () => {
    await service.setScenario({ scenario: 'slow-poll', slowPolls: 2 });
    try {
      const code = randomUUID();
      assert.equal((await fetch(service.signInUrl(code))).status, 200);
      const answers = [];
      for (let i = 0; i < 3; i += 1) answers.push(await poll(code));
      assert.deepEqual(answers, [
        { ok: true, value: null },
        { ok: true, value: null },
        { ok: true, value: DEV_SERVICE_TOKEN },
      ]);
    } finally {
      await service.setScenario({ scenario: 'normal' });
    }
  });

  it('saves a screenshot of the window for review', async () => {
    const path = await saveScreenshot(driver, 'sign-in-service-window');
    assert.ok(path.endsWith('/sign-in-service-window.png'), path);
    assert.deepEqual([...readFileSync(path).subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    await assert.rejects(saveScreenshot(driver, '../outside'), /not a usable screenshot name/);
  });

  it('fails with a network error when the service does not answer or is gone', async () => {
    await service.setScenario({ scenario: 'no-network' });
    const closed = [await poll('any'), await verify(DEV_SERVICE_TOKEN)];
    await stopDevService(service);
    const refused = [await poll('any'), await verify(DEV_SERVICE_TOKEN)];
    for (const outcome of [...closed, ...refused]) {
      assert.equal(outcome.ok, false, JSON.stringify(outcome));
      assert.match(outcome.error, /^Network error: /);
    }
  });
});
