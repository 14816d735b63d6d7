// Which colour set the page shows: the user's choice, or the system's for "system".

export type ThemeChoice = "light" | "dark" | "system";
export type ResolvedTheme = "light" | "dark";

export const THEME_STORAGE_KEY = "lumeno-theme";
export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

const CHOICES: readonly string[] = ["light", "dark", "system"];

/** The stored choice; "dark" when nothing (or something unknown) is stored. */
export function parseThemeChoice(stored: string | null | undefined): ThemeChoice {
  return stored && CHOICES.includes(stored) ? (stored as ThemeChoice) : "dark";
}

export function resolveTheme(choice: ThemeChoice, systemPrefersDark: boolean): ResolvedTheme {
  if (choice === "system") return systemPrefersDark ? "dark" : "light";
  return choice;
}

/** The root element carries exactly one of the two classes the stylesheet keys on. */
export function applyThemeClass(root: Pick<Element, "classList">, resolved: ResolvedTheme): void {
  root.classList.remove("light", "dark");
  root.classList.add(resolved);
}
