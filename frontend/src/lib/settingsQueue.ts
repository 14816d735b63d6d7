// Every settings write from the page goes through here. The settings are one
// file written whole, so two saves started close together must not both load
// the same old record: each save loads, merges and writes only after the one
// before it has finished, and a failed save does not block the next.
import { loadAppConfig, saveAppConfig } from "../api/config";
import type { AppConfig } from "../api/types";

export type SettingsChange = Partial<AppConfig> | ((loaded: AppConfig) => AppConfig);

let lastSave: Promise<unknown> = Promise.resolve();

/**
 * Lays `change` over the settings as they are on disk and saves the whole
 * record. Resolves with the record saved; rejects with the back end's text.
 */
export function saveSettings(change: SettingsChange): Promise<AppConfig> {
  return inSettingsQueue(async () => {
    const loaded = await loadAppConfig();
    const config = typeof change === "function" ? change(loaded) : { ...loaded, ...change };
    await saveAppConfig({ config });
    return config;
  });
}

/**
 * Runs `write`, another change of the settings file made by the back end, once
 * the saves before it have finished and before any save after it loads: a
 * save that loaded the record before it would otherwise write back what it
 * changed.
 */
export function inSettingsQueue<T>(write: () => Promise<T>): Promise<T> {
  const run = lastSave.then(write);
  lastSave = run.catch(() => undefined);
  return run;
}
