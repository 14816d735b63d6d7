import { Toaster } from "sonner";
import { lazy, Suspense, type CSSProperties } from "react";
import { ThemeProvider } from "../features/theme";
// Straight from its module: the barrel would bring every control (menus, dialogs) into the entry script.
import { TooltipProvider } from "../ui/tooltip";
import { AuthGate } from "./AuthGate";
// The workspace (editor bridge, stores, the assistant's chat client) is a chunk
// of its own: the sign-in screen paints without loading it.
const Workspace = lazy(() => import("./Workspace").then((module) => ({ default: module.Workspace })));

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
          <Suspense>
            <Workspace />
          </Suspense>
        </AuthGate>
        <Toaster position="bottom-right" theme="dark" style={toastColours} />
      </TooltipProvider>
    </ThemeProvider>
  );
}
