import { Tooltip as Tip } from "radix-ui";
import type { ComponentProps } from "react";
import { cn } from "../lib/cn";

/** Tooltips of the whole page open at once. */
export function TooltipProvider({ delayDuration = 0, ...props }: ComponentProps<typeof Tip.Provider>) {
  return <Tip.Provider delayDuration={delayDuration} {...props} />;
}

export const Tooltip = Tip.Root;
export const TooltipTrigger = Tip.Trigger;

export function TooltipContent({ className, sideOffset = 4, children, ...props }: ComponentProps<typeof Tip.Content>) {
  return (
    <Tip.Portal>
      <Tip.Content
        sideOffset={sideOffset}
        className={cn("z-50 rounded-md bg-foreground px-2.5 py-1 text-xs text-background", className)}
        {...props}
      >
        {children}
        <Tip.Arrow className="fill-foreground" width={10} height={5} />
      </Tip.Content>
    </Tip.Portal>
  );
}

/** A control with a tooltip: the common case in one element. */
export function WithTooltip({ label, children, side }: { label: string; children: React.ReactNode; side?: "top" | "bottom" | "left" | "right" }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent side={side}>{label}</TooltipContent>
    </Tooltip>
  );
}
