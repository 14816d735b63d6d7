import { ScrollArea as Area } from "radix-ui";
import type { ComponentProps } from "react";
import { cn } from "../lib/cn";

export function ScrollArea({ className, children, ...props }: ComponentProps<typeof Area.Root>) {
  return (
    <Area.Root className={cn("relative overflow-hidden", className)} {...props}>
      <Area.Viewport className="size-full rounded-[inherit]">{children}</Area.Viewport>
      <ScrollBar />
      <ScrollBar orientation="horizontal" />
      <Area.Corner />
    </Area.Root>
  );
}

function ScrollBar({ orientation = "vertical" }: { orientation?: "vertical" | "horizontal" }) {
  return (
    <Area.Scrollbar
      orientation={orientation}
      className={cn(
        "flex touch-none p-px transition-colors select-none",
        orientation === "vertical" ? "h-full w-1.5" : "h-1.5 flex-col",
      )}
    >
      <Area.Thumb className="relative flex-1 rounded-full bg-muted-foreground/60" />
    </Area.Scrollbar>
  );
}
