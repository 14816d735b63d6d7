// The editor component as this application uses it: the core API, the editing features the
// editor offers, its worker and the built-in languages that languageForPath names. This module is
// only ever loaded through a dynamic import (loadMonaco), so it and everything it pulls in form a
// chunk of their own that the sign-in and welcome screens never wait for.
import * as monaco from "monaco-editor/editor/editor.api";
import EditorWorker from "monaco-editor/editor/editor.worker?worker";

import "monaco-editor/features/codicon/register";
import "monaco-editor/features/bracketMatching/register";
import "monaco-editor/features/clipboard/register";
import "monaco-editor/features/comment/register";
import "monaco-editor/features/contextmenu/register";
import "monaco-editor/features/cursorUndo/register";
import "monaco-editor/features/dnd/register";
import "monaco-editor/features/find/register";
import "monaco-editor/features/folding/register";
import "monaco-editor/features/indentation/register";
import "monaco-editor/features/linesOperations/register";
import "monaco-editor/features/multicursor/register";
import "monaco-editor/features/readOnlyMessage/register";
import "monaco-editor/features/smartSelect/register";
import "monaco-editor/features/wordHighlighter/register";
import "monaco-editor/features/wordOperations/register";
// What the language-server providers (completion, hover, definition, formatting) show through.
import "monaco-editor/features/format/register";
import "monaco-editor/features/gotoSymbol/register";
import "monaco-editor/editor/contrib/gotoSymbol/browser/goToCommands";
// The peek view that goToCommands' Peek Definition opens.
import "monaco-editor/features/referenceSearch/register";
import "monaco-editor/features/hover/register";
import "monaco-editor/features/snippet/register";
import "monaco-editor/features/suggest/register";
import "monaco-editor/editor/contrib/suggest/browser/suggestController";

import "monaco-editor/languages/definitions/markdown/register";
import "monaco-editor/languages/definitions/yaml/register";
import { registerJsonLanguage } from "./jsonLanguage";
import { installSteppedScreenReaderWindow } from "./steppedScreenReaderWindow";

// The worker comes from our own origin as a file of its own: the page's policy allows no blob:
// workers. Every label gets the plain editor worker (no language here has a worker of its own).
self.MonacoEnvironment = {
  getWorker: (_workerId: string, label: string) => new EditorWorker({ name: label }),
};

registerJsonLanguage(monaco);
installSteppedScreenReaderWindow();

export { monaco };
