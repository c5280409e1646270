// The folder the build writes: no path of the build machine in any file,
// and a manifest whose icons are there at the sizes it names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { siteDir } from './harness.mjs';

test('no file of the page names a path of the build machine', async () => {
  const root = resolve(dirname(new URL(import.meta.url).pathname), '../..');
  const marks = [root, siteDir, dirname(siteDir)];
  for (const name of await readdir(siteDir)) {
    const text = (await readFile(join(siteDir, name))).toString('latin1');
    for (const mark of marks) assert.ok(!text.includes(mark), `${name} names ${mark}`);
  }
});

test('the manifest names its icons at their own sizes, a maskable one among them', async () => {
  const manifest = JSON.parse(await readFile(join(siteDir, 'manifest.webmanifest'), 'utf8'));
  assert.ok(manifest.name && manifest.short_name && manifest.start_url && manifest.theme_color &&
    manifest.background_color);
  assert.match(manifest.display, /^(standalone|fullscreen)$/);
  const sizes = [];
  for (const icon of manifest.icons) {
    const png = await readFile(join(siteDir, icon.src));
    const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    assert.equal(`${w}x${h}`, icon.sizes, icon.src);
    sizes.push(icon.sizes + (icon.purpose === 'maskable' ? ' maskable' : ''));
  }
  assert.deepEqual(sizes.sort(), ['192x192', '512x512', '512x512 maskable']);
  const index = await readFile(join(siteDir, 'index.html'), 'utf8');
  for (const link of ['rel="manifest"', 'rel="icon"', 'rel="apple-touch-icon"', 'name="theme-color"'])
    assert.ok(index.includes(link), link);
});
