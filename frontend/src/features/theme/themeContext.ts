import { createContext, useContext } from "react";
import type { ResolvedTheme, ThemeChoice } from "./themeRules";

export interface ThemeValue {
  theme: ThemeChoice;
  resolvedTheme: ResolvedTheme;
  setTheme: (choice: ThemeChoice) => void;
}

export const ThemeContext = createContext<ThemeValue>({
  theme: "system",
  resolvedTheme: "dark",
  setTheme: () => {},
});

export function useTheme(): ThemeValue {
  return useContext(ThemeContext);
}
