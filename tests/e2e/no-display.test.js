// A first start that cannot open a display fails like every other start-up
// failure: exit status 101 and one line on standard error.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { describe, it } from 'node:test';
import { lumenoBinary } from './support/app.js';

describe('start-up without a display', () => {
  it('ends with 101 and one clear line', async () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    // No session bus: no running instance can take the start over.
    env.DBUS_SESSION_BUS_ADDRESS = 'unix:path=/nonexistent/bus';
    const outcome = await new Promise((resolve) => {
      execFile(lumenoBinary(), [], { env, timeout: 20000 }, (error, stdout, stderr) =>
        resolve({ status: error ? error.code : 0, stderr }),
      );
    });
    assert.deepEqual(outcome, {
      status: 101,
      stderr: 'Running the application failed: cannot open a display\n',
    });
  });
});
