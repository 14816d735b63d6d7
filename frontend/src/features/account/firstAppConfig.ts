// The settings read that the sign-in check starts with. It is begun while the
// page's script runs, before React's first render and commit, so the back
// end's answer (which may wait on the secret store) is on its way meanwhile.
// It is taken once: every later read asks the back end again.
import { loadAppConfig } from "../../api/config";
import type { AppConfig } from "../../api/types";

/** The early read: its promise, and its outcome once it has one (null when it failed). */
interface EarlyRead {
  read: Promise<AppConfig>;
  outcome?: AppConfig | null;
}

let early: EarlyRead | null = null;

/** Begins the early read; the promise is kept when it has an outcome, failed or not. */
export function beginFirstAppConfigRead(): Promise<void> {
  if (!early) {
    const read = loadAppConfig();
    const started: EarlyRead = { read };
    early = started;
    read.then(
      (config) => void (started.outcome = config),
      () => void (started.outcome = null),
    );
  }
  return early.read.then(
    () => undefined,
    () => undefined,
  );
}

/**
 * The early read, or a new one when none is waiting: its outcome at once when
 * it is already in (the stored settings, or null when they could not be
 * read), else the read to wait for.
 */
export function takeFirstAppConfig(): { now: AppConfig | null } | { later: Promise<AppConfig> } {
  const taken = early;
  early = null;
  if (taken?.outcome !== undefined) return { now: taken.outcome };
  return { later: taken?.read ?? loadAppConfig() };
}
