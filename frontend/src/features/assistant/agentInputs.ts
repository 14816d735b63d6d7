/** What the workspace tells the assistant's store on every update; read when used. */
export interface AgentChatInputs {
  projectRoot: string | null;
  bibFiles: string[];
  /** Relative to the project root, such as "main.tex". */
  mainFile: string | null;
  engine: string;
  texlivePath: string | null;
  model: string;
}

export interface ToolResult {
  tool: string;
  toolCallId: string;
  output?: string;
  state?: "output-available" | "output-error";
  errorText?: string;
}
