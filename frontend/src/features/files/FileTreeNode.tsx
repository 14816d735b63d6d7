// One entry of the explorer and, for an expanded folder, its children.
import { ChevronRight, Copy, Folder, FolderOpen, Pencil, Trash2 } from "lucide-react";
import { useState } from "react";
import type { FileEntry } from "../../api/types";
import { cn } from "../../lib/cn";
import {
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuSeparator,
  ContextMenuTrigger,
} from "../../ui";
import {
  copyPath,
  createEntry,
  deleteEntryAt,
  openFileOf,
  renameEntryTo,
  type EntryKind,
  type ExplorerCallbacks,
} from "./explorerActions";
import { fileIconForName } from "./fileIcons";
import { NameInput } from "./NameInput";
import { NewEntryMenuItems } from "./NewEntryMenuItems";
import { rowIndent, keepFocusWhereItGoes } from "./rowLayout";

export interface FileTreeNodeProps extends ExplorerCallbacks {
  entry: FileEntry;
  depth: number;
  /** The names of the entries of this entry's folder, this one included. */
  siblingNames: readonly string[];
}

export function FileTreeNode({ entry, depth, siblingNames, ...callbacks }: FileTreeNodeProps) {
  const [expanded, setExpanded] = useState(entry.is_dir && depth === 0);
  const [renaming, setRenaming] = useState(false);
  const [creating, setCreating] = useState<EntryKind | null>(null);
  const children = entry.children ?? [];
  const childNames = children.map((child) => child.name);

  const startCreating = (kind: EntryKind) => {
    setExpanded(true);
    setCreating(kind);
  };

  const row = renaming ? (
    <NameInput
      initialName={entry.name}
      isFolder={entry.is_dir}
      depth={depth}
      siblingNames={siblingNames}
      onSubmit={async (name) => {
        await renameEntryTo(entry.path, name, callbacks);
        setRenaming(false);
      }}
      onCancel={() => setRenaming(false)}
    />
  ) : (
    <ContextMenu>
      <ContextMenuTrigger asChild onContextMenu={(event) => event.stopPropagation()}>
        <EntryRow
          entry={entry}
          depth={depth}
          expanded={expanded}
          onClick={() => (entry.is_dir ? setExpanded(!expanded) : openFileOf(entry.path, callbacks.onOpenFile))}
        />
      </ContextMenuTrigger>
      <ContextMenuContent onCloseAutoFocus={keepFocusWhereItGoes}>
        {entry.is_dir && (
          <>
            <NewEntryMenuItems onCreate={startCreating} />
            <ContextMenuSeparator />
          </>
        )}
        <ContextMenuItem onSelect={() => setRenaming(true)}>
          <Pencil />
          Rename
        </ContextMenuItem>
        <ContextMenuItem variant="destructive" onSelect={() => void deleteEntryAt(entry.path, callbacks)}>
          <Trash2 />
          Delete
        </ContextMenuItem>
        <ContextMenuSeparator />
        <ContextMenuItem onSelect={() => copyPath(entry.path)}>
          <Copy />
          Copy Path
        </ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  );

  return (
    <div>
      {row}
      {entry.is_dir && expanded && (
        <div>
          {creating !== null && (
            <NameInput
              initialName=""
              isFolder={creating === "folder"}
              depth={depth + 1}
              siblingNames={childNames}
              onSubmit={async (name) => {
                await createEntry(creating, entry.path, name, callbacks);
                setCreating(null);
              }}
              onCancel={() => setCreating(null)}
            />
          )}
          {children.map((child) => (
            <FileTreeNode key={child.path} entry={child} depth={depth + 1} siblingNames={childNames} {...callbacks} />
          ))}
        </div>
      )}
    </div>
  );
}

interface EntryRowProps {
  entry: FileEntry;
  depth: number;
  expanded: boolean;
  onClick: () => void;
}

function EntryRow({ entry, depth, expanded, onClick, ...triggerProps }: EntryRowProps) {
  const { Icon, colorClass } = entry.is_dir
    ? { Icon: expanded ? FolderOpen : Folder, colorClass: "text-muted-foreground" }
    : fileIconForName(entry.name);
  return (
    <button
      type="button"
      {...triggerProps}
      onClick={onClick}
      className="flex h-7 w-full cursor-pointer items-center gap-1.5 pr-2 text-left text-[13px] text-foreground outline-none hover:bg-surface-raised focus-visible:bg-surface-raised"
      style={{ paddingLeft: rowIndent(depth) }}
    >
      {entry.is_dir ? (
        <ChevronRight
          className={cn("size-3 shrink-0 text-muted-foreground transition-transform duration-150", expanded && "rotate-90")}
        />
      ) : (
        <span className="size-3 shrink-0" />
      )}
      <Icon className={cn("size-3.5 shrink-0", colorClass)} />
      <span className="min-w-0 flex-1 truncate">{entry.name}</span>
    </button>
  );
}
