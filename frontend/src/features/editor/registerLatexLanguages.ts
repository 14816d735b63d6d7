// Registers the two languages of TeX projects with the editor component.
import type { Monaco } from "./monaco";
import { BIBTEX_CONFIGURATION, BIBTEX_LANGUAGE, BIBTEX_TOKENIZER } from "./bibtexLanguage";
import { LATEX_CONFIGURATION, LATEX_LANGUAGE, LATEX_TOKENIZER } from "./latexLanguage";

export function registerLatexLanguages(monaco: Monaco): void {
  const { languages } = monaco;
  languages.register(LATEX_LANGUAGE);
  languages.setMonarchTokensProvider(LATEX_LANGUAGE.id, LATEX_TOKENIZER);
  languages.setLanguageConfiguration(LATEX_LANGUAGE.id, LATEX_CONFIGURATION);
  languages.register(BIBTEX_LANGUAGE);
  languages.setMonarchTokensProvider(BIBTEX_LANGUAGE.id, BIBTEX_TOKENIZER);
  languages.setLanguageConfiguration(BIBTEX_LANGUAGE.id, BIBTEX_CONFIGURATION);
}
