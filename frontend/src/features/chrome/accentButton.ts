/** The welcome screen's main actions are drawn in the accent colour. */
export const accentButtonClass = "bg-accent text-accent-foreground hover:bg-accent/90";
