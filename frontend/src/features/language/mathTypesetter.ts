// TeX to SVG for the formula preview. This module pulls in the typesetter (large) and is loaded
// only when the first hover finds a formula. The document is DOM-less: MathJax's output is read
// back as text and never touches the page.
import { mathjax } from "mathjax-full/js/mathjax.js";
import { TeX } from "mathjax-full/js/input/tex.js";
import { SVG } from "mathjax-full/js/output/svg.js";
import { liteAdaptor, type LiteAdaptor } from "mathjax-full/js/adaptors/liteAdaptor.js";
import { RegisterHTMLHandler } from "mathjax-full/js/handlers/html.js";
import { AllPackages } from "mathjax-full/js/input/tex/AllPackages.js";
import type { MathDocument } from "mathjax-full/js/core/MathDocument.js";
import { measureLatest } from "../../lib/userTiming";
import { splitMathDelimiters } from "./findFormula";

interface Typesetter {
  adaptor: LiteAdaptor;
  // The document's node types are the lite adaptor's; the library's generics add nothing here.
  document: MathDocument<any, any, any>;
}

let typesetter: Typesetter | null = null;
let creationFailed = false;

/** Creates the typesetter once; a failed creation is not tried again. */
export function initMathTypesetter(): void {
  if (typesetter || creationFailed) return;
  const start = performance.now();
  try {
    const adaptor = liteAdaptor();
    RegisterHTMLHandler(adaptor);
    const document = mathjax.document("", {
      // A TeX error is thrown rather than drawn as a box holding the message: a formula that does
      // not parse gives no preview, and the hover goes on to the documentation.
      InputJax: new TeX({
        packages: AllPackages,
        formatError: (_jax: unknown, error: Error) => {
          throw error;
        },
      }),
      // Every image carries its own glyph paths: an image cannot refer to glyphs elsewhere.
      OutputJax: new SVG({ fontCache: "none" }),
    });
    typesetter = { adaptor, document };
    // Benchmarks read this: the creation alone, apart from loading this module.
    measureLatest("math typesetter creation", start);
  } catch (error) {
    creationFailed = true;
    console.error("Failed to create the math typesetter:", error);
  }
}

/** The SVG text of `text` (a formula with its delimiters) drawn in `colour`, or null. */
export function renderMathPreview(text: string, colour: string): string | null {
  initMathTypesetter();
  if (!typesetter) return null;
  try {
    const { content, display } = splitMathDelimiters(text);
    if (content === "") return null;
    const container = typesetter.document.convert(content, { display });
    return typesetter.adaptor.innerHTML(container).replace(/currentColor/g, colour);
  } catch {
    return null;
  }
}
