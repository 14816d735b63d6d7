/** A model the writing assistant can run on; the id is what the service is sent. */
export interface AgentModel {
  id: string;
  name: string;
  provider: string;
}

export const AGENT_MODELS: readonly AgentModel[] = [
  { id: "google/gemini-3-flash", name: "Gemini 3 Flash", provider: "Google" },
  { id: "anthropic/claude-haiku-4.5", name: "Claude Haiku 4.5", provider: "Anthropic" },
  { id: "moonshotai/kimi-k2.5", name: "Kimi K2.5", provider: "Moonshot" },
  { id: "anthropic/claude-sonnet-4.6", name: "Claude Sonnet 4.6", provider: "Anthropic" },
];

/** The writing assistant's model until the user picks one. */
export const DEFAULT_AGENT_MODEL = "google/gemini-3-flash";

export const PROVIDER_COLORS: Readonly<Record<string, string>> = {
  Google: "#4285f4",
  Anthropic: "#e8825a",
  Moonshot: "#a855f7",
};

const OTHER_PROVIDER_COLOR = "#888";

export function providerColor(provider: string): string {
  return Object.hasOwn(PROVIDER_COLORS, provider) ? PROVIDER_COLORS[provider] : OTHER_PROVIDER_COLOR;
}

/**
 * The entry the picker shows. A stored id that is no longer offered still goes
 * to the service as it is; the picker just falls back to the first model.
 */
export function shownModel(modelId: string): AgentModel {
  return AGENT_MODELS.find((entry) => entry.id === modelId) ?? AGENT_MODELS[0];
}

export const AGENT_SUGGESTIONS: readonly string[] = [
  "Suggest citations for my paper",
  "Find papers related to my topic",
  "Add a references section to my paper",
  "Rewrite my abstract with better citations",
];
