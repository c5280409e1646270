// A whole game in the browser (about four minutes, so not among the tests run
// by `make test`): the headless game, as an oracle, finds for each of the nine
// levels of the open-field fixture which item place wins it (walking to the
// places in turn: a wrong item says no, the right one ends the level); the
// page then plays that timeline in real time, and its finale and the menu
// after it must equal the headless host's shots. Prints how often the music
// was heard and how many samples came late. KITTY_OFFLINE=1 plays it with the
// network gone, after one visit (chromium or firefox).
// Usage: node tests/web/whole_game.mjs
import { join } from 'node:path';
import { rm } from 'node:fs/promises';
import * as h from './harness.mjs';
import { files, settings } from './fixture.mjs';

// From Kitty's start (bottom left) to each place in turn: top left, top
// right, bottom right, the middle.
const visits = [
  ['Up', 5],
  ['Right', 9],
  ['Down', 5],
  ['Left', 5, 'Up', 3],
];
const offline = process.env.KITTY_OFFLINE === '1';
const move_ms = 1000; // a step is animated over most of a second
const limits = { ...settings, VPC_LIMIT_MS: '900000' };

function moves(visit) {
  const keys = [];
  for (let i = 0; i < visit.length; i += 2) for (let n = 0; n < visit[i + 1]; n++) keys.push(visit[i]);
  return keys;
}

// The steps ([key or null, then wait ms]) of a level won at place `right`;
// with probe, shots just before the winning step and just after its Space.
function level(right, probe) {
  const steps = [['Space', 700]]; // closes the wish
  for (let c = 0; c <= right; c++) {
    const keys = moves(visits[c]);
    keys.forEach((key, i) => {
      if (probe && c === right && i === keys.length - 1) steps.push(['shot:before.png', 0]);
      steps.push([key, move_ms]);
    });
    steps.push(['Space', c === right ? 300 : 500]); // closes the no, or the thanks
    if (probe && c === right) steps.push(['shot:after.png', 0]);
  }
  return steps;
}

// The won level's pictures; after a stage's third level its reward scene
// and the next stage's opening scene.
function after(levelIndex) {
  const steps = [[null, 2500]];
  if (levelIndex % 3 === 2) steps.push([null, 3000], ['Space', levelIndex < 8 ? 15000 : 3000]);
  return steps;
}

const script = (steps) => steps.map(([key, wait]) => (key ? key + ' ' : '') + '+' + wait).join(' ');

async function changedPixels(dir) {
  const a = await h.readShot(join(dir, 'before.png'));
  const b = await h.readShot(join(dir, 'after.png'));
  return a.pixels.filter((p, i) => p !== b.pixels[i]).length;
}

const dir = await h.runCopy(files);
let steps = [[null, 300], ['Space', 300], ['Enter', 14000]];
const places = [];
for (let n = 0; n < 9; n++) {
  // A wrong item leaves the maze as it was but for Kitty; the won level's
  // growing picture changes far more of the screen.
  let right = -1;
  for (let c = 0; c < visits.length && right < 0; c++) {
    await h.runHeadless(dir, script([...steps, ...level(c, true)]), limits);
    if ((await changedPixels(dir)) > 4000) right = c;
  }
  if (right < 0) throw new Error(`no place wins level ${n}`);
  places.push(right);
  steps = [...steps, ...level(right, false), ...after(n)];
}
steps.push(['shot:finale.png', 0], ['Space', 1000], ['shot:menu.png', 0], ['q', 2000]);
if ((await h.runHeadless(dir, script(steps), limits)) !== 0) throw new Error('the headless game failed');
console.log('winning places by level:', places.join(' '));

const keyNames = { Space: 'Space', Enter: 'Enter', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', q: 'KeyQ' };
const server = await h.serve();
const browser = await h.launch(process.env.KITTY_ENGINES || 'chromium');
try {
  const page = await h.open(browser, server, { settings, files });
  if (offline) {
    // One visit, then the network gone: the page comes from its cache, and
    // the test field from a script the browser runs before the page's own.
    await h.waitFor(page, async () => navigator.serviceWorker && (await navigator.serviceWorker.ready) &&
      navigator.serviceWorker.controller !== null, 'the page kept for a visit without the network', 20000);
    server.offline = true;
    await page.initScript(`window.kittyExtraFiles = ${JSON.stringify(files)};`);
    await page.goto(server.url + '?' + new URLSearchParams(settings));
    await h.waitFor(page, () => window.kitty && window.kitty.frame() !== null, 'the first frame, offline', 20000);
    console.log('offline: the page came from its cache');
  }
  const start = Date.now();
  let looks = 0, heard = 0;
  for (const [key, wait] of steps) {
    if (key?.startsWith('shot:')) {
      await h.waitScreen(page, await h.readShot(join(dir, key.slice(5))), key, 20000);
      console.log(`${key.slice(5)} matched at ${((Date.now() - start) / 1000).toFixed(1)} s`);
      continue;
    }
    if (key) await page.key(keyNames[key]);
    for (const end = Date.now() + wait; Date.now() < end;) {
      const level = (await page.evaluate(() => window.kitty.soundLevel())) ?? 0;
      looks++;
      if (level > 0.005) heard++;
      await new Promise((ok) => setTimeout(ok, Math.min(250, Math.max(0, end - Date.now()))));
    }
  }
  await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
  const state = await page.evaluate(() => window.kitty.soundState());
  console.log(`ended with ${JSON.stringify(await page.evaluate(() => window.kitty.ended()))};`,
    `music heard at ${heard} of ${looks} looks; samples that came late: ${state.late};`,
    `errors: ${JSON.stringify(await page.evaluate(() => window.kitty.errors()))}`);
} finally {
  await browser.close();
  server.close();
  await rm(dir, { recursive: true, force: true });
}
