import { ChevronDown, Download, Terminal } from "lucide-react";
import type { LogEntry } from "./logEntry";
import { countByType } from "./logEntry";
import { LogList } from "./LogList";
import { OutputTabButton } from "./OutputTabButton";

export type OutputTab = "compile" | "install";

export interface OutputPanelProps {
  compileLogs: readonly LogEntry[];
  installLogs: readonly LogEntry[];
  activeTab: OutputTab;
  onTabChange: (tab: OutputTab) => void;
  visible: boolean;
  isCompiling: boolean;
  isInstalling: boolean;
  onClickError: (file: string, line: number) => void;
  onToggle?: () => void;
}

export function OutputPanel(props: OutputPanelProps) {
  const { compileLogs, installLogs, activeTab, onTabChange, visible, isCompiling, isInstalling, onClickError, onToggle } = props;
  if (!visible) return null;
  const compileCounts = countByType(compileLogs);
  const installCounts = countByType(installLogs);
  return (
    <section className="flex h-52 shrink-0 flex-col border-t border-border bg-panel" data-testid="output-panel">
      <div className="flex h-9 shrink-0 items-center gap-1.5 border-b border-border px-3">
        <OutputTabButton
          label="Compile"
          icon={Terminal}
          active={activeTab === "compile"}
          isRunning={isCompiling}
          errorCount={compileCounts.errors}
          warningCount={compileCounts.warnings}
          onClick={() => onTabChange("compile")}
        />
        <OutputTabButton
          label="Install"
          icon={Download}
          active={activeTab === "install"}
          isRunning={isInstalling}
          errorCount={installCounts.errors}
          warningCount={installCounts.warnings}
          onClick={() => onTabChange("install")}
        />
        <div className="flex-1" />
        {onToggle && (
          <button
            type="button"
            onClick={onToggle}
            aria-label="Hide output"
            className="rounded p-1 text-muted-foreground hover:bg-surface-raised hover:text-foreground"
          >
            <ChevronDown className="size-3.5" />
          </button>
        )}
      </div>
      {activeTab === "compile" ? (
        <LogList key="compile" logs={compileLogs} emptyMessage="Compile to see output" onClickError={onClickError} />
      ) : (
        <LogList key="install" logs={installLogs} emptyMessage="No installation in progress" />
      )}
    </section>
  );
}
