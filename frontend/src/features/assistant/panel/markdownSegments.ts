// A long answer is drawn as several markdown documents, so that while it
// streams only its last part is parsed and drawn again: the renderer reads
// its whole input on every change, which grows with the answer.

export const SEGMENT_TARGET_CHARS = 2000;

const FENCE = /^ {0,3}(`{3,}|~{3,})/;

/**
 * `text` cut into pieces of about `target` characters, only at a blank line
 * outside fenced code and before a line that starts at the margin (so no
 * paragraph, code block or indented continuation is split). The cuts depend
 * only on the text before them: as the text grows, earlier pieces stay the same.
 */
export function markdownSegments(text: string, target = SEGMENT_TARGET_CHARS): string[] {
  const segments: string[] = [];
  let segmentStart = 0;
  let fence: string | null = null;
  let lineStart = 0;
  let previousBlank = false;
  while (lineStart < text.length) {
    const newline = text.indexOf("\n", lineStart);
    const lineEnd = newline < 0 ? text.length : newline;
    const line = text.slice(lineStart, lineEnd);
    if (fence === null && previousBlank && lineStart - segmentStart >= target && /^\S/.test(line)) {
      segments.push(text.slice(segmentStart, lineStart));
      segmentStart = lineStart;
    }
    const marker = FENCE.exec(line)?.[1];
    if (marker && (fence === null || (marker[0] === fence[0] && marker.length >= fence.length))) {
      fence = fence === null ? marker : null;
    }
    previousBlank = line.trim() === "";
    if (newline < 0) break;
    lineStart = newline + 1;
  }
  segments.push(text.slice(segmentStart));
  return segments;
}
