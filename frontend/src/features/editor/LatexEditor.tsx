// The editor pane: the active tab in the code editor, or the empty state when no file is open.
// The pane's listeners (go to line, forward search) live as long as the pane; the editor
// instance only while a file is shown.
import { useCallback, useEffect, useRef, useState } from "react";
import { onGotoLine } from "../../lib/windowEvents";
import { CodeEditorHost } from "./CodeEditorHost";
import { EditorEmptyState } from "./EditorEmptyState";
import type { ResolvedTheme } from "./editorOptions";
import { isForwardSearchKey, runForwardSearch } from "./forwardSearch";
import { createGotoLineQueue, type ShownFile } from "./gotoLineQueue";
import type { CodeEditor } from "./monaco";
import type { PendingEditReports } from "./pendingEditReports";
import { revealLine } from "./showFile";
import { useLatest } from "./useLatest";

export interface LatexEditorProps {
  /** Normalised path of the active tab, or null. */
  filePath: string | null;
  /** The active tab's held text; null while it is being read. */
  content: string | null;
  /** How often the active tab's path has stopped naming the file it named (see showFile). */
  generation: number;
  /** Where the editor's changes go, with the path of the file they were made in. */
  editReports: PendingEditReports;
  /** The caret's 1-based line and column after every move. */
  onCursorChange: (line: number, column: number) => void;
  /** The last compiled PDF, or null. */
  pdfPath: string | null;
  /** The TeX Live folder in use, or null. */
  texlivePath: string | null;
  resolvedTheme: ResolvedTheme;
  /** The active tab's file could not be read as text: nothing typed may reach it. */
  readOnly: boolean;
}

export function LatexEditor({ filePath, content, generation, editReports, onCursorChange, pdfPath, texlivePath, resolvedTheme, readOnly }: LatexEditorProps) {
  const editorRef = useRef<CodeEditor | null>(null);
  const shownPathRef = useRef<string | null>(null);
  const [gotoLines] = useState(createGotoLineQueue);
  const latest = useLatest({ filePath, pdfPath, texlivePath });

  useEffect(
    () =>
      onGotoLine((detail) => {
        const editor = editorRef.current;
        const shownPath = shownPathRef.current;
        const model = editor?.getModel();
        const shown = editor && shownPath && model ? { path: shownPath, lineCount: model.getLineCount() } : null;
        const line = gotoLines.receive(detail, shown);
        if (editor && line !== null) revealLine(editor, line);
      }),
    [gotoLines],
  );

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isForwardSearchKey(event)) return;
      event.preventDefault();
      const { filePath, pdfPath, texlivePath } = latest.current;
      void runForwardSearch({ filePath, caret: editorRef.current?.getPosition() ?? null, pdfPath, texlivePath });
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [latest]);

  const handleEditor = useCallback((editor: CodeEditor | null) => {
    editorRef.current = editor;
    shownPathRef.current = null;
  }, []);

  const handleShown = useCallback(
    (shown: ShownFile) => {
      shownPathRef.current = shown.path;
      const line = gotoLines.afterShow(shown);
      if (editorRef.current && line !== null) revealLine(editorRef.current, line);
    },
    [gotoLines],
  );

  if (!filePath) return <EditorEmptyState />;
  return (
    <CodeEditorHost
      filePath={filePath}
      content={content}
      generation={generation}
      resolvedTheme={resolvedTheme}
      readOnly={readOnly}
      editReports={editReports}
      onCursorChange={onCursorChange}
      onEditor={handleEditor}
      onShown={handleShown}
    />
  );
}
