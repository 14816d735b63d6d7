// The "bibtex" editor language: its tokenizer and its editing rules.
import type { languages } from "monaco-editor/editor/editor.api";

export const BIBTEX_LANGUAGE: languages.ILanguageExtensionPoint = {
  id: "bibtex",
  extensions: [".bib"],
};

// Braced field values are tokenised piece by piece (braces, words), not as strings: only a
// double-quoted value on one line is a string.
export const BIBTEX_TOKENIZER: languages.IMonarchLanguage = {
  defaultToken: "",
  tokenPostfix: ".bibtex",
  tokenizer: {
    root: [
      [/%.*$/, "comment"],
      [/@[a-zA-Z]+/, "keyword"],
      [/[{}]/, "delimiter.curly"],
      [/=/, "operator"],
      [/"[^"]*"/, "string"],
      [/\d+/, "number"],
      [/[a-zA-Z_][\w-]*/, "variable"],
      [/,/, "delimiter"],
    ],
  },
};

export const BIBTEX_CONFIGURATION: languages.LanguageConfiguration = {
  comments: { lineComment: "%" },
  brackets: [["{", "}"]],
  autoClosingPairs: [
    { open: "{", close: "}" },
    { open: '"', close: '"' },
  ],
};
