import { FileIcon } from "lucide-react";

export function EditorEmptyState() {
  return (
    <div className="flex h-full min-h-0 w-full flex-1 flex-col items-center justify-center gap-3 bg-background">
      <div className="flex size-12 items-center justify-center rounded-xl bg-surface-raised">
        <FileIcon className="size-5 text-muted-foreground" />
      </div>
      <div className="flex flex-col items-center gap-1">
        <p className="text-[13px] text-muted-foreground">No file open</p>
        <p className="text-xs text-muted-foreground/60">Select a file from the explorer to start editing</p>
      </div>
    </div>
  );
}
