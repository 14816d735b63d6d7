import { memo, useEffect, useState } from "react";
import { Streamdown } from "streamdown/core";
import type { ControlsConfig, LinkSafetyConfig } from "streamdown/core";
import { codeHighlighter } from "./codeHighlighter";
import { MarkdownImage, MarkdownLink } from "./MarkdownLink";
import { markdownSegments } from "./markdownSegments";
import "streamdown/styles.css";
import "./agentText.css";

// The core entry leaves raw HTML out of the pipeline: tags in the model's text
// show as the text they are, never as elements.
const components = { a: MarkdownLink, img: MarkdownImage };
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

/** One piece of the answer; a piece that no longer changes is not drawn again. */
const MarkdownSegment = memo(function MarkdownSegment({ text, animating }: { text: string; animating: boolean }) {
  return <SegmentView text={text} animating={useAnimatingUntilPainted(animating)} />;
});

/**
 * A piece that stops growing is drawn once more, whole, without the fade-in.
 * That drawing waits until the frame showing the piece that grows now has been
 * painted, so the two drawings hold the page one after the other, never together.
 */
function useAnimatingUntilPainted(animating: boolean): boolean {
  const [stillAnimating, setStillAnimating] = useState(animating);
  useEffect(() => {
    if (animating) {
      setStillAnimating(true);
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setStillAnimating(false), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [animating]);
  return animating || stillAnimating;
}

const SegmentView = memo(function SegmentView({ text, animating }: { text: string; animating: boolean }) {
  return (
    <Streamdown
      mode="streaming"
      isAnimating={animating}
      animated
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
 * newly arrived words fading in. A long answer is cut into pieces at blank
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
