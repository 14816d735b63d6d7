import { Streamdown } from "streamdown/core";
import type { ControlsConfig, LinkSafetyConfig } from "streamdown/core";
import { codeHighlighter } from "./codeHighlighter";
import { MarkdownImage, MarkdownLink } from "./MarkdownLink";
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

/** The assistant's text as markdown; while busy it is drawn as it streams in. */
export default function AgentMarkdown({ text, busy }: { text: string; busy: boolean }) {
  return (
    <Streamdown
      className="sd-agent-text"
      mode={busy ? "streaming" : "static"}
      isAnimating={busy}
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
}
