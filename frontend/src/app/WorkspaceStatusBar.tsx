import { useStore } from "zustand";
import { StatusBar, type StatusBarProps } from "../features/chrome";
import type { CaretStore } from "./caretStore";

/** The status bar following the caret, which moves with every key. */
export function WorkspaceStatusBar({ caretStore, ...props }: Omit<StatusBarProps, "line" | "column"> & { caretStore: CaretStore }) {
  const caret = useStore(caretStore, (state) => state.caret);
  return <StatusBar line={caret?.line} column={caret?.column} {...props} />;
}
