import { describe, expect, it, vi } from "vitest";
import { createCallbackRegistry } from "./callbackRegistry";

describe("callback registry", () => {
  it("gives each callback its own positive id and hands it parsed messages in order", () => {
    const registry = createCallbackRegistry();
    const first: unknown[] = [];
    const second: unknown[] = [];
    const a = registry.register((message) => first.push(message));
    const b = registry.register((message) => second.push(message));

    expect(a).toBeGreaterThan(0);
    expect(b).toBeGreaterThan(0);
    expect(a).not.toBe(b);

    registry.deliver(a, '{"event":"Started","data":{"step":1}}');
    registry.deliver(b, '"other"');
    registry.deliver(a, "[1,2]");
    registry.deliver(a, "null");

    expect(first).toEqual([{ event: "Started", data: { step: 1 } }, [1, 2], null]);
    expect(second).toEqual(["other"]);
  });

  it("starts each page's ids elsewhere and wraps within the positive 32-bit range", () => {
    const ids = new Set([1, 2, 3, 4, 5].map(() => createCallbackRegistry().register(() => {})));
    expect(ids.size).toBeGreaterThan(1);

    const registry = createCallbackRegistry(undefined, 0x7fffffff);
    expect(registry.register(() => {})).toBe(0x7fffffff);
    expect(registry.register(() => {})).toBe(1);
  });

  it("drops messages for an unknown or unregistered id", () => {
    const report = vi.fn();
    const registry = createCallbackRegistry(report);
    const callback = vi.fn();
    const id = registry.register(callback);
    registry.unregister(id);

    expect(() => registry.deliver(id, "1")).not.toThrow();
    expect(() => registry.deliver(424242, "1")).not.toThrow();
    expect(callback).not.toHaveBeenCalled();
    expect(report).not.toHaveBeenCalled();
  });

  it("keeps delivering after a callback throws or a message is not JSON", () => {
    const report = vi.fn();
    const registry = createCallbackRegistry(report);
    const received: unknown[] = [];
    const failing = registry.register(() => {
      throw new Error("handler fault");
    });
    const healthy = registry.register((message) => received.push(message));

    expect(() => registry.deliver(failing, "1")).not.toThrow();
    expect(() => registry.deliver(healthy, "{not json")).not.toThrow();
    registry.deliver(healthy, "2");
    registry.deliver(failing, "3");
    registry.deliver(healthy, "4");

    expect(received).toEqual([2, 4]);
    expect(report).toHaveBeenCalledTimes(3);
    expect(report.mock.calls[0][0]).toEqual(new Error("handler fault"));
    expect(report.mock.calls[1][0]).toBeInstanceOf(SyntaxError);
  });
});
