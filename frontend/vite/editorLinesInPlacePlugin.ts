// The code editor draws a changed line by putting a new element in place of the line's old one.
// A new child makes WebKit lay out the parent, the layer of all lines, and repaint it whole: in a
// window drawn without compositing every typed character repainted the editor's whole area. This
// build step makes the editor update the old element in place instead (its attributes and its
// content), so that only the line is repainted. Same elements, same attributes and content as
// before, for every layer of lines (text, overlays, margin).
import type { Plugin } from "vite";

const MODULE = /[\\/]monaco-editor[\\/]esm[\\/]vs[\\/]editor[\\/]browser[\\/]view[\\/]viewLayer\.js$/;

const REPLACING = /(\s*)lineDomNode\.replaceWith\(source\);\s*line\.setDomNode\(source\);/;

const UPDATE_IN_PLACE = `
function updateLineInPlace(target, source) {
    for (const name of target.getAttributeNames()) {
        if (!source.hasAttribute(name)) target.removeAttribute(name);
    }
    for (const name of source.getAttributeNames()) {
        const value = source.getAttribute(name);
        if (target.getAttribute(name) !== value) target.setAttribute(name, value);
    }
    target.replaceChildren(...source.childNodes);
    source.remove();
}
`;

/** The module's text with the lines updated in place; throws when the editor's code has changed. */
export function updateLinesInPlace(code: string): string {
  if (!REPLACING.test(code)) {
    throw new Error("the code editor no longer replaces a changed line as expected: review editorLinesInPlacePlugin");
  }
  return `${code.replace(REPLACING, "$1updateLineInPlace(lineDomNode, source);$1line.setDomNode(lineDomNode);")}\n${UPDATE_IN_PLACE}`;
}

export function editorLinesInPlacePlugin(): Plugin {
  return {
    name: "lumeno-editor-lines-in-place",
    transform: (code, id) => (MODULE.test(id) ? { code: updateLinesInPlace(code), map: null } : null),
  };
}
