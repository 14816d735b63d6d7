// Memory of the app's processes as the kernel counts it: the proportional set
// size (PSS) of a process, or of a process and everything below it, in MiB.
// PSS shares out a library's pages among the processes that map it, so the
// figures add up across a tree without counting shared pages twice.
import { readFileSync, readdirSync } from 'node:fs';

/** Every live process's children, by parent id. */
function childrenByParent() {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return children;
}

/** The ids of `root` and all processes below it. */
export function processTree(root) {
  const children = childrenByParent();
  const tree = [];
  const stack = [root];
  while (stack.length > 0) {
    const pid = stack.pop();
    tree.push(pid);
    stack.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** A process's PSS in MiB; 0 once it is gone. */
export function pssMiB(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0) / 1024;
  } catch {
    return 0;
  }
}

export function treePssMiB(root) {
  return processTree(root).reduce((sum, pid) => sum + pssMiB(pid), 0);
}

/** The process below `root` whose program's file name is `name` (say, WebKitWebProcess). */
export function descendantNamed(root, name) {
  return processTree(root).find((pid) => {
    try {
      // The command line, not the kernel's command name: that one is cut at 15 characters.
      const program = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
      return program.split('/').at(-1) === name;
    } catch {
      return false;
    }
  });
}
