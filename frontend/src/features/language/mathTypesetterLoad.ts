// The typesetter's module is large (about 1.8 MB of script, most of it glyph outlines), so it is
// loaded on demand: by the first hover that finds a formula, or earlier, when the pointer comes
// over a line that holds math. The editor waits a moment before it asks for a hover; loading while
// it waits takes most of the first preview's delay away, and a user who never points at a formula
// never loads it.
import type * as MonacoApi from "monaco-editor/editor/editor.api";
import { inlineFormulaOnLine, MATH_ENVIRONMENTS } from "./findFormula";

type Monaco = typeof MonacoApi;
type TypesetterModule = typeof import("./mathTypesetter");

let loading: Promise<TypesetterModule> | null = null;

/** The typesetter's module; the first call starts loading it, a failed load is tried again. */
export function loadMathTypesetter(): Promise<TypesetterModule> {
  loading ??= import("./mathTypesetter").catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}

// Openers of the formulas that may span lines; a line inside one holds none, so the first hover
// there may still wait for the load.
const MATH_OPENERS = ["\\(", "\\[", "$$", ...MATH_ENVIRONMENTS.map((name) => `\\begin{${name}}`)];

/** Whether the pointer at 0-based `index` of `line` may be over a formula: a cheap test, per move. */
export function mayPointAtFormula(line: string, index: number): boolean {
  if (inlineFormulaOnLine(line, index)) return true;
  return MATH_OPENERS.some((opener) => line.includes(opener));
}

/**
 * Starts loading the typesetter, and creates it, once the pointer moves over what may be a formula
 * in a LaTeX editor. One load per page; the listeners stay idle after it.
 */
export function preloadTypesetterNearFormulas(monaco: Monaco): void {
  let started = false;
  const watch = (editor: MonacoApi.editor.ICodeEditor) => {
    const listener = editor.onMouseMove(({ target }) => {
      if (started) return listener.dispose();
      const model = editor.getModel();
      const position = target.position;
      if (!model || !position || model.getLanguageId() !== "latex") return;
      if (!mayPointAtFormula(model.getLineContent(position.lineNumber), position.column - 1)) return;
      started = true;
      listener.dispose();
      loadMathTypesetter().then(
        ({ initMathTypesetter }) => initMathTypesetter(),
        () => undefined, // the hover loads it again and reports the failure
      );
    });
    editor.onDidDispose(() => listener.dispose());
  };
  // Editors made before this runs (the first one is) and those made later.
  for (const editor of monaco.editor.getEditors()) watch(editor);
  monaco.editor.onDidCreateEditor(watch);
}
