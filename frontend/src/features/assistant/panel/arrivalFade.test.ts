import { describe, expect, it } from "vitest";
import { PieceArrivals } from "./arrivalFade";
import { ArrivalLog } from "./arrivalLog";

// A text node of the renderer's tree with its place in the block's source.
const text = (value: string, start: number, end = start + value.length) => ({
  type: "text",
  value,
  position: { start: { offset: start }, end: { offset: end } },
});
const element = (tagName: string, children: unknown[]) => ({ type: "element", tagName, properties: {}, children });

/** What the fade step makes of `tree`: runs as [text, arrival], text left alone as plain strings. */
function faded(tree: ReturnType<typeof element>, source: string, drawings: [number, number][], fading = true) {
  const arrivals = new PieceArrivals(new ArrivalLog());
  for (const [length, now] of drawings) arrivals.log.record(length, now);
  arrivals.fading = fading;
  arrivals.parseBlocks(source);
  const block = source.slice(source.lastIndexOf("\n\n") + 2);
  arrivals.rehypePlugin()(tree as never, { value: block });
  const flat = (node: { type: string; value?: string; properties?: Record<string, unknown>; children?: unknown[] }): unknown[] => {
    if (node.type === "text") return [node.value];
    if (node.properties?.dataArrived) return [[(node.children?.[0] as { value: string }).value, Number(node.properties.dataArrived)]];
    return (node.children ?? []).flatMap((child) => flat(child as typeof node));
  };
  return flat(tree);
}

describe("the fade of newly arrived text", () => {
  // The piece is "First.\n\n" and then the growing block; offsets below are the block's own.
  const source = "First.\n\nHello brave new world";
  const blockAt = 8;

  it.each<[string, ReturnType<typeof element>, [number, number][], unknown[]]>([
    [
      "each drawing's text is one run, cut inside a text node",
      element("p", [text("Hello brave new world", 0)]),
      [
        [blockAt + 6, 1000],
        [blockAt + 12, 1030],
        [source.length, 1060],
      ],
      [
        ["Hello ", 1000],
        ["brave ", 1030],
        ["new world", 1060],
      ],
    ],
    [
      "settled text stays a plain text node",
      element("p", [text("Hello brave new world", 0)]),
      [
        [blockAt + 12, 1000],
        [source.length, 2000],
      ],
      ["Hello brave ", ["new world", 2000]],
    ],
    [
      "runs go through inline elements",
      element("p", [text("Hello ", 0), element("strong", [text("brave", 8, 13)]), text(" new world", 15, 25)]),
      [
        [blockAt + 6, 1000],
        [source.length + 4, 1030],
      ],
      [["Hello ", 1000], ["brave", 1030], [" new world", 1030]],
    ],
    [
      "a node drawn shorter than its source (a character reference) fades whole with its newest part",
      element("p", [text("a & b", 0, 9)]),
      [
        [blockAt + 3, 1000],
        [source.length, 1030],
      ],
      [["a & b", 1030]],
    ],
    [
      "code blocks are left whole",
      element("div", [element("pre", [element("code", [text("x = 1", 0)])])]),
      [[source.length, 1000]],
      ["x = 1"],
    ],
    ["text without a place in the source is left alone", element("p", [{ type: "text", value: "Hello" }]), [[source.length, 1000]], ["Hello"]],
  ])("%s", (_case, tree, drawings, expected) => {
    expect(faded(tree, source, drawings)).toEqual(expected);
  });

  it("draws nothing faded once the piece no longer grows", () => {
    const tree = element("p", [text("Hello brave new world", 0)]);
    expect(faded(tree, source, [[source.length, 1000]], false)).toEqual(["Hello brave new world"]);
  });
});
