import { useStore } from "zustand";
import { LatexEditor, type LatexEditorProps } from "../features/editor";
import type { OpenFilesStore } from "../features/files";

export type ActiveFileEditorProps = Omit<LatexEditorProps, "filePath" | "content" | "generation" | "readOnly"> & {
  openFiles: OpenFilesStore;
};

/**
 * The editor bound to the active tab's text. Only this subtree follows the
 * text as it is typed; the workspace around it does not redraw per key.
 */
export function ActiveFileEditor({ openFiles, ...editorProps }: ActiveFileEditorProps) {
  const activeTab = useStore(openFiles, (state) => state.activeTab);
  const readOnly = useStore(openFiles, (state) => state.activeTab !== null && state.readOnlyPaths.has(state.activeTab));
  // A file that could not be read shows as empty; one still being read shows nothing until its text
  // is here.
  const content = useStore(openFiles, (state) =>
    state.activeTab === null ? null : (state.fileContents[state.activeTab] ?? (state.readOnlyPaths.has(state.activeTab) ? "" : null)),
  );
  const generation = useStore(openFiles, (state) => (state.activeTab !== null ? (state.pathGenerations[state.activeTab] ?? 0) : 0));
  return <LatexEditor filePath={activeTab} content={content} generation={generation} readOnly={readOnly} {...editorProps} />;
}
