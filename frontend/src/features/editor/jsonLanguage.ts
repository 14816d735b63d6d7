// JSON colouring without the JSON language service: that service needs a worker of its own and
// validation a LaTeX project's few JSON files do not call for.
import { createTokenizationSupport } from "monaco-editor/languages/features/json/tokenization";
import type { Monaco } from "./monaco";

export function registerJsonLanguage(monaco: Monaco): void {
  const { languages } = monaco;
  languages.register({ id: "json", extensions: [".json"], aliases: ["JSON", "json"] });
  languages.setTokensProvider("json", createTokenizationSupport(true));
  languages.setLanguageConfiguration("json", {
    comments: { lineComment: "//", blockComment: ["/*", "*/"] },
    brackets: [
      ["{", "}"],
      ["[", "]"],
    ],
    autoClosingPairs: [
      { open: "{", close: "}", notIn: ["string"] },
      { open: "[", close: "]", notIn: ["string"] },
      { open: '"', close: '"', notIn: ["string"] },
    ],
  });
}
