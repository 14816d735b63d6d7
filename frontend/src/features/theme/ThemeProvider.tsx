import { useCallback, useLayoutEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { ThemeContext } from "./themeContext";
import { applyThemeClass, DARK_SCHEME_QUERY, parseThemeChoice, resolveTheme, THEME_STORAGE_KEY, type ThemeChoice } from "./themeRules";

function readStoredChoice(): ThemeChoice {
  try {
    return parseThemeChoice(window.localStorage.getItem(THEME_STORAGE_KEY));
  } catch {
    return "dark";
  }
}

function writeStoredChoice(choice: ThemeChoice): void {
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, choice);
  } catch {
    // Without storage the choice still applies until the window closes.
  }
}

function darkSchemeQuery(): MediaQueryList | null {
  return typeof window === "undefined" || !window.matchMedia ? null : window.matchMedia(DARK_SCHEME_QUERY);
}

const systemPrefersDark = () => darkSchemeQuery()?.matches ?? true;

/** The system's preference, followed live only while `follow` is on. */
function useSystemPrefersDark(follow: boolean): boolean {
  const subscribe = useCallback(
    (onChange: () => void) => {
      const query = follow ? darkSchemeQuery() : null;
      query?.addEventListener("change", onChange);
      return () => query?.removeEventListener("change", onChange);
    },
    [follow],
  );
  return useSyncExternalStore(subscribe, systemPrefersDark, () => true);
}

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setChoice] = useState<ThemeChoice>(readStoredChoice);
  const systemDark = useSystemPrefersDark(theme === "system");
  const resolvedTheme = resolveTheme(theme, systemDark);

  const setTheme = useCallback((choice: ThemeChoice) => {
    setChoice(choice);
    writeStoredChoice(choice);
  }, []);

  // Before paint, so the first frame already has the right colours.
  useLayoutEffect(() => applyThemeClass(document.documentElement, resolvedTheme), [resolvedTheme]);

  const value = useMemo(() => ({ theme, resolvedTheme, setTheme }), [theme, resolvedTheme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}
