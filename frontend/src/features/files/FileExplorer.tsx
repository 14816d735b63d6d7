// The explorer pane: the project's tree, or the read error, or the empty-folder view.
import { FolderOpen } from "lucide-react";
import { memo, useState, type ReactNode } from "react";
import type { FileEntry } from "../../api/types";
import { ContextMenu, ContextMenuContent, ContextMenuTrigger } from "../../ui";
import { createEntry, type EntryKind, type ExplorerCallbacks } from "./explorerActions";
import { FileTreeNode } from "./FileTreeNode";
import { NameInput } from "./NameInput";
import { NewEntryMenuItems } from "./NewEntryMenuItems";
import { keepFocusWhereItGoes } from "./rowLayout";

export interface FileExplorerProps extends ExplorerCallbacks {
  tree: readonly FileEntry[];
  projectRoot: string;
  error: string | null;
}

/** Drawn again only when one of its values changes: its rows are many in a large project. */
export const FileExplorer = memo(function FileExplorer({ tree, projectRoot, error, ...callbacks }: FileExplorerProps) {
  const [creating, setCreating] = useState<EntryKind | null>(null);

  if (error !== null) {
    return (
      <CentredView>
        <FolderOpen className="size-8 text-red-500" />
        <p className="text-[13px] text-red-500">Failed to read directory</p>
        <p className="text-xs break-all text-muted-foreground">{error}</p>
      </CentredView>
    );
  }

  const topLevelNames = tree.map((entry) => entry.name);
  const blankAreaMenu = (
    <ContextMenuContent onCloseAutoFocus={keepFocusWhereItGoes}>
      <NewEntryMenuItems onCreate={setCreating} />
    </ContextMenuContent>
  );

  if (tree.length === 0 && creating === null) {
    return (
      <ContextMenu>
        <ContextMenuTrigger asChild>
          <CentredView>
            <FolderOpen className="size-8 text-muted-foreground" />
            <p className="text-[13px] text-foreground">This folder is empty</p>
            <p className="text-xs text-muted-foreground">Right-click to create files</p>
          </CentredView>
        </ContextMenuTrigger>
        {blankAreaMenu}
      </ContextMenu>
    );
  }

  // A plain scroller: the shared scroll area lays its content out as a table,
  // which would stop long names from being cut with an ellipsis.
  return (
    <ContextMenu>
      <ContextMenuTrigger asChild>
        <div className="h-full overflow-x-hidden overflow-y-auto pb-4" data-testid="file-explorer">
          <div className="px-3 pt-3 pb-1.5 text-[11px] font-medium tracking-[0.08em] text-muted-foreground uppercase">
            Explorer
          </div>
          {creating !== null && (
            <NameInput
              initialName=""
              isFolder={creating === "folder"}
              depth={0}
              siblingNames={topLevelNames}
              onSubmit={async (name) => {
                await createEntry(creating, projectRoot, name, callbacks);
                setCreating(null);
              }}
              onCancel={() => setCreating(null)}
            />
          )}
          {tree.map((entry) => (
            <FileTreeNode key={entry.path} entry={entry} depth={0} siblingNames={topLevelNames} {...callbacks} />
          ))}
        </div>
      </ContextMenuTrigger>
      {blankAreaMenu}
    </ContextMenu>
  );
});

function CentredView({ children, ...triggerProps }: { children: ReactNode }) {
  return (
    <div
      {...triggerProps}
      data-testid="file-explorer"
      className="flex h-full flex-col items-center justify-center gap-2 px-4 text-center select-none"
    >
      {children}
    </div>
  );
}
