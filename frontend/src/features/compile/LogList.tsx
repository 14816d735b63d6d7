import { Info } from "lucide-react";
import { useLayoutEffect, useRef, useState } from "react";
import { cn } from "../../lib/cn";
import { isClickableError, type LogEntry } from "./logEntry";
import { visibleRange } from "./visibleRange";

// 1.25 rem of text plus the 1 px between rows. Rows do not wrap, so every row
// has this height and a long log draws only the rows in view.
const ROW_HEIGHT = 21;

const ROW_CLASS: Record<LogEntry["type"], string> = {
  error: "text-[oklch(70.4%_.191_22.216)] cursor-pointer hover:bg-[oklch(63.7%_.237_25.331)]/10",
  warning: "text-[oklch(82.8%_.189_84.429)]",
  info: "text-muted-foreground",
};

export interface LogListProps {
  logs: readonly LogEntry[];
  emptyMessage: string;
  onClickError?: (file: string, line: number) => void;
}

export function LogList({ logs, emptyMessage, onClickError }: LogListProps) {
  const viewport = useRef<HTMLDivElement>(null);
  const [scroll, setScroll] = useState({ top: 0, height: 0 });

  const isEmpty = logs.length === 0;
  // The viewport exists only while there are rows: measure it when it appears.
  useLayoutEffect(() => {
    const element = viewport.current;
    if (!element) return;
    const measure = () => setScroll({ top: element.scrollTop, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [isEmpty]);

  if (isEmpty) {
    return (
      <div className="flex flex-1 items-center justify-center gap-2 p-3 font-mono text-xs text-muted-foreground/60">
        <Info className="size-3.5" />
        <span>{emptyMessage}</span>
      </div>
    );
  }

  const { first, last } = visibleRange(scroll.top, scroll.height, ROW_HEIGHT, logs.length);
  return (
    <div
      ref={viewport}
      className="min-h-0 flex-1 overflow-auto p-3 font-mono text-xs leading-5"
      onScroll={(event) => setScroll({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight })}
      data-testid="log-list"
    >
      <div className="relative min-w-max" style={{ height: logs.length * ROW_HEIGHT }}>
        {logs.slice(first, last).map((entry, offset) => {
          const index = first + offset;
          const clickable = onClickError !== undefined && isClickableError(entry);
          return (
            <div
              key={index}
              className={cn("absolute right-0 left-0 rounded px-1.5 whitespace-pre", ROW_CLASS[entry.type])}
              style={{ top: index * ROW_HEIGHT, height: ROW_HEIGHT - 1 }}
              data-log-type={entry.type}
              onClick={clickable ? () => onClickError(entry.file, entry.line) : undefined}
            >
              {entry.message}
            </div>
          );
        })}
      </div>
    </div>
  );
}
