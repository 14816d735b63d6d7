import { Terminal } from "lucide-react";
import { cn } from "../../lib/cn";
import { VerticalSeparator } from "../../ui";
import { TexLiveMenu, type TexLiveMenuProps } from "./TexLiveMenu";

export interface StatusBarProps extends TexLiveMenuProps {
  line?: number | null;
  column?: number | null;
  engine: string;
  isCompiling: boolean;
  projectRoot?: string | null;
  installingPackage?: string | null;
  /** The language server's download, while it runs. */
  lspDownloadStatus?: string | null;
  logVisible?: boolean;
  onToggleLog?: () => void;
}

const separator = <VerticalSeparator className="h-3" />;

export function StatusBar(props: StatusBarProps) {
  const { line, column, engine, projectRoot, logVisible, onToggleLog } = props;
  // Strict containment: the caret's place changes on every key, and without it the new text's layout
  // reached the workspace around it, which was then repainted whole.
  return (
    <footer className="flex h-7 shrink-0 contain-strict items-center gap-4 border-t border-border bg-sidebar px-3 font-mono text-[11px] text-muted-foreground select-none">
      {line != null && column != null && (
        <>
          <span>
            Ln {line}, Col {column}
          </span>
          {separator}
        </>
      )}
      <span>{engine}</span>
      {separator}
      <Activity {...props} />
      {props.lspDownloadStatus && (
        <>
          {separator}
          <Dot className="animate-pulse bg-blue-500">{props.lspDownloadStatus}</Dot>
        </>
      )}
      {projectRoot && (
        <>
          {separator}
          <button
            type="button"
            title="Toggle output (Ctrl+J)"
            onClick={onToggleLog}
            className={cn("flex items-center gap-1 transition-colors hover:text-foreground", logVisible && "text-foreground")}
          >
            <Terminal className="size-3" />
            Output
          </button>
        </>
      )}
      <div className="flex-1" />
      <TexLiveMenu {...props} />
    </footer>
  );
}

function Activity({ installingPackage, isCompiling, projectRoot }: StatusBarProps) {
  if (installingPackage) return <Dot className="animate-pulse bg-blue-500">Installing {installingPackage}...</Dot>;
  if (isCompiling) return <Dot className="animate-pulse bg-amber-500 [animation-duration:3s]">Compiling</Dot>;
  if (projectRoot) return <Dot className="bg-green-500">Ready</Dot>;
  return null;
}

function Dot({ className, children }: { className: string; children: React.ReactNode }) {
  return (
    <span className="flex items-center gap-1.5">
      <span className={cn("size-1.5 rounded-full", className)} />
      {children}
    </span>
  );
}
