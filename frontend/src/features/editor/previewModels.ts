// Models made only so the editor can show the first lines of a definition that lies in a file no
// tab has shown: it reads them from a model of the target's URI. Such a model is no file's held
// text. It is dropped once the task that asked for it has run its course, unless a tab has shown
// the file meanwhile; then the tab takes it over and writes its own text into it (see showFile).
import { fromFileUri } from "../../lib/uri";
import { languageForPath } from "./languageForPath";
import type { Monaco, TextModel } from "./monaco";

type Uri = import("monaco-editor/editor/editor.api").Uri;

const previewModels = new WeakSet<TextModel>();

/**
 * Makes a model of the file at `uri`, with the text `readText` gives, when none exists. A failed
 * read leaves the preview out, as before.
 */
export async function lendPreviewModel(monaco: Monaco, uri: Uri, readText: (path: string) => Promise<string>): Promise<void> {
  if (uri.scheme !== "file" || monaco.editor.getModel(uri)) return;
  const path = fromFileUri(uri.toString());
  let text: string;
  try {
    text = await readText(path);
  } catch {
    return;
  }
  // A tab may have shown the file while it was read.
  if (monaco.editor.getModel(uri)) return;
  const model = monaco.editor.createModel(text, languageForPath(path), uri);
  previewModels.add(model);
  // The editor reads the preview in the promise callbacks that follow the definition's answer,
  // all of which run before a timer's.
  setTimeout(() => release(model), 0);
}

/** Whether `model` is one made for a preview that no tab has taken over. */
export function isPreviewModel(model: TextModel): boolean {
  return previewModels.has(model);
}

/** Whether `model` was made for a preview; it belongs to the file's tab from now on. */
export function adoptPreviewModel(model: TextModel): boolean {
  return previewModels.delete(model);
}

function release(model: TextModel): void {
  if (!previewModels.has(model)) return;
  // An editor still shows it (the definition's peek): dropped when that lets go of it.
  if (model.isAttachedToEditor()) {
    const attached = model.onDidChangeAttached(() => {
      if (model.isAttachedToEditor()) return;
      attached.dispose();
      // Let go of in the middle of the editor's own work with it: the peek, closing, still
      // removes its marks from the model after that.
      setTimeout(() => release(model), 0);
    });
    return;
  }
  previewModels.delete(model);
  model.dispose();
}
