// Installing a basic TeX Live when there is none: the run and its dialog.
export { COMPLETION_POLL_MS, createTexLiveInstallStore, type InstallHooks, type TexLiveInstallState, type TexLiveInstallStore } from "./installStore";
export { TexLiveInstallDialog, type TexLiveInstallDialogProps } from "./TexLiveInstallDialog";
