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

// The window of text around the caret that the editor keeps in its hidden input box for screen
// readers (positions are the view's: lines as wrapped).
declare module "monaco-editor/editor/browser/controller/editContext/screenReaderUtils" {
  import type { IPosition, IRange, ISelection } from "monaco-editor/editor/editor.api";
  export interface ScreenReaderViewModel {
    readonly model: { getEOL(): string };
    getValueInRange(range: unknown, eol: number): string;
    getValueLengthInRange(range: unknown, eol: number): number;
    getLineCount(): number;
    getLineMaxColumn(lineNumber: number): number;
    modifyPosition(position: IPosition, offset: number): IPosition;
  }
  export interface ScreenReaderContentState {
    value: string;
    selection: IRange & ISelection & { getDirection(): number };
    selectionStart: number;
    selectionEnd: number;
    startPositionWithinEditor: IPosition;
    newlineCountBeforeSelection: number;
  }
  export class SimplePagedScreenReaderStrategy {
    fromEditorSelection(
      model: ScreenReaderViewModel,
      selection: ScreenReaderContentState["selection"],
      linesPerPage: number,
      trimLongText: boolean,
    ): ScreenReaderContentState;
  }
}

declare module "monaco-editor/editor/common/core/range" {
  import type { IPosition } from "monaco-editor/editor/editor.api";
  export class Range {
    constructor(startLineNumber: number, startColumn: number, endLineNumber: number, endColumn: number);
    readonly startLineNumber: number;
    readonly startColumn: number;
    readonly endLineNumber: number;
    readonly endColumn: number;
    getStartPosition(): IPosition;
    getEndPosition(): IPosition;
  }
}

declare module "monaco-editor/editor/common/core/selection" {
  import type { ISelection } from "monaco-editor/editor/editor.api";
  import type { Range } from "monaco-editor/editor/common/core/range";
  export class Selection extends Range implements ISelection {
    constructor(selectionStartLineNumber: number, selectionStartColumn: number, positionLineNumber: number, positionColumn: number);
    readonly selectionStartLineNumber: number;
    readonly selectionStartColumn: number;
    readonly positionLineNumber: number;
    readonly positionColumn: number;
    getDirection(): number;
  }
}
