import { createCodePlugin } from "@streamdown/code";

/**
 * Fenced code is coloured by shiki with its JavaScript regex engine (the page
 * may run no WebAssembly); each language's grammar is a chunk of its own,
 * loaded from our origin the first time a block of that language shows.
 */
export const codeHighlighter = createCodePlugin({ themes: ["github-light", "github-dark"] });
