/** The writing assistant's model until the user picks one. */
export { DEFAULT_AGENT_MODEL } from "../features/assistant";
