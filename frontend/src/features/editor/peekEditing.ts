// The editor's peek view shows a definition in an editor of its own, inside the file's. Only the
// model of the shown file reports its edits to the open files (CodeEditorHost): text typed into
// another file's model there (a model kept for another tab, or one made for a preview) would be
// written over when that tab is shown, or go with the preview's model. The peek is read-only then.
import type { editor as editorApi, IDisposable } from "monaco-editor/editor/editor.api";
import type { CodeEditor, Monaco } from "./monaco";

interface EmbeddedEditor extends editorApi.ICodeEditor {
  getParentEditor(): editorApi.ICodeEditor;
}

function isEmbeddedIn(candidate: editorApi.ICodeEditor, parent: CodeEditor): candidate is EmbeddedEditor {
  const embedded = candidate as Partial<EmbeddedEditor>;
  return typeof embedded.getParentEditor === "function" && embedded.getParentEditor() === parent;
}

/** Keeps every editor embedded in `parent` editable only while it shows the parent's own model. */
export function editPeeksOfShownFileOnly(monaco: Monaco, parent: CodeEditor): IDisposable {
  // Called while the created editor is still being built, before it knows its parent: it is only
  // listened to here, and told apart once it is given a model.
  return monaco.editor.onDidCreateEditor((created) => {
    created.onDidChangeModel(() => {
      if (!isEmbeddedIn(created, parent)) return;
      const shownFile = created.getModel() !== null && created.getModel() === parent.getModel();
      created.updateOptions({ readOnly: !shownFile || parent.getOption(monaco.editor.EditorOption.readOnly) });
    });
  });
}
