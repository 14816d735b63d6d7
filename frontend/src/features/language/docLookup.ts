// Where the hover finds the built-in documentation of a command or an environment. The package
// data that answers lives in its own feature; the hover only needs these two questions.

export interface DocMarkdown {
  markdown: string;
}

export interface DocLookup {
  /** `text`: the whole hovered file, whose loaded packages are preferred ("" for no preference). */
  lookupCommandDoc(name: string, text: string): DocMarkdown | null;
  lookupEnvironmentDoc(name: string, text: string): DocMarkdown | null;
}

/** No built-in documentation (the package data could not be loaded). */
export const NO_DOCS: DocLookup = {
  lookupCommandDoc: () => null,
  lookupEnvironmentDoc: () => null,
};
