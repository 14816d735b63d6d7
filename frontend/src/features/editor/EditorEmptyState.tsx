import { FileIcon } from "lucide-react";
import { EmptyState } from "../../ui";

export function EditorEmptyState() {
  return (
    <EmptyState
      icon={FileIcon}
      title="No file open"
      hint="Select a file from the explorer to start editing"
      className="w-full flex-1"
    />
  );
}
