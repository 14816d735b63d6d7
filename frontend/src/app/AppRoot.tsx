import { Toaster } from "sonner";
import type { CSSProperties } from "react";
import { ThemeProvider } from "../features/theme";
import { TooltipProvider } from "../ui";
import { AuthGate } from "./AuthGate";
import { Workspace } from "./Workspace";

// Toasts keep the dark style in both themes, in the theme's popover colours.
const toastColours = {
  "--normal-bg": "var(--popover)",
  "--normal-text": "var(--popover-foreground)",
  "--normal-border": "var(--border)",
  "--border-radius": "var(--radius)",
} as CSSProperties;

export function AppRoot() {
  return (
    <ThemeProvider>
      <TooltipProvider>
        <AuthGate>
          <Workspace />
        </AuthGate>
        <Toaster position="bottom-right" theme="dark" style={toastColours} />
      </TooltipProvider>
    </ThemeProvider>
  );
}
