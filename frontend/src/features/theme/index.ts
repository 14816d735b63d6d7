export { ThemeProvider } from "./ThemeProvider";
export { useTheme, type ThemeValue } from "./themeContext";
export { THEME_STORAGE_KEY, type ResolvedTheme, type ThemeChoice } from "./themeRules";
