import { describe, expect, it } from "vitest";
import { createRotatingWorkers } from "./workerRotation";

class FakeWorker {
  destroyed = false;
  constructor(readonly id: number) {}
  destroy() {
    this.destroyed = true;
  }
}

// A step: "t" takes a worker for a new document (numbered from 0 in order of taking), "rN" releases
// document N, "c" asks for the current worker without a document.
type Step = "t" | "c" | `r${number}`;

function run(documentsPerWorker: number, steps: Step[]) {
  const started: FakeWorker[] = [];
  const aheadIds: number[] = [];
  const make = () => {
    const worker = new FakeWorker(started.length);
    started.push(worker);
    return worker;
  };
  const workers = createRotatingWorkers(documentsPerWorker, make, () => {
    const worker = make();
    aheadIds.push(worker.id);
    return worker;
  });
  const leases: { worker: FakeWorker; release(): void }[] = [];
  const given: number[] = [];
  for (const step of steps) {
    if (step === "t") {
      const lease = workers.take();
      leases.push(lease);
      given.push(lease.worker.id);
    } else if (step === "c") {
      given.push(workers.current().id);
    } else {
      leases[Number(step.slice(1))].release();
    }
  }
  return {
    given,
    aheadIds,
    destroyed: started.filter((worker) => worker.destroyed).map((worker) => worker.id),
  };
}

describe("createRotatingWorkers", () => {
  it.each<[string, number, Step[], { given: number[]; aheadIds: number[]; destroyed: number[] }]>([
    ["the warmed-up worker takes the first documents", 3, ["c", "t", "t"], { given: [0, 0, 0], aheadIds: [], destroyed: [] }],
    [
      "a worker that served its documents hands over to one started ahead",
      2,
      ["t", "t", "c", "t"],
      { given: [0, 0, 1, 1], aheadIds: [1], destroyed: [] },
    ],
    [
      "a retired worker ends once its last document is destroyed",
      2,
      ["t", "t", "t", "r0", "r1"],
      { given: [0, 0, 1], aheadIds: [1], destroyed: [0] },
    ],
    [
      "a retired worker with a document still shown goes on",
      2,
      ["t", "t", "t", "r0"],
      { given: [0, 0, 1], aheadIds: [1], destroyed: [] },
    ],
    [
      "the active worker stays when its documents are destroyed",
      3,
      ["t", "r0", "t", "r1"],
      { given: [0, 0], aheadIds: [], destroyed: [] },
    ],
    [
      "a document released twice counts once",
      2,
      ["t", "t", "t", "r0", "r0"],
      { given: [0, 0, 1], aheadIds: [1], destroyed: [] },
    ],
    [
      "one document per worker: each compile's PDF on a fresh worker",
      1,
      ["t", "t", "r0", "t", "r1"],
      { given: [0, 1, 2], aheadIds: [1, 2, 3], destroyed: [0, 1] },
    ],
  ])("%s", (_name, documentsPerWorker, steps, expected) => {
    expect(run(documentsPerWorker, steps)).toEqual(expected);
  });

  it("starts a worker anew when the active one was ended from elsewhere", () => {
    const made: FakeWorker[] = [];
    const workers = createRotatingWorkers(4, () => {
      const worker = new FakeWorker(made.length);
      made.push(worker);
      return worker;
    });
    workers.current().destroy();
    expect(workers.take().worker.id).toBe(1);
  });
});
