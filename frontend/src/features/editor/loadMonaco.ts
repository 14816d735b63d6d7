// The editor component is fetched once per page, when the first file is shown. A failed fetch is
// kept as it is: the pane stays on its placeholder until the page is loaded again.
import type { Monaco } from "./monaco";

let loading: Promise<Monaco> | null = null;

export function loadMonaco(): Promise<Monaco> {
  loading ??= import("./monacoSetup").then((setup) => setup.monaco);
  return loading;
}
