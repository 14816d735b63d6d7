export { chooseMainFile, currentMainFile, nextMainFileChoice, type MainFileChoice } from "./mainFile";
export { addRecentProject, RECENT_PROJECTS_LIMIT } from "./recentProjects";
export { workspaceShortcut, type KeyPress, type WorkspaceShortcut } from "./shortcuts";
export { windowTitle } from "./windowTitle";
export { resolveProjectFile } from "./errorLocation";
