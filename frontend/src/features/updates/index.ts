export { createUpdaterStore } from "./updaterStore";
export type { UpdaterState, UpdaterStore, UpdateStatus } from "./updaterStore";
