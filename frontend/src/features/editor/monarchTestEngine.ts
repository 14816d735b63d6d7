// Runs a Monarch tokenizer through the editor component's own engine, headless, so tests check
// what the editor will colour rather than a re-implementation of the rules.
import type { languages } from "monaco-editor/editor/editor.api";
import { compile } from "monaco-editor/editor/standalone/common/monarch/monarchCompile";
import { MonarchTokenizer } from "monaco-editor/editor/standalone/common/monarch/monarchLexer";

const MAX_TOKENIZATION_LINE_LENGTH = 20_000;

const configuration = {
  getValue: () => MAX_TOKENIZATION_LINE_LENGTH,
  onDidChangeConfiguration: () => ({ dispose() {} }),
};

/** Each line as [text, token] pairs, the state carried from line to line as in the editor. */
export function tokenizeLines(languageId: string, definition: languages.IMonarchLanguage, lines: string[]): [string, string][][] {
  const tokenizer = new MonarchTokenizer({}, {}, languageId, compile(languageId, definition), configuration);
  let state = tokenizer.getInitialState();
  const result = lines.map((line) => {
    const { tokens, endState } = tokenizer.tokenize(line, true, state);
    state = endState;
    return tokens.map((token, index): [string, string] => [
      line.slice(token.offset, tokens[index + 1]?.offset ?? line.length),
      token.type,
    ]);
  });
  tokenizer.dispose();
  return result;
}
