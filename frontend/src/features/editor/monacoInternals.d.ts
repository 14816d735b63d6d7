// Types for modules of the editor component that its package ships without declarations.

// The Monarch engine itself, used headless by the tokenizer tests.
declare module "monaco-editor/editor/standalone/common/monarch/monarchCompile" {
  import type { languages } from "monaco-editor/editor/editor.api";
  export function compile(languageId: string, json: languages.IMonarchLanguage): unknown;
}

declare module "monaco-editor/editor/standalone/common/monarch/monarchLexer" {
  export interface MonarchToken {
    readonly offset: number;
    readonly type: string;
  }
  export class MonarchTokenizer {
    constructor(
      languageService: object,
      standaloneThemeService: object,
      languageId: string,
      lexer: unknown,
      configurationService: {
        getValue(key: string, overrides?: object): unknown;
        onDidChangeConfiguration(listener: unknown): { dispose(): void };
      },
    );
    getInitialState(): unknown;
    tokenize(line: string, hasEOL: boolean, state: unknown): { tokens: MonarchToken[]; endState: unknown };
    dispose(): void;
  }
}

// The JSON scanner-based tokenizer, without the JSON language service and its worker.
declare module "monaco-editor/languages/features/json/tokenization" {
  import type { languages } from "monaco-editor/editor/editor.api";
  export function createTokenizationSupport(supportComments: boolean): languages.TokensProvider;
}
