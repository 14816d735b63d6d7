// The development service (tools/dev-service/dev_service.py) for the tests:
// the product service's sign-in, release and writing-assistant endpoints on a
// loopback port, with a scenario and a record of the requests it received.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const SERVICE_SCRIPT = fileURLToPath(new URL('../../../tools/dev-service/dev_service.py', import.meta.url));

export const DEV_SERVICE_TOKEN = 'lumeno-dev-token';
export const DEV_SERVICE_USER = { name: 'Local Developer', email: 'developer@localhost', image: null };
export const AGENT_PATH = '/api/citations/agent';

async function control(url, path, method = 'GET', body = undefined) {
  const response = await fetch(url + path, {
    method,
    body: body === undefined ? undefined : JSON.stringify(body),
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`dev service ${method} ${path}: ${response.status} ${JSON.stringify(answer)}`);
  return answer;
}

// Starts the service and resolves once it listens. Options:
//   scenario   'normal' (default), 'rejected', 'slow-poll' or 'no-network'
//   slowPolls  how many polls of a code answer no token under 'slow-poll' (3)
//   token      the account's token (DEV_SERVICE_TOKEN)
//   agentScenario  the writing assistant's replies: the name of a file in
//              tools/dev-service/agent-scenarios (without ".json"); none: every
//              agent request gets a text saying the assistant needs the
//              product service
// The returned service has:
//   url                 its origin, "http://127.0.0.1:<port>"
//   signInUrl(code)     the sign-in page's address for a code
//   requests()          the product requests received, oldest first:
//                       [{ method, path, query, headers }] (header names in
//                       lower case), with `body` for a POST
//   clearRequests()     forgets them
//   setScenario({ scenario, slowPolls })  changes either while it runs
//   setAgentScenario(name)  chooses an agent scenario (null: none) and starts
//                       it from its first turn
//   setAgentTurns(turns)    the same with a list of turns given inline (the
//                       scenario files' format), such as a paced long answer:
//                       [{ chunks: [..., { long_text: { tokens, delay_ms } }, ...] }]
//   agentRequests()     the agent requests received, oldest first, as
//                       requests() gives them plus their parsed JSON `body`
//                       (its keys in the order sent)
//   stop()              ends the process and waits for it (also stopDevService)
export async function startDevService({ scenario = 'normal', slowPolls, token, agentScenario } = {}) {
  const args = [SERVICE_SCRIPT, '--scenario', scenario];
  if (slowPolls !== undefined) args.push('--slow-polls', String(slowPolls));
  if (token !== undefined) args.push('--token', token);
  if (agentScenario !== undefined) args.push('--agent-scenario', agentScenario);
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const url = await new Promise((resolve, reject) => {
    let stdout = '';
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const newline = stdout.indexOf('\n');
      if (newline >= 0) resolve(stdout.slice(0, newline).trim());
    });
    child.once('error', reject);
    child.once('exit', (code, signal) =>
      reject(new Error(`the dev service ended before listening (${code ?? signal}): ${stderr}`)),
    );
  });
  child.stdout.resume();

  return {
    url,
    signInUrl: (code) => `${url}/auth/desktop-login?code=${encodeURIComponent(code)}`,
    requests: () => control(url, '/__requests'),
    clearRequests: () => control(url, '/__requests', 'DELETE'),
    setScenario: ({ scenario: next, slowPolls: polls } = {}) => {
      const update = {};
      if (next !== undefined) update.scenario = next;
      if (polls !== undefined) update.slow_polls = polls;
      return control(url, '/__scenario', 'PUT', update);
    },
    setAgentScenario: (name) => control(url, '/__agent', 'PUT', { scenario: name }),
    setAgentTurns: (turns) => control(url, '/__agent', 'PUT', { turns }),
    agentRequests: async () =>
      (await control(url, '/__requests')).filter((request) => request.method === 'POST' && request.path === AGENT_PATH),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}

export function stopDevService(service) {
  return service?.stop();
}
