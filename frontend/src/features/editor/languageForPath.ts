// The editor language of a file, chosen by its extension.

const LANGUAGE_BY_EXTENSION: Readonly<Record<string, string>> = {
  tex: "latex",
  sty: "latex",
  cls: "latex",
  dtx: "latex",
  ltx: "latex",
  bib: "bibtex",
  json: "json",
  md: "markdown",
  yaml: "yaml",
  yml: "yaml",
};

/** The text after the last "." (the whole path when it has none), lower-cased, picks the language. */
export function languageForPath(path: string): string {
  const extension = path.slice(path.lastIndexOf(".") + 1).toLowerCase();
  return Object.hasOwn(LANGUAGE_BY_EXTENSION, extension) ? LANGUAGE_BY_EXTENSION[extension] : "plaintext";
}
