// The editor pane and the editor languages.
export { LatexEditor, type LatexEditorProps } from "./LatexEditor";
export { createPendingEditReports, type PendingEditReports } from "./pendingEditReports";
export { languageForPath } from "./languageForPath";
export { isPreviewModel, lendPreviewModel } from "./previewModels";
export { registerLatexLanguages } from "./registerLatexLanguages";
export type { ResolvedTheme } from "./editorOptions";
export type { CodeEditor, Monaco } from "./monaco";
