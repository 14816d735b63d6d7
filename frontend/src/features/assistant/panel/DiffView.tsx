import type { DiffLine, DiffLineKind } from "./diffLines";

const LINE_STYLES: Record<DiffLineKind, { row: string; marker: string; number: string; sign: string }> = {
  added: { row: "bg-green-500/10 text-green-700 dark:text-green-400", marker: "text-green-500/60", number: "text-green-500/40", sign: "+" },
  removed: { row: "bg-red-500/10 text-red-700 dark:text-red-400", marker: "text-red-500/60", number: "text-red-500/40", sign: "-" },
  context: { row: "text-muted-foreground/70", marker: "text-muted-foreground/50", number: "text-muted-foreground/40", sign: " " },
};

/** The lines of a change, numbered by their place in this list (not in the file). */
export function DiffView({ lines }: { lines: readonly DiffLine[] }) {
  return (
    <div className="max-h-[300px] overflow-auto font-mono text-xs leading-5">
      <div className="min-w-full w-max">
        {lines.map((line, index) => {
          const style = LINE_STYLES[line.kind];
          return (
            <div key={index} className={`flex ${style.row}`}>
              <span className={`w-4 shrink-0 text-center select-none ${style.marker}`}>{style.sign}</span>
              <span className={`w-7 shrink-0 pr-1 text-right select-none ${style.number}`}>{index + 1}</span>
              <span className="pr-3 pl-2 whitespace-pre">{line.text === "" ? " " : line.text}</span>
            </div>
          );
        })}
      </div>
    </div>
  );
}
