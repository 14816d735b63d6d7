import { createStore, type StoreApi } from "zustand/vanilla";

/** The editor's caret, 1-based; null before the editor reports one. */
export type Caret = { line: number; column: number } | null;

export type CaretStore = StoreApi<{ caret: Caret }>;

export const createCaretStore = (): CaretStore => createStore(() => ({ caret: null as Caret }));
