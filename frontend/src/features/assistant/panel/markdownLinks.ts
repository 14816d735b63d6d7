/**
 * Which addresses in the model's text may be opened. Only web and mail links
 * go to the default browser; anything else (script, file, data, relative or
 * broken addresses) is shown as plain text.
 */
const LINK_PROTOCOLS = new Set(["http:", "https:", "mailto:"]);
const IMAGE_PROTOCOLS = new Set(["http:", "https:"]);

function protocolOf(address: string): string {
  try {
    return new URL(address).protocol;
  } catch {
    return "";
  }
}

/** The address to open for a link, or null when the link is shown as text. */
export function openableHref(href: string | undefined): string | null {
  return href && LINK_PROTOCOLS.has(protocolOf(href)) ? href : null;
}

/**
 * An image is never loaded (a remote image would carry text out of the app):
 * it becomes its alt text, linking to the image's address when that is a web
 * address. Without alt text the address itself is the link's text.
 */
export function imageAsLink(src: string | undefined, alt: string | undefined): { text: string; href: string | null } {
  const href = src && IMAGE_PROTOCOLS.has(protocolOf(src)) ? src : null;
  return { text: alt || (href ?? ""), href };
}
