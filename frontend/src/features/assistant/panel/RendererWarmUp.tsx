import { useEffect, useState } from "react";
import { MarkdownText } from "./AssistantMessage";

// Plain markdown of the kinds answers are made of; no code block, whose
// language would load a grammar of its own.
const SAMPLE = [
  "A **short** answer with *emphasis*, `inline code`, $x^2$ and a [link](https://example.org).",
  "",
  "- a point",
  "- another point",
  "",
  "1. a step",
  "2. the next step",
].join("\n");

type Stage = "streaming" | "finished" | "done";

/**
 * The first answer drawn used to pay for the renderer's first runs, its code
 * compiled as it went, and held the page for over 50 ms as the answer began
 * and again as it ended. A sample drawn out of sight when the pane opens,
 * growing and then finished in two frames, takes that cost before anything
 * is asked.
 */
export function RendererWarmUp() {
  const [stage, setStage] = useState<Stage>("streaming");
  useEffect(() => {
    if (stage === "done") return;
    const frame = requestAnimationFrame(() => setStage(stage === "streaming" ? "finished" : "done"));
    return () => cancelAnimationFrame(frame);
  }, [stage]);
  if (stage === "done") return null;
  return (
    <div hidden aria-hidden="true">
      <MarkdownText text={SAMPLE} busy={stage === "streaming"} />
    </div>
  );
}
