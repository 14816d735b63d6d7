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
  const save = lastSave.then(async () => {
    const loaded = await loadAppConfig();
    const config = typeof change === "function" ? change(loaded) : { ...loaded, ...change };
    await saveAppConfig({ config });
    return config;
  });
  lastSave = save.catch(() => undefined);
  return save;
}
