// The language server's help in the editor: completion, hover, definition, formatting, the cite
// completion, the opener for definitions in other files and the diagnostics markers. Registered
// once per page; every request goes to the session of the moment through the back end.
import type * as MonacoApi from "monaco-editor/editor/editor.api";
import { onAppEvent } from "../../api/events";
import { readFile } from "../../api/files";
import { lspCompletion, lspDefinition, lspFormatting, lspHover } from "../../api/lsp";
import { modelText } from "../../lib/modelText";
import { fromFileUri, toFileUri } from "../../lib/uri";
import { sendOpenFile } from "../../lib/windowEvents";
import { measureLatest } from "../../lib/userTiming";
import { builtInHover } from "./builtInHover";
import { citationItems, isInsideCitation } from "./citeCompletion";
import { citationList } from "./citationList";
import { documentKey, findDocumentUri, MARKER_OWNER, markerEntries } from "./diagnosticMarkers";
import { docLookupOf, loadPackageDocs } from "../packages";
import { isPreviewModel, lendPreviewModel } from "../editor";
import { NO_DOCS, type DocLookup } from "./docLookup";
import { toServerPosition, type EditorRange } from "./editorRange";
import { mathPreviewColour } from "./mathPreviewColour";
import { markMarkersReady } from "./markersReady";
import { loadMathTypesetter } from "./mathTypesetterLoad";
import { syncBeforeRequest } from "./pageSession";
import { completionEntries, definitionTargets, formattingEdits, hoverAnswer } from "./serverAnswers";

type Monaco = typeof MonacoApi;
type TextModel = MonacoApi.editor.ITextModel;
type Position = MonacoApi.Position;

const LATEX = "latex";

/** Markdown from outside (the server, the package data) is shown as text: no HTML, no commands. */
const untrusted = (value: string): MonacoApi.IMarkdownString => ({ value, isTrusted: false, supportHtml: false });

// The server knows a document by our URI of its path, whatever escapes the editor's URI uses.
function serverDocument(model: TextModel): { path: string; uri: string } {
  const path = fromFileUri(model.uri.toString());
  return { path, uri: toFileUri(path) };
}

/**
 * The server is told of the model's current text before it is asked about a position in it. A
 * preview's model (the peek of a definition) holds the text on disk of a file no tab has open, which
 * the server reads itself: opened to the server for it, the document would never be closed, and
 * the server would go on with that text after the file changed on disk.
 */
function serverQuery(model: TextModel, position: Position | null): { uri: string; line: number; character: number } {
  const { path, uri } = serverDocument(model);
  if (!isPreviewModel(model)) syncBeforeRequest(path, modelText(model));
  return position ? { uri, ...toServerPosition(position) } : { uri, line: 0, character: 0 };
}

function wordBeforeCaret(model: TextModel, position: Position): EditorRange {
  const word = model.getWordUntilPosition(position);
  return {
    startLineNumber: position.lineNumber,
    startColumn: word.startColumn,
    endLineNumber: position.lineNumber,
    endColumn: position.column,
  };
}

async function renderMath(latex: string): Promise<string | null> {
  const start = performance.now();
  try {
    const { renderMathPreview } = await loadMathTypesetter();
    const svg = renderMathPreview(latex, mathPreviewColour());
    measureLatest("math preview", start);
    return svg;
  } catch (error) {
    console.error("Failed to load the math typesetter:", error);
    return null;
  }
}

// The package data is built at its first use; a hover that comes first waits for it.
async function packageDocs(): Promise<DocLookup> {
  try {
    return docLookupOf(await loadPackageDocs());
  } catch (error) {
    console.error("Failed to load the package data:", error);
    return NO_DOCS;
  }
}

/** `docs`: where the built-in documentation comes from (the package data unless told otherwise). */
export function registerLanguageProviders(monaco: Monaco, docs: () => Promise<DocLookup> = packageDocs): void {
  const { languages } = monaco;

  languages.registerCompletionItemProvider(LATEX, {
    triggerCharacters: ["\\", "{", ",", "["],
    async provideCompletionItems(model, position) {
      const start = performance.now();
      let synced = start;
      let answer: unknown;
      try {
        const query = serverQuery(model, position);
        synced = performance.now();
        answer = await lspCompletion(query);
      } catch {
        return { suggestions: [] };
      }
      const suggestions = completionEntries(answer, wordBeforeCaret(model, position)).map((entry) => ({
        ...entry,
        kind: languages.CompletionItemKind[entry.kind],
      }));
      measureLatest("completion document sync", start, synced);
      measureLatest("completion", start);
      return { suggestions };
    },
  });

  languages.registerCompletionItemProvider(LATEX, {
    triggerCharacters: ["{", ","],
    provideCompletionItems(model, position) {
      const before = model.getLineContent(position.lineNumber).slice(0, position.column - 1);
      if (!isInsideCitation(before)) return { suggestions: [] };
      const range = wordBeforeCaret(model, position);
      const suggestions = citationItems(citationList()).map((item) => ({
        ...item,
        kind: languages.CompletionItemKind.Reference,
        range,
      }));
      return { suggestions };
    },
  });

  languages.registerHoverProvider(LATEX, {
    async provideHover(model, position) {
      try {
        const answer = hoverAnswer(await lspHover(serverQuery(model, position)));
        if (answer) return { contents: answer.sections.map(untrusted), range: answer.range };
      } catch {
        // No answer from the server: the built-in hover still answers.
      }
      const hover = await builtInHover(model, position, { renderMath, docs });
      return hover ? { contents: [untrusted(hover.markdown)], range: hover.range } : null;
    },
  });

  languages.registerDefinitionProvider(LATEX, {
    async provideDefinition(model, position) {
      let answer: unknown;
      try {
        answer = await lspDefinition(serverQuery(model, position));
      } catch {
        return null;
      }
      const targets = definitionTargets(answer).map((target) => ({ uri: monaco.Uri.parse(target.uri), range: target.range }));
      // The editor previews a single definition on Ctrl+hover from a model of its file.
      if (targets.length === 1) await lendPreviewModel(monaco, targets[0].uri, (path) => readFile({ path }));
      return targets;
    },
  });

  languages.registerDocumentFormattingEditProvider(LATEX, {
    async provideDocumentFormattingEdits(model) {
      let answer: unknown;
      try {
        const { uri } = serverQuery(model, null);
        answer = await lspFormatting({ uri, tabSize: 2, insertSpaces: true });
      } catch {
        return [];
      }
      return formattingEdits(answer);
    },
  });

  // A definition in the shown file is the editor's own move; another file opens in its tab.
  monaco.editor.registerEditorOpener({
    openCodeEditor(source, resource) {
      const shown = source.getModel();
      if (shown && documentKey(shown.uri.toString()) === documentKey(resource.toString())) return false;
      sendOpenFile(fromFileUri(resource.toString()));
      return true;
    },
  });

  const listening = onAppEvent("lsp:diagnostics", (payload) => {
    if (typeof payload?.uri !== "string") return;
    const models = monaco.editor.getModels();
    const uri = findDocumentUri(payload.uri, models.map((model) => model.uri.toString()));
    const model = uri === null ? undefined : models.find((candidate) => candidate.uri.toString() === uri);
    if (!model) return;
    const markers = markerEntries(payload.diagnostics).map((marker) => ({
      ...marker,
      severity: monaco.MarkerSeverity[marker.severity],
    }));
    monaco.editor.setModelMarkers(model, MARKER_OWNER, markers);
  }).catch((error: unknown) => console.error("[LSP] Failed to listen for diagnostics:", error));
  void Promise.all([listening, firstModel(monaco)]).then(markMarkersReady);
}

function firstModel(monaco: Monaco): Promise<void> {
  return new Promise((resolve) => {
    if (monaco.editor.getModels().length > 0) return resolve();
    const created = monaco.editor.onDidCreateModel(() => {
      created.dispose();
      resolve();
    });
  });
}
