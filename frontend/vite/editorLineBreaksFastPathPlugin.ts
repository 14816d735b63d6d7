// With word wrap on, the code editor works out where every line of a file wraps when the file is
// shown, walking each line character by character; on a 5,000-line file that walk is tens of
// milliseconds of the opening. A line of printable ASCII shorter than the wrapping column has one
// column per character and cannot wrap, so this build step answers "no wrap" for it at once, which
// is what the walk would answer. Everything else (tabs, wide or control characters, injected text,
// longer lines) still takes the editor's walk.
import type { Plugin } from "vite";

const MODULE = /[\\/]monaco-editor[\\/]esm[\\/]vs[\\/]editor[\\/]common[\\/]viewModel[\\/]monospaceLineBreaksComputer\.js$/;

const WALK =
  /function createLineBreaks\(classifier, _lineText, injectedTexts, tabSize, firstLineBreakColumn, columnsForFullWidthChar, fontInfo, wrappingIndent, wordBreak, wrapOnEscapedLineFeeds, useTwoCellFullwidthCharacters\) \{\n/;

const NO_WRAP = `    if (_lineText.length < firstLineBreakColumn && !wrapOnEscapedLineFeeds && (!injectedTexts || injectedTexts.length === 0) && /^[\\x20-\\x7e]*$/.test(_lineText)) {
        return null;
    }
`;

/** The module's text with the short-line answer; throws when the editor's code has changed. */
export function answerShortLinesAtOnce(code: string): string {
  if (!WALK.test(code)) {
    throw new Error("the code editor's line wrapping no longer matches: review editorLineBreaksFastPathPlugin");
  }
  return code.replace(WALK, (head) => head + NO_WRAP);
}

export function editorLineBreaksFastPathPlugin(): Plugin {
  return {
    name: "lumeno-editor-line-breaks-fast-path",
    transform: (code, id) => (MODULE.test(id) ? { code: answerShortLinesAtOnce(code), map: null } : null),
  };
}
