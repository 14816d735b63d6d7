import { describe, expect, it } from "vitest";
import { imageAsLink, openableHref } from "./markdownLinks";

describe("openableHref", () => {
  it.each([
    ["https://arxiv.org/abs/1706.03762", "https://arxiv.org/abs/1706.03762"],
    ["http://example.org/paper.pdf", "http://example.org/paper.pdf"],
    ["HTTPS://EXAMPLE.ORG", "HTTPS://EXAMPLE.ORG"],
    ["mailto:ada@example.org", "mailto:ada@example.org"],
    ["javascript:alert(1)", null],
    ["JavaScript:alert(1)", null],
    ["data:text/html,<script>alert(1)</script>", null],
    ["file:///etc/passwd", null],
    ["lumeno://auth/callback?token=x", null],
    ["blob:lumeno-app://localhost/1", null],
    ["vbscript:msgbox", null],
    ["/relative/path", null],
    ["#section", null],
    ["streamdown:incomplete-link", null],
    ["", null],
    [undefined, null],
  ])("%j", (href, expected) => {
    expect(openableHref(href)).toBe(expected);
  });
});

describe("imageAsLink", () => {
  it.each([
    ["a web image links its alt text", "https://example.org/fig.png", "Figure 1", { text: "Figure 1", href: "https://example.org/fig.png" }],
    ["without alt text the address is the text", "https://example.org/fig.png", "", { text: "https://example.org/fig.png", href: "https://example.org/fig.png" }],
    ["a data image is only its alt text", "data:image/png;base64,AAAA", "chart", { text: "chart", href: null }],
    ["a mail address is no image address", "mailto:ada@example.org", "x", { text: "x", href: null }],
    ["a local file is only its alt text", "file:///home/ada/secret.png", "secret", { text: "secret", href: null }],
    ["a relative address is only its alt text", "fig.png", "fig", { text: "fig", href: null }],
    ["nothing at all", undefined, undefined, { text: "", href: null }],
  ])("%s", (_case, src, alt, expected) => {
    expect(imageAsLink(src, alt)).toEqual(expected);
  });
});
