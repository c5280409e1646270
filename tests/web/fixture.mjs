// The shared fixture of the browser tests: a small maze, the settings that
// make both hosts choose alike, the headless host's shots of the moments of
// a level, which each test file makes for itself (in a second or so) so that
// the files can run side by side, and a suite for each engine.
import { after, before, describe } from 'node:test';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import * as h from './harness.mjs';
import { engines } from './engines.mjs';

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
  ['thinking', 'Enter +1000'], // "Kitty is thinking", from 0 to 2 s
  ['idea', '+2000'], // "Ahaaaa!  I know!", from 2 to 4 s
  ['bubble', '+11000'],
  ['maze', 'Space +700'],
  ['right1', 'Right +1500'],
  ['right2', 'Right +1500'],
  ['up1', 'Up +1500'],
];

// The file's suites, one per engine, each named by its engine so that a
// failure names it: the headless host's shots are made once for the file,
// the server and the browser once for each engine's suite. body(fx) declares
// the tests; fx holds engine, server, browser and shots by then. data: the
// files put beside the game's own for the shots (the test field, or none).
export function eachEngine(title, body, { data = files } = {}) {
  const shots = {};
  let dir;
  before(async () => {
    dir = await h.runCopy(data);
    const script = moments.map(([name, keys]) => `${keys} shot:${name}.png`).join(' ') + ' Esc +300 q';
    await h.runHeadless(dir, script, settings);
    for (const [name] of moments) shots[name] = await h.readShot(join(dir, name + '.png'));
  });
  after(async () => {
    if (dir) await rm(dir, { recursive: true, force: true });
  });
  for (const engine of engines) {
    describe(`${engine}: ${title}`, () => {
      const fx = { engine, shots, server: null, browser: null };
      before(async () => {
        fx.server = await h.serve();
        fx.browser = await h.launch(engine);
      });
      after(async () => {
        await fx.browser?.close();
        fx.server?.close();
      });
      body(fx);
    });
  }
}
