// Stands in for the "shiki" package where the code highlighter imports it (see
// vite.config.ts): every language, loaded on demand, but only the two themes
// the pane uses and only the JavaScript regex engine, so the build carries no
// unused themes and no WebAssembly the page could not run anyway.
import { createBundledHighlighter } from "shiki/core";
import { createJavaScriptRegexEngine } from "shiki/engine/javascript";
import { bundledLanguages, bundledLanguagesInfo } from "shiki/langs";

export { bundledLanguages, bundledLanguagesInfo };

export const createHighlighter = createBundledHighlighter({
  langs: bundledLanguages,
  themes: {
    "github-light": () => import("shiki/dist/themes/github-light.mjs"),
    "github-dark": () => import("shiki/dist/themes/github-dark.mjs"),
  },
  engine: () => createJavaScriptRegexEngine(),
});
