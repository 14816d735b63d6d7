// What the page asks of the desktop shell itself (plugin commands).
export { Channel, getName, getVersion, openFolderDialog, openUrl, restartApp, setWindowTitle } from "../bridge";
