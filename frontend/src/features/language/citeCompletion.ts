// Completion of citation keys inside the braces of a citation command.
import type { BibEntry } from "../../api/types";

const CITE_COMMANDS = [
  "cite",
  "citep",
  "citet",
  "autocite",
  "textcite",
  "parencite",
  "citeauthor",
  "citeyear",
  "nocite",
  "fullcite",
];

// A star or an optional argument between the name and the brace is not recognised.
const OPEN_CITATION = new RegExp(`\\\\(?:${CITE_COMMANDS.join("|")})\\{[^}]*$`);

/** Whether the caret (after `lineBeforeCaret`) stands inside the braces of a citation command. */
export function isInsideCitation(lineBeforeCaret: string): boolean {
  return OPEN_CITATION.test(lineBeforeCaret);
}

export interface CitationItem {
  label: string;
  insertText: string;
  detail: string;
  documentation: string;
}

/** One item per entry, in list order: the editor filters them by what is typed. */
export function citationItems(entries: readonly BibEntry[]): CitationItem[] {
  return entries.map((entry) => ({
    label: entry.key,
    insertText: entry.key,
    detail: `${entry.author} (${entry.year})`,
    documentation: entry.title,
  }));
}
