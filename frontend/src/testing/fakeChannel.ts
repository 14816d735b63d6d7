// A stand-in for the bridge's Channel in store tests: every channel made is
// kept in `made`, so a test can deliver messages and see whether it was closed.
export interface FakeChannel {
  onmessage: (message: unknown) => void;
  closed: boolean;
}

/** The module `api/shell` as a store test mocks it: `vi.mock("../../api/shell", () => fakeShell(made))`. */
export function fakeShell(made: FakeChannel[]) {
  return {
    Channel: class implements FakeChannel {
      closed = false;
      constructor(public onmessage: (message: unknown) => void) {
        made.push(this);
      }
      close() {
        this.closed = true;
      }
    },
  };
}
