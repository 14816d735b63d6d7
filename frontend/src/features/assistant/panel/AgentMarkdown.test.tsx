import { createElement, type ReactElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it, vi } from "vitest";
import { openUrl } from "../../../api/shell";
import AgentMarkdown from "./AgentMarkdown";
import { MarkdownImage, MarkdownLink } from "./MarkdownLink";

vi.mock("../../../api/shell", () => ({ openUrl: vi.fn(() => Promise.resolve()) }));

const render = (text: string, busy = false) => renderToStaticMarkup(createElement(AgentMarkdown, { text, busy }));

describe("AgentMarkdown", () => {
  it.each([false, true])("shows raw HTML in the model's text as text, never as elements (busy: %s)", (busy) => {
    const html = render(
      'Before <img src="https://evil.example/x.png?q=secret"> <b>bold</b> <script>alert(1)</script>\n\n<iframe src="https://evil.example"></iframe>\n\nafter',
      busy,
    );
    expect(html).not.toMatch(/<(img|script|b|iframe)[\s>]/);
    expect(html).toContain("&lt;script&gt;");
    expect(html).toContain("&lt;iframe");
  });

  it.each([false, true])("never loads an image: its alt text links to its address (busy: %s)", (busy) => {
    const html = render("See ![the figure](https://example.org/fig.png) and ![local](file:///home/ada/x.png).", busy);
    expect(html).not.toContain("<img");
    expect(html).toContain('<a href="https://example.org/fig.png" rel="noreferrer">the figure</a>');
    expect(html).not.toContain("file:///");
  });

  it.each([
    ["a web link", "[paper](https://arxiv.org/abs/1)", '<a href="https://arxiv.org/abs/1"'],
    ["a mail link", "[mail](mailto:ada@example.org)", '<a href="mailto:ada@example.org"'],
    ["a bare address", "see https://example.org/x here", '<a href="https://example.org/x"'],
  ])("%s is a link", (_case, text, expected) => {
    expect(render(text)).toContain(expected);
  });

  it.each([
    ["a script link", "[x](javascript:alert(1))"],
    ["a file link", "[x](file:///etc/passwd)"],
    ["a link of the app's own scheme", "[x](lumeno://auth/callback?token=t)"],
    ["a relative link", "[x](/settings)"],
    ["a data link", "[x](data:text/html,hi)"],
  ])("%s stays text", (_case, text) => {
    const html = render(text);
    expect(html).not.toContain("<a");
    expect(html).toContain(">x");
  });

  it("keeps a code block's language for highlighting and offers no download", () => {
    const html = render("```latex\n\\section{Intro}\n```");
    expect(html).toContain('data-language="latex"');
    expect(html).toContain("\\section{Intro}");
    expect(html).not.toMatch(/download/i);
  });
});

describe("the answer while it streams in", () => {
  // The runs of newly arrived text are spans of text only; without them (and
  // with a code block's copy button, which waits for the end, enabled) the
  // drawing is the finished one.
  const withoutFade = (html: string) =>
    html.replace(/<span class="sd-agent-arriving"[^>]*>([^<]*)<\/span>/g, "$1").replace(/ disabled=""/g, "");

  it.each([
    ["a paragraph", "Some words of the answer."],
    ["emphasis and inline code", "Some **bold**, *slanted* and `code` words."],
    ["escapes and character references", "A \\*star\\* &amp; an &lt;angle&gt; &copy; sign."],
    ["a link", "See [the paper](https://arxiv.org/abs/1) now."],
    ["a list", "- one\n- two **three**\n\n1. first\n2. second"],
    ["a table", "| a | b |\n|---|---|\n| 1 | **2** |"],
    ["a code block", "Before:\n\n```latex\n\\section{Intro}\n```\n\nafter."],
    ["a heading and a quote", "# Title\n\n> quoted *text*"],
    ["unfinished markdown", "Some **bold and a [link](https://exa"],
  ])("%s is drawn as when finished, the new text fading in", (_case, text) => {
    const streaming = render(text, true);
    expect(streaming).toContain("sd-agent-arriving");
    expect(withoutFade(streaming)).toBe(render(text, false));
  });
});

describe("links open in the browser, never in the view", () => {
  const clickOf = (element: ReactElement) => {
    // Unwrap our own link components down to the <a> they draw.
    let node = element as ReactElement<Record<string, unknown>>;
    while (typeof node.type === "function") node = (node.type as (props: unknown) => ReactElement<Record<string, unknown>>)(node.props);
    expect(node.type).toBe("a");
    return node.props.onClick as (event: { preventDefault(): void }) => void;
  };

  it.each([
    ["a link", () => MarkdownLink({ href: "https://example.org/a", children: "a" }), "https://example.org/a"],
    ["an image", () => MarkdownImage({ src: "https://example.org/fig.png", alt: "fig" }), "https://example.org/fig.png"],
  ])("%s", (_case, draw, address) => {
    const preventDefault = vi.fn();
    clickOf(draw())({ preventDefault });
    expect(preventDefault).toHaveBeenCalled();
    expect(openUrl).toHaveBeenLastCalledWith(address);
  });
});
