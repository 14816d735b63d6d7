import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { describe, expect, it } from "vitest";
import { updateLinesInPlace } from "./editorLinesInPlacePlugin";

const installed = readFileSync(
  createRequire(import.meta.url).resolve("monaco-editor/editor/browser/view/viewLayer.js"),
  "utf8",
);

describe("the editor's changed lines updated in place", () => {
  it("rewrites the installed editor's one replacement of a line and adds the update it calls", () => {
    const patched = updateLinesInPlace(installed);
    expect(patched).not.toMatch(/replaceWith\(source\)/);
    expect(patched.match(/updateLineInPlace\(lineDomNode, source\);\s*line\.setDomNode\(lineDomNode\);/g)).toHaveLength(1);
    expect(patched).toMatch(/function updateLineInPlace\(target, source\)/);
    // Still a module that parses.
    expect(() => new Function(patched.replace(/^(import|export) .*$/gm, ""))).not.toThrow();
  });

  it("refuses an editor whose code no longer matches", () => {
    expect(() => updateLinesInPlace("lineDomNode.replaceChild(source);")).toThrow(/review/);
  });
});
