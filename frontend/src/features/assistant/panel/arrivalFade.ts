import { defaultRehypePlugins, parseMarkdownIntoBlocks } from "streamdown/core";
import type { ArrivalLog } from "./arrivalLog";

// The few shapes of the renderer's element tree this step reads and writes.
interface Point {
  offset?: number;
}
interface TextNode {
  type: "text";
  value: string;
  position?: { start: Point; end: Point };
}
interface ElementNode {
  type: "element";
  tagName: string;
  properties: Record<string, unknown>;
  children: TreeNode[];
}
type TreeNode = TextNode | ElementNode | { type: string; children?: TreeNode[] };
interface SourceFile {
  value: unknown;
}

// Text drawn by components of its own (code, diagrams, formulas) is left whole.
const LEFT_WHOLE = new Set(["pre", "svg", "math", "annotation"]);

/**
 * One growing piece's arrival times, tied to the renderer: the renderer cuts
 * the piece into blocks and parses each alone, so the block cutting is done
 * here to know where each block starts in the piece.
 */
export class PieceArrivals {
  #blockStarts = new Map<string, number>();

  constructor(readonly log: ArrivalLog) {}

  /** Whether new text is still arriving; a finished piece shows everything settled. */
  fading = false;

  /** The renderer's block cutting, remembering where each block starts. */
  readonly parseBlocks = (markdown: string): string[] => {
    const blocks = parseMarkdownIntoBlocks(markdown);
    this.#blockStarts = new Map();
    let offset = 0;
    for (const block of blocks) {
      this.#blockStarts.set(block, offset);
      offset += block.length;
    }
    return blocks;
  };

  /** A rehype plugin: text that arrived within the fade goes into spans carrying its arrival time. */
  readonly rehypePlugin = () => (tree: TreeNode, file: SourceFile) => {
    if (!this.fading || typeof file.value !== "string") return;
    const blockStart = this.#blockStarts.get(file.value);
    if (blockStart === undefined) return;
    wrapArrivals(tree, (from, to) =>
      this.log.runs(blockStart + from, blockStart + to).map((run) => ({ ...run, from: run.from - blockStart, to: run.to - blockStart })),
    );
  };
}

/**
 * The renderer's own rehype steps with `step` added. It goes before the
 * hardening step, which rebuilds text without its place in the source.
 */
export function rehypeStepsWith(step: () => unknown) {
  const steps: unknown[] = [];
  for (const [name, own] of Object.entries(defaultRehypePlugins)) {
    if (name === "harden") steps.push(step);
    steps.push(own);
  }
  if (!steps.includes(step)) steps.push(step);
  return steps as typeof defaultRehypePlugins[string][];
}

type RunsOf = (from: number, to: number) => ReturnType<ArrivalLog["runs"]>;

function wrapArrivals(node: TreeNode, runsOf: RunsOf) {
  if (!("children" in node) || !node.children) return;
  if (node.type === "element" && LEFT_WHOLE.has((node as ElementNode).tagName)) return;
  node.children = node.children.flatMap((child) => {
    if (child.type !== "text") {
      wrapArrivals(child, runsOf);
      return [child];
    }
    return splitText(child as TextNode, runsOf);
  });
}

function splitText(text: TextNode, runsOf: RunsOf): TreeNode[] {
  const start = text.position?.start.offset;
  const end = text.position?.end.offset;
  if (start === undefined || end === undefined || text.value.trim() === "") return [text];
  // Escapes and character references make the drawn text shorter than its
  // source: such a node fades whole, with its newest part.
  const runs =
    end - start === text.value.length
      ? runsOf(start, end)
      : [{ from: start, to: end, at: runsOf(start, end).at(-1)?.at }];
  if (runs.length === 1 && runs[0].at === undefined) return [text];
  return runs.map(({ from, to, at }) => {
    const value = runs.length === 1 ? text.value : text.value.slice(from - start, to - start);
    const piece: TextNode = { type: "text", value };
    if (at === undefined) return piece;
    const span: ElementNode = {
      type: "element",
      tagName: "span",
      properties: { dataArrived: String(at) },
      children: [piece],
    };
    return span;
  });
}
