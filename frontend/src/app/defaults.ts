/** The writing assistant's model until the user picks one. */
export const DEFAULT_AGENT_MODEL = "google/gemini-3-flash";
