// The two globals the page and the window layer share.

/** The page's table of channel callbacks, which the back end delivers through. */
export interface LumenoIpc {
  /** Hands the JSON text of one message to the callback registered under `id`. */
  deliver(id: number, message: string): void;
  /** Keeps `callback` until unregistered; returns its id (a positive 32-bit integer). */
  register(callback: (message: unknown) => void): number;
  unregister(id: number): void;
}

/**
 * The script message handler the window installs; its promise carries the command's answer. A call
 * is {cmd, args}, as a value or as its JSON text.
 */
export interface LumenoMessageHandler {
  postMessage(message: string | { cmd: string; args: unknown }): Promise<unknown>;
}

declare global {
  interface Window {
    __LUMENO_IPC__?: LumenoIpc;
    webkit?: { messageHandlers?: { lumeno?: LumenoMessageHandler } };
  }
}
