// Everything registered with the editor component once per page, at the editor's first mount.
import type { Monaco } from "./monaco";
import { registerLatexLanguages } from "./registerLatexLanguages";

/**
 * The languages, and the place where the language-server bridge adds its providers (completion,
 * hover, definition, formatting), the cite completion and the opener for definitions in other
 * files. The languages come first: providers are registered for their ids.
 */
export function registerEditorProviders(monaco: Monaco): void {
  registerLatexLanguages(monaco);
}
