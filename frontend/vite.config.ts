import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import { editorLinesInPlacePlugin } from "./vite/editorLinesInPlacePlugin";
import { packageDocsPlugin } from "./vite/packageDocsPlugin";

// The build is embedded in the executable and served from memory: every asset
// must be a file of its own (no data: URLs), and nothing may come from the network.
export default defineConfig({
  plugins: [
    react(),
    tailwindcss(),
    packageDocsPlugin(fileURLToPath(new URL("./data", import.meta.url))),
    editorLinesInPlacePlugin(),
  ],
  // Absolute asset paths: the page is also the answer for unknown paths, where
  // relative ones would point into a folder that does not exist.
  base: "/",
  resolve: {
    // The code highlighter's "shiki" is our two-theme, JavaScript-engine bundle.
    alias: [
      {
        find: /^shiki$/,
        replacement: fileURLToPath(new URL("./src/features/assistant/panel/shikiBundle.ts", import.meta.url)),
      },
    ],
  },
  build: {
    outDir: "dist",
    assetsInlineLimit: 0,
    emptyOutDir: true,
  },
  test: {
    include: ["src/**/*.test.{ts,tsx}", "vite/**/*.test.ts"],
  },
});
