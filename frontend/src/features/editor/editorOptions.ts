// How the editor looks and behaves. The theme follows the application's light or dark set.
import type { editor } from "monaco-editor/editor/editor.api";

export type ResolvedTheme = "light" | "dark";

export function editorTheme(resolvedTheme: ResolvedTheme): string {
  return resolvedTheme === "dark" ? "vs-dark" : "vs";
}

export const EDITOR_OPTIONS: editor.IStandaloneEditorConstructionOptions = {
  wordWrap: "on",
  minimap: { enabled: false },
  fontSize: 14,
  fontFamily: "'JetBrains Mono', 'SF Mono', 'Fira Code', monospace",
  fontLigatures: true,
  lineNumbers: "on",
  renderLineHighlight: "line",
  scrollBeyondLastLine: false,
  automaticLayout: true,
  bracketPairColorization: { enabled: true },
  padding: { top: 12, bottom: 12 },
  tabSize: 2,
  cursorBlinking: "smooth",
  cursorSmoothCaretAnimation: "on",
  smoothScrolling: true,
  // Values below 8 are read as a multiple of the font size.
  lineHeight: 1.6,
  renderWhitespace: "none",
  overviewRulerBorder: false,
  hideCursorInOverviewRuler: true,
  scrollbar: { verticalScrollbarSize: 6, horizontalScrollbarSize: 6, verticalSliderSize: 6 },
  // The hover and the suggestions' details may reach past the editor's side; its pane clips what
  // overflows it, so they are laid over the window instead.
  fixedOverflowWidgets: true,
};
