import { useStore } from "zustand";
import { OutputPanel, type CompileStore, type OutputPanelProps } from "../features/compile";
import type { TexLiveInstallStore } from "../features/texlive";

type Props = Omit<OutputPanelProps, "compileLogs" | "installLogs"> & { compile: CompileStore; texLive: TexLiveInstallStore };

/** The output panel following the two logs, which grow by a line at a time. */
export function WorkspaceOutputPanel({ compile, texLive, ...props }: Props) {
  const compileLogs = useStore(compile, (state) => state.logs);
  const installLogs = useStore(texLive, (state) => state.installLogs);
  return <OutputPanel compileLogs={compileLogs} installLogs={installLogs} {...props} />;
}
