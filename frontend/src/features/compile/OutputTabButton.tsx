import { CircleAlert, TriangleAlert, type LucideIcon } from "lucide-react";
import { cn } from "../../lib/cn";

export interface OutputTabButtonProps {
  label: string;
  icon: LucideIcon;
  active: boolean;
  isRunning: boolean;
  errorCount: number;
  warningCount: number;
  onClick: () => void;
}

export function OutputTabButton({ label, icon: Icon, active, isRunning, errorCount, warningCount, onClick }: OutputTabButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      data-active={active}
      className={cn(
        "flex items-center gap-1.5 rounded-md px-2 py-1 text-xs font-medium transition-colors",
        active ? "bg-surface-raised text-foreground" : "text-muted-foreground hover:bg-surface-raised/50 hover:text-foreground",
      )}
    >
      <Icon className="size-3" />
      <span>{label}</span>
      {isRunning && (
        <span className="relative flex size-2">
          <span className="absolute inline-flex size-full animate-ping rounded-full bg-[oklch(70.7%_.165_254.624)] opacity-75" />
          <span className="relative inline-flex size-2 rounded-full bg-[oklch(62.3%_.214_259.815)]" />
        </span>
      )}
      {errorCount > 0 && (
        <span className="flex items-center gap-0.5 text-[10px] text-[oklch(70.4%_.191_22.216)]">
          <CircleAlert className="size-3" />
          {errorCount}
        </span>
      )}
      {warningCount > 0 && (
        <span className="flex items-center gap-0.5 text-[10px] text-[oklch(82.8%_.189_84.429)]">
          <TriangleAlert className="size-3" />
          {warningCount}
        </span>
      )}
    </button>
  );
}
