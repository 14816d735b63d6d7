import { describe, expect, it } from "vitest";
import { buildPackageDocs } from "./buildIndexes";
import { formatEnvironmentEntry, formatMacroEntry } from "./formatEntry";
import { lookupCommandDoc, lookupEnvironmentDoc } from "./lookupDoc";
import { listRecord } from "./listRecord.test-data";


const docs = buildPackageDocs(
  {
    "/p/amsmath.json": listRecord({
      deps: [{ name: "amsopn" }],
      macros: [{ name: "iiint", detail: "∭", doc: "Triple integral operator" }],
      envs: [{ name: "pmatrix" }, { name: "align", arg: { format: "[]", snippet: "[${1:x}]" } }],
    }),
    "/p/amsopn.json": listRecord({ macros: [{ name: "DeclareMathOperator", arg: { format: "{}{}", snippet: "DeclareMathOperator{${1:cmd}}{${2:text}}" } }] }),
    "/p/biblatex.json": listRecord({ macros: [{ name: "cite" }] }),
    "/p/jurabib.json": listRecord({ macros: [{ name: "cite" }] }),
    "/p/latex-document.json": listRecord({
      macros: [{ name: "frac", arg: { format: "{}{}", snippet: "frac{${1:num}}{${2:den}}" } }, { name: "angle", detail: "∠" }],
      envs: [{ name: "center" }],
    }),
    "/p/natbib.json": listRecord({ macros: [{ name: "cite" }, { name: "citet" }] }),
    "/p/wasysym.json": listRecord({ macros: [{ name: "smiley", detail: "☺" }] }),
  },
  {
    frac: { signature: "\\frac{num}{den}", description: "Displays a fraction: numerator over denominator." },
    cite: { signature: "\\cite[note]{key}", description: "Cites a bibliography entry." },
    DeclareMathOperator: { signature: "\\DeclareMathOperator{\\cmd}{text}", description: "Defines an operator." },
    unknown: { signature: "\\unknown", description: "Only written." },
  },
  { pmatrix: { signature: "\\begin{pmatrix} ... \\end{pmatrix}", description: "Matrix surrounded by parentheses." } },
);

const block = (code: string) => "```latex\n" + code + "\n```";

describe("lookupCommandDoc", () => {
  it.each([
    // [name, file text, markdown or null]
    ["frac", "\\usepackage{natbib}", `${block("\\frac{num}{den}")}\n\nDisplays a fraction: numerator over denominator.`],
    ["cite", "\\usepackage{natbib}", `${block("\\cite[note]{key}")}\n\nCites a bibliography entry.\n\n*Package: \`natbib\`*`],
    ["cite", "\\usepackage{jurabib,natbib}", `${block("\\cite[note]{key}")}\n\nCites a bibliography entry.\n\n*Package: \`jurabib\`*`],
    ["cite", "\\documentclass{article}", `${block("\\cite[note]{key}")}\n\nCites a bibliography entry.`],
    // no preference: every record counts, the first one defining it is named
    ["cite", "", `${block("\\cite[note]{key}")}\n\nCites a bibliography entry.\n\n*Package: \`biblatex\`*`],
    ["unknown", "x", `${block("\\unknown")}\n\nOnly written.`],
    // a dependency of a loaded package is preferred too
    ["DeclareMathOperator", "\\usepackage{amsmath}", `${block("\\DeclareMathOperator{\\cmd}{text}")}\n\nDefines an operator.\n\n*Package: \`amsopn\`*`],
    ["citet", "\\usepackage{biblatex}", `${block("\\citet")}\n\n*Package: \`natbib\`*`],
    ["iiint", "", `${block("\\iiint")}\n\nTriple integral operator\n\n*Package: \`amsmath\`*`],
    ["angle", "x", `${block("\\angle")}\n\n∠`],
    ["smiley", "\\usepackage{wasysym}", `${block("\\smiley")}\n\n☺\n\n*Package: \`wasysym\`*`],
    ["nothing", "\\usepackage{natbib}", null],
    ["toString", "", null],
  ])("%s in %j", (name, text, markdown) => {
    expect(lookupCommandDoc(docs, name, text)).toEqual(markdown === null ? null : { markdown });
  });
});

describe("lookupEnvironmentDoc", () => {
  it.each([
    ["pmatrix", "\\usepackage{amsmath}", `${block("\\begin{pmatrix} ... \\end{pmatrix}")}\n\nMatrix surrounded by parentheses.\n\n*Package: \`amsmath\`*`],
    ["pmatrix", "\\usepackage{natbib}", `${block("\\begin{pmatrix} ... \\end{pmatrix}")}\n\nMatrix surrounded by parentheses.`],
    ["align", "", `${block("\\begin{align} ... \\end{align}")}\n\n*Package: \`amsmath\`*`],
    ["center", "x", block("\\begin{center} ... \\end{center}")],
    ["nothing", "", null],
  ])("%s in %j", (name, text, markdown) => {
    expect(lookupEnvironmentDoc(docs, name, text)).toEqual(markdown === null ? null : { markdown });
  });
});

describe("formatters", () => {
  it.each([
    [{ signature: "\\x", packageName: "latex-dev", doc: "D", detail: "d" }, `${block("\\x")}\n\nD`],
    [{ signature: "\\x", packageName: "latex-l2tabu" }, block("\\x")],
    [{ signature: "\\x", packageName: "latexsym" }, `${block("\\x")}\n\n*Package: \`latexsym\`*`],
    [{ signature: "\\x", packageName: "pkg", detail: "d" }, `${block("\\x")}\n\nd\n\n*Package: \`pkg\`*`],
  ])("formatMacroEntry %j", (entry, markdown) => {
    expect(formatMacroEntry("x", entry)).toEqual({ markdown });
  });

  it("formatEnvironmentEntry shows the fixed form whatever the signature", () => {
    expect(formatEnvironmentEntry("alignat", { signature: "\\begin{alignat}[x]{y}", packageName: "amsmath" })).toEqual({
      markdown: `${block("\\begin{alignat} ... \\end{alignat}")}\n\n*Package: \`amsmath\`*`,
    });
  });
});
