// The shared fixture of the browser tests: a small maze, the settings that
// make both hosts choose alike, and the headless host's shots of the moments
// of a level, which each test file makes for itself (in a second or so) so
// that the files can run side by side.
import { after, before } from 'node:test';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import * as h from './harness.mjs';

// A small open field: Kitty at the bottom left, the four item places at the
// corners and in the middle; one maze for every level.
const fieldMaze =
  '/ The test field\n' +
  Array(7).fill(['1 0 0 0 0 0', '0 0 0 0 0 0', '0 0 0 0 0 0', '0 0 0 0 0 0', '0 0 4 0 0 0',
    '0 0 0 0 0 0', '0 0 0 0 0 0', '0 0 0 0 0 0', '0 0 0 0 0 0', '2 0 0 0 0 3'].join('\n')).join('\n\n') +
  '\n';
export const settings = { VPC_EPOCH: '1000000' }; // the same random choices in both hosts
export const files = { 'maze.txt': fieldMaze };

// The moments of a level, in the headless host: keys typed before each.
export const moments = [
  ['title', '+300'],
  ['menu', 'Space +300'],
  ['bubble', 'Enter +14000'],
  ['maze', 'Space +700'],
  ['right1', 'Right +1500'],
  ['right2', 'Right +1500'],
  ['up1', 'Up +1500'],
];

// Starts the server and the browser and makes the shots before the file's
// tests; the returned object is filled in by then.
export function useFixture() {
  const fx = { server: null, browser: null, shots: {} };
  let dir;
  before(async () => {
    fx.server = await h.serve();
    fx.browser = await h.launch();
    dir = await h.runCopy(files);
    const script = moments.map(([name, keys]) => `${keys} shot:${name}.png`).join(' ') + ' Esc +300 q';
    await h.runHeadless(dir, script, settings);
    for (const [name] of moments) fx.shots[name] = await h.readShot(join(dir, name + '.png'));
  });
  after(async () => {
    await fx.browser?.close();
    fx.server?.close();
    if (dir) await rm(dir, { recursive: true, force: true });
  });
  return fx;
}
