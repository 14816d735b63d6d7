import { Ban, Check, CircleAlert, Loader2 } from "lucide-react";
import type { ReactNode } from "react";
import type { ResultIcon } from "./toolParts";
import { toolIcon } from "./toolIcons";

const RED = "text-red-500";
const GREEN = "text-green-500";

function RowFrame({ children }: { children: ReactNode }) {
  return (
    <div className="flex min-w-0 items-center gap-2 rounded-md bg-surface-raised px-2.5 py-1.5 text-xs text-muted-foreground [&_svg]:size-3 [&_svg]:shrink-0">
      {children}
    </div>
  );
}

/** Where a tool call stands: done (or answered), failed, or still waiting. */
export function ToolStateIcon({ state }: { state: string }) {
  if (state === "output-available" || state === "approval-responded" || state === "output-denied") {
    return <Check className={GREEN} />;
  }
  if (state === "output-error") return <CircleAlert className={RED} />;
  return <Loader2 className="animate-spin text-muted-foreground" />;
}

export function ToolRow({ toolName, label, state }: { toolName: string; label: string; state: string }) {
  const Icon = toolIcon(toolName);
  return (
    <RowFrame>
      <Icon />
      <span className="min-w-0 flex-1 truncate">{label}</span>
      <ToolStateIcon state={state} />
    </RowFrame>
  );
}

const RESULT_ICONS = {
  ban: <Ban className={RED} />,
  alert: <CircleAlert className={RED} />,
  check: <Check className={GREEN} />,
} satisfies Record<ResultIcon, ReactNode>;

/** The outcome of a call that changed (or would have changed) a project file; one line, as a progress row. */
export function ResultRow({ icon, text }: { icon: ResultIcon; text: string }) {
  return (
    <RowFrame>
      {RESULT_ICONS[icon]}
      <span className="min-w-0 flex-1 truncate">{text}</span>
    </RowFrame>
  );
}
