import { cn } from "../lib/cn";

/** A thin vertical line between groups of controls. */
export function VerticalSeparator({ className }: { className?: string }) {
  return <div aria-hidden className={cn("h-4 w-px shrink-0 bg-border", className)} />;
}
