import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/fonts.css";
import "./styles/tailwind.css";
import "./styles/theme.css";
import "./bridge";
import { AppRoot } from "./app/AppRoot";
import { beginFirstAppConfigRead } from "./features/account";

// The first screen (sign-in or workspace) depends on the stored settings. Their
// answer is usually in within a few milliseconds, so the first render waits
// for it a little and paints that screen rather than a spinner and then it; a
// slow secret store only brings the spinner back.
const FIRST_SETTINGS_WAIT_MS = 250;

const root = document.getElementById("root");
if (root) {
  const settingsIn = beginFirstAppConfigRead();
  const waited = new Promise<void>((resolve) => setTimeout(resolve, FIRST_SETTINGS_WAIT_MS));
  void Promise.race([settingsIn, waited]).then(() =>
    createRoot(root).render(
      <StrictMode>
        <AppRoot />
      </StrictMode>,
    ),
  );
}
