import { BookOpen } from "lucide-react";
import { AGENT_SUGGESTIONS } from "./agentModels";

/** A fresh conversation: what the assistant does, and four ways to start. */
export function AgentEmptyState({ busy, onSuggestion }: { busy: boolean; onSuggestion(text: string): void }) {
  return (
    <div className="flex h-full flex-col justify-end gap-3 px-4 pt-4 pb-2">
      <div className="flex flex-1 flex-col items-center justify-center">
        <div className="flex size-10 items-center justify-center rounded-full bg-surface-raised">
          <BookOpen className="size-5 text-muted-foreground" />
        </div>
        <p className="mt-3 max-w-[240px] text-center text-xs text-muted-foreground">
          Find papers, add citations, edit your document, and more.
        </p>
      </div>
      <div className="flex flex-wrap justify-center gap-1.5">
        {AGENT_SUGGESTIONS.map((suggestion) => (
          <button
            key={suggestion}
            type="button"
            disabled={busy}
            onClick={() => onSuggestion(suggestion)}
            className="rounded-md border border-border px-2.5 py-1.5 text-xs text-muted-foreground transition-colors hover:border-foreground/20 hover:text-foreground disabled:pointer-events-none disabled:opacity-50"
          >
            {suggestion}
          </button>
        ))}
      </div>
    </div>
  );
}
