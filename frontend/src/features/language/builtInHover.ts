// The hover when the language server has nothing to say: the typeset formula under the pointer,
// else the built-in documentation of the command or environment there.
import type { DocLookup } from "./docLookup";
import type { EditorPosition, EditorRange } from "./editorRange";
import { findDocTarget } from "./findDocTarget";
import { findFormulaAtPosition } from "./findFormula";
import { svgDataUrl } from "./svgDataUrl";
import type { TextModelView } from "./textModelView";

export interface BuiltInHover {
  markdown: string;
  range: EditorRange;
}

export interface BuiltInHoverSources {
  /** SVG text of a formula (with its delimiters), or null when it cannot be typeset. */
  renderMath(latex: string): Promise<string | null>;
  /** The documentation, once it is loaded (the first hover may wait for it). */
  docs(): Promise<DocLookup>;
}

export async function builtInHover(
  model: TextModelView,
  position: EditorPosition,
  sources: BuiltInHoverSources,
): Promise<BuiltInHover | null> {
  const formula = findFormulaAtPosition(model, position);
  if (formula) {
    const svg = await sources.renderMath(formula.latex);
    // The image address alone: the typesetter's markup never enters the page.
    if (svg) return { markdown: `![equation](${svgDataUrl(svg)})`, range: formula.range };
  }
  const target = findDocTarget(model, position);
  if (!target) return null;
  const text = model.getValue();
  const docs = await sources.docs();
  const doc =
    target.kind === "environment" ? docs.lookupEnvironmentDoc(target.name, text) : docs.lookupCommandDoc(target.name, text);
  return doc ? { markdown: doc.markdown, range: target.range } : null;
}
