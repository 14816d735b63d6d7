import { createCallbackRegistry } from "./callbackRegistry";

// The one callback table of the page, put where the window layer looks for it.
// A second load of this module (a hot reload) keeps the table already there, so
// channels opened before it still receive their messages.
export const ipc = (window.__LUMENO_IPC__ ??= createCallbackRegistry());
