import { describe, expect, it } from "vitest";
import { BIBTEX_TOKENIZER } from "./bibtexLanguage";
import { LATEX_CONFIGURATION, LATEX_TOKENIZER } from "./latexLanguage";
import { tokenizeLines } from "./monarchTestEngine";

const MATH = "string.math.latex";
const KEYWORD = "keyword.latex";
const CURLY = "delimiter.curly.latex";
const SQUARE = "delimiter.square.latex";

describe("latex tokenizer", () => {
  it.each<[string, string[], [string, string][][]]>([
    ["a percent sign in inline math is math", ["Cost $a % b$ here"], [[["Cost ", ""], ["$a % b$", MATH], [" here", ""]]]],
    [
      "an escaped percent sign outside math is an escape, the next one a comment",
      ["50\\% done % note"],
      [[["50", "number.latex"], ["\\%", "string.escape.latex"], [" done ", ""], ["% note", "comment.latex"]]],
    ],
    [
      "begin with an environment name",
      ["\\begin{figure}[h]"],
      [[["\\begin", KEYWORD], ["{", CURLY], ["figure", "variable.latex"], ["}", CURLY], ["[", SQUARE], ["h", ""], ["]", SQUARE]]],
    ],
    ["end with an environment name", ["\\end{align*}"], [[["\\end", KEYWORD], ["{", CURLY], ["align*", "variable.latex"], ["}", CURLY]]]],
    ["a starred command is one keyword", ["\\section*{Intro}"], [[["\\section*", KEYWORD], ["{", CURLY], ["Intro", ""], ["}", CURLY]]]],
    ["control words may hold @", ["\\makeatletter \\@addtoreset"], [[["\\makeatletter", KEYWORD], [" ", ""], ["\\@addtoreset", KEYWORD]]]],
    ["an escaped dollar opens no math", ["\\$5 and \\\\"], [[["\\$", "string.escape.latex"], ["5", "number.latex"], [" and ", ""], ["\\\\", "string.escape.latex"]]]],
    ["a comment line", ["% $x$ \\begin{a}"], [[["% $x$ \\begin{a}", "comment.latex"]]]],
    [
      "display math spans lines; a single dollar in it has no class",
      ["$$", "x = 1 $ y % z", "\\alpha\\, $$ after"],
      [
        [["$$", MATH]],
        [["x = 1 ", MATH], ["$", ""], [" y % z", MATH]],
        [["\\alpha\\, $$", MATH], [" after", ""]],
      ],
    ],
    ["inline math spans lines", ["$a +", "b$ \\c"], [[["$a +", MATH]], [["b$", MATH], [" ", ""], ["\\c", KEYWORD]]]],
    ["an escaped dollar inside math stays math", ["$\\$ 3$ 4"], [[["$\\$ 3$", MATH], [" ", ""], ["4", "number.latex"]]]],
  ])("%s", (_name, lines, expected) => {
    expect(tokenizeLines("latex", LATEX_TOKENIZER, lines)).toEqual(expected);
  });
});

describe("latex folding markers", () => {
  const { start, end } = LATEX_CONFIGURATION.folding!.markers!;
  it.each([
    ["\\begin{figure}", true, false],
    ["  \\end{figure}", false, true],
    ["\\begingroup", false, false],
    ["\\section{Begin}", false, false],
  ])("%s starts %s, ends %s", (line, starts, ends) => {
    expect([start.test(line), end.test(line)]).toEqual([starts, ends]);
  });
});

describe("bibtex tokenizer", () => {
  const CURLY_BIB = "delimiter.curly.bibtex";
  const VARIABLE = "variable.bibtex";
  it.each<[string, string, [string, string][]]>([
    ["an entry head", "@article{knuth84,", [["@article", "keyword.bibtex"], ["{", CURLY_BIB], ["knuth84", VARIABLE], [",", "delimiter.bibtex"]]],
    [
      "a braced value is tokenised piece by piece",
      "title = {The {TeX}book},",
      [
        ["title", VARIABLE], [" ", ""], ["=", "operator.bibtex"], [" ", ""], ["{", CURLY_BIB], ["The", VARIABLE], [" ", ""],
        ["{", CURLY_BIB], ["TeX", VARIABLE], ["}", CURLY_BIB], ["book", VARIABLE], ["}", CURLY_BIB], [",", "delimiter.bibtex"],
      ],
    ],
    ["a quoted value is a string", 'year = "19{8}4",', [["year", VARIABLE], [" ", ""], ["=", "operator.bibtex"], [" ", ""], ['"19{8}4"', "string.bibtex"], [",", "delimiter.bibtex"]]],
    ["numbers and dashes", "pages = 12--34", [["pages", VARIABLE], [" ", ""], ["=", "operator.bibtex"], [" ", ""], ["12", "number.bibtex"], ["--", ""], ["34", "number.bibtex"]]],
    ["an unterminated quote is no string", 'note = "open', [["note", VARIABLE], [" ", ""], ["=", "operator.bibtex"], [' "', ""], ["open", VARIABLE]]],
    ["keys with dashes and digits", "author-key_2:x", [["author-key_2", VARIABLE], [":", ""], ["x", VARIABLE]]],
    ["a comment", "% @book{x}", [["% @book{x}", "comment.bibtex"]]],
  ])("%s", (_name, line, expected) => {
    expect(tokenizeLines("bibtex", BIBTEX_TOKENIZER, [line])).toEqual([expected]);
  });
});
