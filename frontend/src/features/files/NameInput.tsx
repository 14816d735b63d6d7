// The inline input that names a new entry or renames one, drawn as a tree row.
import { ChevronRight, File, Folder } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { isInputMethodKey } from "../../lib/inputMethodKey";
import { nameSelectionRange, submitName } from "./entryNames";
import { rowIndent } from "./rowLayout";

export interface NameInputProps {
  /** The entry's current name, or "" for a new entry. */
  initialName: string;
  isFolder: boolean;
  depth: number;
  /** The names already in the folder the entry lands in. */
  siblingNames: readonly string[];
  /** Runs the action with the trimmed name; the input closes when it settles. */
  onSubmit: (name: string) => Promise<void>;
  onCancel: () => void;
}

export function NameInput({ initialName, isFolder, depth, siblingNames, onSubmit, onCancel }: NameInputProps) {
  const [text, setText] = useState(initialName);
  const [problem, setProblem] = useState<string | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  // Enter is followed by a blur once the row goes; the name is handled once.
  const finished = useRef(false);

  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      const input = inputRef.current;
      if (input === null) return;
      input.focus();
      input.setSelectionRange(...nameSelectionRange(initialName, !isFolder));
    });
    return () => cancelAnimationFrame(frame);
  }, [initialName, isFolder]);

  const submit = (trigger: "enter" | "blur") => {
    if (finished.current) return;
    const outcome = submitName(text, initialName, siblingNames, trigger);
    if (outcome.kind === "refuse") {
      setProblem(outcome.message);
      return;
    }
    finished.current = true;
    if (outcome.kind === "cancel") onCancel();
    else void onSubmit(outcome.name);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (isInputMethodKey(event.nativeEvent)) return;
    if (event.key === "Enter") {
      event.preventDefault();
      submit("enter");
    } else if (event.key === "Escape") {
      event.preventDefault();
      if (finished.current) return;
      finished.current = true;
      onCancel();
    }
  };

  const Icon = isFolder ? Folder : File;
  return (
    <div>
      <div className="flex h-7 items-center gap-1.5 pr-2" style={{ paddingLeft: rowIndent(depth) }}>
        {isFolder ? (
          <ChevronRight className="size-3 shrink-0 text-muted-foreground" />
        ) : (
          <span className="size-3 shrink-0" />
        )}
        <Icon className="size-3.5 shrink-0 text-muted-foreground" />
        <input
          ref={inputRef}
          value={text}
          spellCheck={false}
          aria-invalid={problem !== null}
          onChange={(event) => {
            setText(event.target.value);
            setProblem(null);
          }}
          onKeyDown={onKeyDown}
          onBlur={() => submit("blur")}
          className="h-5 min-w-0 flex-1 rounded-sm border border-accent bg-background px-1 text-[13px] text-foreground outline-none aria-[invalid=true]:border-destructive"
        />
      </div>
      {problem !== null && (
        <div className="pr-2 pb-1 text-[11px] leading-tight text-destructive" style={{ paddingLeft: rowIndent(depth) + 38 }}>
          {problem}
        </div>
      )}
    </div>
  );
}
