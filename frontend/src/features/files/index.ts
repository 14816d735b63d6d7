// The project's files: folder tree, explorer, tabs and the open files' texts.
export { EditorTabs, type EditorTabsProps } from "./EditorTabs";
export { FileExplorer, type FileExplorerProps } from "./FileExplorer";
export { FileTreeNode, type FileTreeNodeProps } from "./FileTreeNode";
export { NameInput, type NameInputProps } from "./NameInput";
export { createFileTreeStore, useFileTree, type FileTreeState, type FileTreeStore } from "./fileTreeStore";
export { createOpenFilesStore, hasUnsavedText, type OpenFilesState, type OpenFilesStore, type Tab, type TextsByPath } from "./openFilesStore";
export { saveUnsavedTexts } from "./saveUnsavedTexts";
export { fileIconForName, type FileIcon } from "./fileIcons";
