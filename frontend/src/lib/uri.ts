// File URIs for editor models and the language server. One file has one URI whichever form of
// its path named it: the path is normalised (separators, "/./", the drive letter) before
// anything is escaped.
import { normalizePath } from "./paths";

/**
 * "%" is escaped first, so the escapes added after it are not escaped again. Nothing else is
 * escaped: the language server and the back end compare URIs by this exact text.
 */
export function toFileUri(path: string): string {
  const escaped = normalizePath(path)
    .replace(/%/g, "%25")
    .replace(/ /g, "%20")
    .replace(/#/g, "%23")
    .replace(/\?/g, "%3F");
  return escaped.startsWith("/") ? `file://${escaped}` : `file:///${escaped}`;
}

/**
 * The path a file URI names. Any percent-encoded form of one URI gives one path, because the
 * editor component writes URIs with more escapes than `toFileUri` does ("c%3A" for "c:").
 */
export function fromFileUri(uri: string, windows: boolean = runsOnWindows()): string {
  if (windows) {
    const rest = uri.startsWith("file:///") ? uri.slice(8) : uri.startsWith("file://") ? uri.slice(7) : uri;
    return percentDecode(rest).replace(/\//g, "\\");
  }
  return percentDecode(uri.startsWith("file://") ? uri.slice(7) : uri);
}

function runsOnWindows(): boolean {
  return typeof navigator !== "undefined" && navigator.userAgent.includes("Windows");
}

// Decodes each run of escapes on its own, so a stray "%" or a broken UTF-8 sequence in a URI
// from elsewhere stays as written instead of losing the whole path to a URIError.
function percentDecode(text: string): string {
  return text.replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
    try {
      return decodeURIComponent(run);
    } catch {
      return run;
    }
  });
}
