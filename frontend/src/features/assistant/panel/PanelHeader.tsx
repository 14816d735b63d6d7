import { BookOpen, Plus, X } from "lucide-react";
import { Button, WithTooltip } from "../../../ui";

export function PanelHeader({ canStartNewChat, onNewChat, onClose }: { canStartNewChat: boolean; onNewChat(): void; onClose(): void }) {
  return (
    <div className="flex h-10 shrink-0 items-center justify-between border-b border-border px-4">
      <div className="flex items-center gap-2">
        <BookOpen className="size-3.5 text-muted-foreground" />
        <span className="text-[13px] font-medium">Agent</span>
      </div>
      <div className="flex items-center gap-2">
        <WithTooltip label="New chat">
          {/* The span keeps the tooltip working while the button is disabled. */}
          <span>
            <Button variant="ghost" size="icon-xs" aria-label="New chat" disabled={!canStartNewChat} onClick={onNewChat}>
              <Plus className="size-3.5" />
            </Button>
          </span>
        </WithTooltip>
        <Button variant="ghost" size="icon-xs" aria-label="Close" onClick={onClose}>
          <X className="size-3.5" />
        </Button>
      </div>
    </div>
  );
}
