export { StatusBar, type StatusBarProps } from "./StatusBar";
export { Toolbar, ENGINES, type ToolbarProps } from "./Toolbar";
export { WelcomeScreen, type WelcomeScreenProps } from "./WelcomeScreen";
export { PROJECT_TEMPLATES, type ProjectTemplateId } from "./projectTemplates";
export { texLiveLabel } from "./texLive";
