// "New File" and "New Folder", offered on a folder row and on the blank area.
import { FilePlus, FolderPlus } from "lucide-react";
import { ContextMenuItem } from "../../ui";
import type { EntryKind } from "./explorerActions";

export function NewEntryMenuItems({ onCreate }: { onCreate: (kind: EntryKind) => void }) {
  return (
    <>
      <ContextMenuItem onSelect={() => onCreate("file")}>
        <FilePlus />
        New File
      </ContextMenuItem>
      <ContextMenuItem onSelect={() => onCreate("folder")}>
        <FolderPlus />
        New Folder
      </ContextMenuItem>
    </>
  );
}
