// Written by the build's package-data plugin (vite/packageDocsPlugin.ts).
declare module "virtual:prebuilt-package-docs" {
  const prebuilt: unknown;
  export default prebuilt;
}
