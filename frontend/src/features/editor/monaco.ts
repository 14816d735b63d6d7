// The type of the editor component's API as the lazily loaded chunk hands it over. A type-only
// import: naming it here pulls nothing of the component into the page's first script.
export type Monaco = typeof import("monaco-editor/editor/editor.api");
export type CodeEditor = import("monaco-editor/editor/editor.api").editor.IStandaloneCodeEditor;
export type TextModel = import("monaco-editor/editor/editor.api").editor.ITextModel;
