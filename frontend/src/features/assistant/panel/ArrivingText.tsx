import { useState, type ComponentProps, type ReactNode } from "react";
import { ARRIVAL_FADE_MS } from "./arrivalLog";

type SpanProps = ComponentProps<"span"> & { node?: unknown; "data-arrived"?: string };

/**
 * A span of the model's text. One carrying an arrival time is a run of
 * newly arrived text, and fades in.
 */
export function MarkdownSpan({ node: _node, "data-arrived": arrived, ...props }: SpanProps) {
  if (arrived === undefined) return <span {...props} />;
  // Keyed by its arrival: a span the renderer reuses for a later run starts that run's own fade.
  return (
    <FadingRun key={arrived} arrived={Number(arrived)}>
      {props.children}
    </FadingRun>
  );
}

function FadingRun({ arrived, children }: { arrived: number; children: ReactNode }) {
  // A run drawn anew mid-fade (the markdown around it changed) goes on from
  // where its fade was rather than starting over.
  const [delay] = useState(() => Math.min(0, Math.round(arrived - performance.now())));
  return (
    <span className="sd-agent-arriving" style={{ animationDuration: `${ARRIVAL_FADE_MS}ms`, animationDelay: `${delay}ms` }}>
      {children}
    </span>
  );
}
