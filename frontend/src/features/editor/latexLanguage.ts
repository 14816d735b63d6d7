// The "latex" editor language: its tokenizer and its editing rules.
import type { languages } from "monaco-editor/editor/editor.api";

export const LATEX_LANGUAGE: languages.ILanguageExtensionPoint = {
  id: "latex",
  extensions: [".tex", ".sty", ".cls", ".dtx", ".ltx"],
};

// Rules are tried in order and the first match wins. Unmatched text gets an empty token (no
// colour). Inside math everything is math: a "%" there does not start a comment.
export const LATEX_TOKENIZER: languages.IMonarchLanguage = {
  defaultToken: "",
  tokenPostfix: ".latex",
  brackets: [
    { open: "{", close: "}", token: "delimiter.curly" },
    { open: "[", close: "]", token: "delimiter.square" },
    { open: "(", close: ")", token: "delimiter.parenthesis" },
  ],
  tokenizer: {
    root: [
      [/%.*$/, "comment"],
      [/\$\$/, { token: "string.math", next: "@displaymath" }],
      [/\$/, { token: "string.math", next: "@inlinemath" }],
      [/(\\(?:begin|end))(\{)([^}]*)(\})/, ["keyword", "delimiter.curly", "variable", "delimiter.curly"]],
      [/\\[a-zA-Z@]+\*?/, "keyword"],
      [/[{}]/, "delimiter.curly"],
      [/[[\]]/, "delimiter.square"],
      [/\\[\\$%&#{}_~^]/, "string.escape"],
      [/\d+/, "number"],
    ],
    displaymath: [
      [/[^$\\]+/, "string.math"],
      [/\\[a-zA-Z@]+/, "string.math"],
      [/\\./, "string.math"],
      [/\$\$/, { token: "string.math", next: "@pop" }],
    ],
    inlinemath: [
      [/[^$\\]+/, "string.math"],
      [/\\[a-zA-Z@]+/, "string.math"],
      [/\\./, "string.math"],
      [/\$/, { token: "string.math", next: "@pop" }],
    ],
  },
};

export const LATEX_CONFIGURATION: languages.LanguageConfiguration = {
  comments: { lineComment: "%" },
  brackets: [
    ["{", "}"],
    ["[", "]"],
    ["(", ")"],
  ],
  autoClosingPairs: [
    { open: "{", close: "}" },
    { open: "[", close: "]" },
    { open: "(", close: ")" },
    { open: "$", close: "$" },
    // TeX's opening quote is a backquote, its closing one an apostrophe.
    { open: "`", close: "'" },
  ],
  surroundingPairs: [
    { open: "{", close: "}" },
    { open: "[", close: "]" },
    { open: "(", close: ")" },
    { open: "$", close: "$" },
  ],
  folding: {
    markers: { start: /\\begin\{/, end: /\\end\{/ },
  },
};
