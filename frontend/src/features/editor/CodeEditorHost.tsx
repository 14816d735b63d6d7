// One editor instance of the code-editor component, made when the component has loaded and
// removed with this host. It shows `filePath` with `content` after every change of either.
import { useEffect, useRef, useState } from "react";
import { afterNextPaint } from "../../lib/afterNextPaint";
import { modelText } from "../../lib/modelText";
import { registerOncePerPage } from "./editorRegistration";
import { EDITOR_OPTIONS, editorTheme, type ResolvedTheme } from "./editorOptions";
import type { ShownFile } from "./gotoLineQueue";
import { loadMonaco } from "./loadMonaco";
import type { CodeEditor, Monaco, TextModel } from "./monaco";
import { editPeeksOfShownFileOnly } from "./peekEditing";
import type { PendingEditReports } from "./pendingEditReports";
import { showFile } from "./showFile";
import { useLatest } from "./useLatest";

export interface CodeEditorHostProps {
  filePath: string;
  /** The file's held text; null while it is being read. */
  content: string | null;
  /** How often `filePath` has stopped naming the file it named (see showFile). */
  generation: number;
  resolvedTheme: ResolvedTheme;
  readOnly: boolean;
  editReports: PendingEditReports;
  onCursorChange: (line: number, column: number) => void;
  /** The editor instance once it exists, and null when it is gone. */
  onEditor: (editor: CodeEditor | null) => void;
  /** After each showing of a file. */
  onShown: (shown: ShownFile) => void;
}

export function CodeEditorHost(props: CodeEditorHostProps) {
  const { filePath, content, generation, resolvedTheme, readOnly } = props;
  const latest = useLatest(props);
  const containerRef = useRef<HTMLDivElement>(null);
  // The last text the editor reported, with the model it came from, and the file last shown.
  const reported = useRef<{ model: TextModel | null; text: string } | null>(null);
  const shownPath = useRef<string | null>(null);
  const generationShown = useRef(0);
  // The held text while it is being written into the model. A model keeps one kind of line end,
  // so a file with mixed ones reads back from it converted: its change is reported as the text
  // written, the file's own, and a reload does not turn into an edit that a save would write.
  const writing = useRef<string | null>(null);
  const [monaco, setMonaco] = useState<Monaco | null>(null);
  const [editor, setEditor] = useState<CodeEditor | null>(null);

  useEffect(() => {
    let mounted = true;
    loadMonaco().then(
      (loaded) => mounted && setMonaco(loaded),
      (error: unknown) => console.error("Failed to load the editor:", error),
    );
    return () => {
      mounted = false;
    };
  }, []);

  useEffect(() => {
    const container = containerRef.current;
    if (!monaco || !container) return;
    const { resolvedTheme, readOnly } = latest.current;
    const created = monaco.editor.create(container, {
      ...EDITOR_OPTIONS,
      theme: editorTheme(resolvedTheme),
      readOnly,
      model: null,
    });
    registerOncePerPage(monaco);
    // The caret's place is passed on once the key's change is painted: drawn in the same paint, the
    // status bar and the edited line made one region spanning the window between them, repainted
    // whole.
    let caretDue = false;
    // An edit is drawn as soon as the editor has handled its event, not in the next animation
    // frame: the window then paints it at once, up to a frame sooner. A file's text replaced
    // whole (opened, reloaded) is drawn in the frame as before.
    let drawDue = false;
    const drawEditSoon = () => {
      if (drawDue) return;
      drawDue = true;
      queueMicrotask(() => {
        drawDue = false;
        created.render();
      });
    };
    const reportCaretAfterPaint = () => {
      if (caretDue) return;
      caretDue = true;
      afterNextPaint(() => {
        caretDue = false;
        const position = created.getPosition();
        if (position) latest.current.onCursorChange(position.lineNumber, position.column);
      });
    };
    const subscriptions = [
      created.onDidChangeCursorPosition(reportCaretAfterPaint),
      // Another file shown brings its own caret without a caret move: the status bar would go on
      // naming the previous file's place.
      created.onDidChangeModel(reportCaretAfterPaint),
      created.onDidChangeModelContent((event) => {
        if (!event.isFlush) drawEditSoon();
        const model = created.getModel();
        const path = shownPath.current;
        if (!model || path === null) return;
        const written = writing.current;
        latest.current.editReports.changed(path, () => {
          const text = written ?? modelText(model);
          reported.current = { model, text };
          return text;
        });
      }),
      editPeeksOfShownFileOnly(monaco, created),
    ];
    latest.current.onEditor(created);
    setEditor(created);
    return () => {
      // The shown model's last edits are read while it still exists.
      latest.current.editReports.flush();
      latest.current.onEditor(null);
      for (const subscription of subscriptions) subscription.dispose();
      // The model shown last goes with its editor; the models of other files stay registered.
      const model = created.getModel();
      created.dispose();
      model?.dispose();
    };
  }, [monaco, latest]);

  useEffect(() => {
    if (!monaco || !editor) return;
    const sameFile = filePath === shownPath.current;
    // Edits not reported yet go first, to the file they were made in. For the shown file they make
    // `content` out of date: the held text they give comes back in the next render.
    if (latest.current.editReports.flush() && sameFile) return;
    if (content === null) {
      // The file is still being read. The editor shows no model meanwhile rather than an empty one:
      // nothing can be typed into a file whose text is not here yet, and the text, once here, goes
      // into a new model in one step instead of being drawn empty first and then written.
      if (!sameFile) {
        shownPath.current = null;
        editor.setModel(null);
      }
      return;
    }
    // The text the editor itself just reported comes back as the held text: the model already
    // holds it, and comparing a large file's whole text on every key press would be wasted.
    const echo = reported.current;
    if (sameFile && echo?.model === editor.getModel() && echo.text === content && generationShown.current === generation) return;
    shownPath.current = filePath;
    writing.current = content;
    let shown: ShownFile;
    try {
      shown = showFile(monaco, editor, filePath, content, generation);
      generationShown.current = generation;
    } finally {
      writing.current = null;
    }
    latest.current.onShown(shown);
  }, [monaco, editor, filePath, content, generation, latest]);

  useEffect(() => {
    // The theme belongs to the component, not to one editor: it applies to every instance.
    monaco?.editor.setTheme(editorTheme(resolvedTheme));
  }, [monaco, resolvedTheme]);

  useEffect(() => {
    editor?.updateOptions({ readOnly });
  }, [editor, readOnly]);

  return (
    <div className="relative h-full min-h-0 w-full flex-1">
      {!monaco && (
        <div className="absolute inset-0 flex items-center justify-center text-[13px] text-muted-foreground">Loading...</div>
      )}
      <div ref={containerRef} className="absolute inset-0" />
    </div>
  );
}
