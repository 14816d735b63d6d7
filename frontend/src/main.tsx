import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/fonts.css";
import "./styles/tailwind.css";
import "./styles/theme.css";
import "./bridge";
import { AppRoot } from "./app/AppRoot";
import { beginFirstAppConfigRead } from "./features/account";

const root = document.getElementById("root");
if (root) {
  beginFirstAppConfigRead();
  createRoot(root).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
