import { useStore } from "zustand";
import { EditorTabs, type OpenFilesStore } from "../features/files";

export interface OpenFileTabsProps {
  openFiles: OpenFilesStore;
  onCloseTab: (path: string) => void;
}

/**
 * The tab strip bound to the open files. Opening or switching a tab redraws
 * this strip, not the workspace around it: the click's task is then short,
 * and the file's text, read meanwhile, is taken sooner.
 */
export function OpenFileTabs({ openFiles, onCloseTab }: OpenFileTabsProps) {
  const tabs = useStore(openFiles, (state) => state.tabs);
  const activeTab = useStore(openFiles, (state) => state.activeTab);
  return <EditorTabs tabs={tabs} activeTab={activeTab} onSelectTab={openFiles.getState().setActiveTab} onCloseTab={onCloseTab} />;
}
