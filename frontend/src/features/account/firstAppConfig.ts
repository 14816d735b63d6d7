// The settings read that the sign-in check starts with. It is begun while the
// page's script runs, before React's first render and commit, so the back
// end's answer (which may wait on the secret store) is on its way meanwhile.
// It is taken once: every later read asks the back end again.
import { loadAppConfig } from "../../api/config";
import type { AppConfig } from "../../api/types";

let pending: Promise<AppConfig> | null = null;

export function beginFirstAppConfigRead(): void {
  if (pending) return;
  pending = loadAppConfig();
  // Its failure is handled where it is taken; until then it is not unhandled.
  pending.catch(() => undefined);
}

/** The read begun early, or a new one when none is waiting. */
export function takeFirstAppConfig(): Promise<AppConfig> {
  const taken = pending ?? loadAppConfig();
  pending = null;
  return taken;
}
