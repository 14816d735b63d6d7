// The shell's updater (plugin commands).
import { Channel, invoke } from "../bridge";

/** An update the last check found; only `version` is shown. */
export interface Update {
  id: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** Resolves with the newer release, or null when the running version is current. */
export function checkForUpdate(): Promise<Update | null> {
  return invoke<Update | null>("plugin:updater|check");
}

/** Downloads, verifies and installs the update; resolves once the new files are in place. */
export async function downloadAndInstallUpdate(update: Update, onEvent: (event: DownloadEvent) => void): Promise<void> {
  const channel = new Channel<DownloadEvent>(onEvent);
  try {
    await invoke("plugin:updater|download_and_install", { id: update.id, onEvent: channel });
  } finally {
    channel.close();
  }
}
