// Showing a file: one model per file URI, kept with its undo history across tab switches. The
// held text is the source of truth; a model is only written when its text differs from it.
import { toFileUri } from "../../lib/uri";
import { writeWithFreshBracketPairs } from "./bracketPairsFromScratch";
import type { ShownFile } from "./gotoLineQueue";
import { languageForPath } from "./languageForPath";
import type { CodeEditor, Monaco, TextModel } from "./monaco";
import { adoptPreviewModel } from "./previewModels";

// The count of its path (see OpenFilesState.pathGenerations) each model's text was last written for.
// A model outlives its file's move or deletion in the editor's registry; the next file at its path
// is not a change of the earlier one.
const generationOfModel = new WeakMap<TextModel, number>();

export function showFile(monaco: Monaco, editor: CodeEditor, filePath: string, content: string, generation = 0): ShownFile {
  const uri = monaco.Uri.parse(toFileUri(filePath));
  let model = monaco.editor.getModel(uri);
  if (!model) {
    model = monaco.editor.createModel(content, languageForPath(filePath), uri);
  } else {
    const current = fileText(model);
    // A model made for a definition's preview holds the text read then, which no undo should bring back.
    const earlierFile = adoptPreviewModel(model) || (generationOfModel.get(model) ?? 0) !== generation;
    if (current === "" || earlierFile) {
      // The file's text arriving after its tab was shown empty, or the text of another file than
      // the one the model was made for: no undo step (undoing it would empty the document or bring
      // back the other file's text) and the caret stays at the start instead of following the
      // insertion. Writing the whole text also drops the model's history.
      const shown = model;
      writeWithFreshBracketPairs(shown, () => shown.setValue(content));
    } else if (current !== content) {
      replaceText(monaco, editor, model, content);
    }
  }
  generationOfModel.set(model, generation);
  if (editor.getModel() !== model) editor.setModel(model);
  return { path: filePath, lineCount: model.getLineCount() };
}

const BYTE_ORDER_MARK = "\uFEFF";

// The model's text as the file holds it: the byte-order mark that the model keeps beside its
// lines included.
function fileText(model: TextModel): string {
  return model.getValue(undefined, true);
}

// An edit rather than setValue: a reload from disk can be undone like any other change. The
// edit keeps the model's line ends, so they are taken from the new text first; otherwise the
// text reported back would differ from the file's. The caret and scroll position of the shown
// file stay where they were rather than jumping to the end of the inserted text.
function replaceText(monaco: Monaco, editor: CodeEditor, model: TextModel, content: string): void {
  const viewState = editor.getModel() === model ? editor.saveViewState() : null;
  model.pushStackElement();
  if (content.includes("\r\n")) model.setEOL(monaco.editor.EndOfLineSequence.CRLF);
  else if (content.includes("\n")) model.setEOL(monaco.editor.EndOfLineSequence.LF);
  // A byte-order mark read with the file is kept beside the lines, where an edit does not reach:
  // a new text with the mark goes in without it, and one that lost it is written whole.
  const keepsMark = model.getValueLength(undefined, true) !== model.getValueLength();
  if (keepsMark && !content.startsWith(BYTE_ORDER_MARK)) {
    writeWithFreshBracketPairs(model, () => model.setValue(content));
  } else {
    const text = keepsMark ? content.slice(BYTE_ORDER_MARK.length) : content;
    writeWithFreshBracketPairs(model, () =>
      model.pushEditOperations([], [{ range: model.getFullModelRange(), text }], () => null),
    );
  }
  model.pushStackElement();
  if (viewState) editor.restoreViewState(viewState);
}

/** The line in the middle of the view, the caret at its start, the keyboard in the editor. */
export function revealLine(editor: CodeEditor, line: number): void {
  editor.revealLineInCenter(line);
  editor.setPosition({ lineNumber: line, column: 1 });
  editor.focus();
}
