export { AUTO_COMPILE_DELAY_MS, createCompileStore, type CompileState, type CompileStore } from "./compileStore";
export { countByType, isClickableError, parseLogLine, type LogEntry } from "./logEntry";
export type { PackageToasts } from "./packageToasts";
export { LogList, type LogListProps } from "./LogList";
export { OutputPanel, type OutputPanelProps, type OutputTab } from "./OutputPanel";
export { OutputTabButton } from "./OutputTabButton";
