// The application events the back end emits, and the shell's own.
import { listen, type UnlistenFn } from "../bridge";
import type { FileChangedPayload, LspDiagnosticsPayload } from "./types";

export interface AppEventMap {
  "deep-link-url": string;
  "deep-link://new-url": string[];
  "file-changed": FileChangedPayload;
  "lsp:diagnostics": LspDiagnosticsPayload;
}

/** Calls `handler` with each payload of `event`; resolves with the function that stops listening. */
export function onAppEvent<E extends keyof AppEventMap>(
  event: E,
  handler: (payload: AppEventMap[E]) => void,
): Promise<UnlistenFn> {
  return listen<AppEventMap[E]>(event, (message) => handler(message.payload));
}
