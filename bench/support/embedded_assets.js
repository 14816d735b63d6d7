// The front end's files as the executable holds them: the table that the
// build generates beside the binary names each file with its Brotli size.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

/** Each embedded file's path and compressed size, read from the table generated for `binary`. */
export function embeddedAssets(binary) {
  const table = readFileSync(join(dirname(binary), 'generated', 'assets', 'embedded_assets.cpp'), 'utf8');
  return [...table.matchAll(/\{"(\/[^"]+)", (\d+)u, (\d+)u\}/g)].map(([, path, , size]) => ({
    path,
    compressedBytes: Number(size),
  }));
}

/** The one embedded file whose path matches `pattern`; throws when none or several do. */
export function embeddedAsset(binary, pattern) {
  const found = embeddedAssets(binary).filter((asset) => pattern.test(asset.path));
  if (found.length !== 1) throw new Error(`${found.length} embedded files match ${pattern}`);
  return found[0];
}
