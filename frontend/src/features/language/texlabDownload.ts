// Downloading texlab when it is not installed: the back end reports progress on a channel and
// sends the installed path in its Finished message before the call resolves.
import { downloadTexlab } from "../../api/lsp";
import { Channel } from "../../api/shell";
import type { TexlabDownloadEvent } from "../../api/types";

/** Resolves with texlab's path; rejects with the reason as text. */
export function fetchTexlab(onProgress: (message: string) => void): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    let finishedPath: string | null = null;
    const channel = new Channel<Partial<TexlabDownloadEvent>>((event) => {
      switch (event.type) {
        case "Progress":
          onProgress(typeof event.message === "string" ? event.message : "");
          return;
        case "Finished":
          finishedPath = typeof event.path === "string" ? event.path : "";
          return;
        case "Error":
          channel.close();
          reject(typeof event.message === "string" && event.message !== "" ? event.message : "Download failed");
          return;
      }
    });
    downloadTexlab({ onEvent: channel as Channel<TexlabDownloadEvent> }).then(
      () => {
        channel.close();
        if (finishedPath === null) reject("Download failed");
        else resolve(finishedPath);
      },
      (error: unknown) => {
        channel.close();
        reject(String(error));
      },
    );
  });
}
