import type { ComponentProps, MouseEvent } from "react";
import { openUrl } from "../../../api/shell";
import { imageAsLink, openableHref } from "./markdownLinks";

type ElementProps<Tag extends "a" | "img"> = ComponentProps<Tag> & { node?: unknown };

function openInBrowser(event: MouseEvent<HTMLAnchorElement>, href: string) {
  // The view never follows a link itself: the page is the app.
  event.preventDefault();
  openUrl(href).catch((error: unknown) => console.error("Failed to open link:", error));
}

function ExternalLink({ href, children }: { href: string; children: React.ReactNode }) {
  return (
    <a href={href} onClick={(event) => openInBrowser(event, href)} rel="noreferrer">
      {children}
    </a>
  );
}

/** A link of the model's text: web and mail addresses open in the browser, others stay text. */
export function MarkdownLink({ href, children }: ElementProps<"a">) {
  const target = openableHref(href);
  if (!target) return <span>{children}</span>;
  return <ExternalLink href={target}>{children}</ExternalLink>;
}

/** An image of the model's text, never loaded: its alt text, linking to its address. */
export function MarkdownImage({ src, alt }: ElementProps<"img">) {
  const { text, href } = imageAsLink(typeof src === "string" ? src : undefined, alt);
  if (!href) return <span>{text}</span>;
  return <ExternalLink href={href}>{text}</ExternalLink>;
}
