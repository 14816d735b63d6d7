import type { LucideIcon } from "lucide-react";
import { cn } from "../lib/cn";

/** A pane with nothing to show yet: an icon on a raised square, a line, and a fainter hint. */
export function EmptyState({
  icon: Icon,
  title,
  hint,
  className,
  iconClassName,
}: {
  icon: LucideIcon;
  title: string;
  hint: string;
  className?: string;
  iconClassName?: string;
}) {
  return (
    <div className={cn("flex h-full min-h-0 flex-col items-center justify-center gap-3", className)}>
      <div className="flex size-12 items-center justify-center rounded-xl bg-surface-raised">
        <Icon className={cn("size-5 text-muted-foreground", iconClassName)} />
      </div>
      <div className="flex flex-col items-center gap-1">
        <p className="text-[13px] text-muted-foreground">{title}</p>
        <p className="text-xs text-muted-foreground/60">{hint}</p>
      </div>
    </div>
  );
}
