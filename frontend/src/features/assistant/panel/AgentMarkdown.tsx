import { memo, useState } from "react";
import { Streamdown } from "streamdown/core";
import type { ControlsConfig, LinkSafetyConfig } from "streamdown/core";
import { ArrivalLog } from "./arrivalLog";
import { PieceArrivals, rehypeStepsWith } from "./arrivalFade";
import { MarkdownSpan } from "./ArrivingText";
import { codeHighlighter } from "./codeHighlighter";
import { MarkdownImage, MarkdownLink } from "./MarkdownLink";
import { markdownSegments } from "./markdownSegments";
import "streamdown/styles.css";
import "./agentText.css";

// The core entry leaves raw HTML out of the pipeline: tags in the model's text
// show as the text they are, never as elements.
const components = { a: MarkdownLink, img: MarkdownImage, span: MarkdownSpan };
const plugins = { code: codeHighlighter };
// Links open through our own component, so the library's confirmation dialog is off.
const linkSafety: LinkSafetyConfig = { enabled: false };
// Downloads are made from blob: addresses, which the page's policy refuses.
// A code block keeps its copy button (the clipboard); tables, diagrams and
// images get no controls.
const controls: ControlsConfig = {
  code: { copy: true, download: false },
  table: false,
  mermaid: false,
  image: false,
};

/**
 * One piece of the answer; a piece that no longer changes is not drawn again.
 * While it grows, the text that arrived with each drawing fades in as a run.
 */
const MarkdownSegment = memo(function MarkdownSegment({ text, animating }: { text: string; animating: boolean }) {
  const [arrivals] = useState(() => new PieceArrivals(new ArrivalLog()));
  const [rehypePlugins] = useState(() => rehypeStepsWith(arrivals.rehypePlugin));
  // Read by the rehype plugin within this drawing.
  arrivals.fading = animating;
  if (animating) arrivals.log.record(text.length, performance.now());
  return (
    <Streamdown
      mode="streaming"
      isAnimating={animating}
      parseMarkdownIntoBlocksFn={arrivals.parseBlocks}
      rehypePlugins={rehypePlugins}
      plugins={plugins}
      components={components}
      linkSafety={linkSafety}
      controls={controls}
      lineNumbers={false}
    >
      {text}
    </Streamdown>
  );
});

/**
 * The assistant's text as markdown; while busy it is drawn as it streams in,
 * newly arrived text fading in. A long answer is cut into pieces at blank
 * lines so only the piece still growing is parsed and drawn again. Finished
 * text stays in the block-by-block mode: the renderer's single-pass mode would
 * draw a long answer again as a whole the moment it ends.
 */
export default function AgentMarkdown({ text, busy }: { text: string; busy: boolean }) {
  const segments = markdownSegments(text);
  return (
    <div className="sd-agent-text">
      {segments.map((segment, index) => (
        <div key={index} className="sd-agent-segment">
          <MarkdownSegment text={segment} animating={busy && index === segments.length - 1} />
        </div>
      ))}
    </div>
  );
}
