import { Loader2 } from "lucide-react";

export function BusyLine({ text }: { text: string }) {
  return (
    <div className="flex items-center gap-2 px-3 pt-2 text-xs text-muted-foreground">
      <Loader2 className="size-3 shrink-0 animate-spin" />
      <span className="min-w-0 truncate">{text}</span>
    </div>
  );
}
