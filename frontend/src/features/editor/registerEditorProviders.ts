// Everything registered with the editor component once per page, at the editor's first mount.
import { preloadTypesetterNearFormulas, registerLanguageProviders } from "../language";
import type { Monaco } from "./monaco";
import { registerLatexLanguages } from "./registerLatexLanguages";

/**
 * The languages, then the language-server bridge's providers (completion, hover, definition,
 * formatting), the cite completion, the opener for definitions in other files and the diagnostics
 * markers, and the early start of the math typesetter's load. The languages come first: providers
 * are registered for their ids.
 */
export function registerEditorProviders(monaco: Monaco): void {
  registerLatexLanguages(monaco);
  registerLanguageProviders(monaco);
  preloadTypesetterNearFormulas(monaco);
}
