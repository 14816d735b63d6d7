// Registration with the editor component happens once per page: the component's registries are
// page-wide, and registering a provider twice would answer every request twice.
import type { Monaco } from "./monaco";
import { registerEditorProviders } from "./registerEditorProviders";

let registered = false;

export function registerOncePerPage(monaco: Monaco): void {
  if (registered) return;
  registerEditorProviders(monaco);
  registered = true;
}
