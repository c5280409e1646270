// The game in headless chromium against the page in build/web: its start,
// its pictures from the in-module viewer, a level walked by keys and by
// touch (each moment compared with the headless host's shot of it), its
// sound, and its end with "Play again".
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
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
const settings = { VPC_EPOCH: '1000000' }; // the same random choices in both hosts
const files = { 'maze.txt': fieldMaze };

// The moments of a level, in the headless host: keys typed after each.
const moments = [
  ['title', '+300'],
  ['menu', 'Space +300'],
  ['bubble', 'Enter +14000'],
  ['maze', 'Space +700'],
  ['right1', 'Right +1500'],
  ['right2', 'Right +1500'],
  ['up1', 'Up +1500'],
];

let server, browser, dir;
const shots = {};

before(async () => {
  server = await h.serve();
  browser = await h.launch();
  dir = await h.runCopy(files);
  const script = moments.map(([name, keys]) => `${keys} shot:${name}.png`).join(' ') + ' Esc +300 q';
  await h.runHeadless(dir, script, settings);
  for (const [name] of moments) shots[name] = await h.readShot(join(dir, name + '.png'));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (dir) await rm(dir, { recursive: true, force: true });
});

describe('the page', () => {
  test('opens on the title from the in-module viewer and waits for a first click', async () => {
    const page = await h.open(browser, server, { settings, files });
    await h.waitScreen(page, shots.title, 'the title');
    assert.equal(await page.isVisible('#prompt'), true);
    assert.match(await page.textContent('#prompt'), /Tap or press a key to play/);
    assert.deepEqual(await page.evaluate(() => window.kitty.commands()),
      [{ line: 'picview cattitle.pcx', status: 0 }]);

    await page.mouse.click(640, 400); // the first click is the title's key too
    await h.waitScreen(page, shots.menu, 'the menu');
    assert.equal(await page.isVisible('#prompt'), false);
    assert.deepEqual((await page.evaluate(() => window.kitty.commands()))[1],
      { line: 'picview catmenu.pcx', status: 0 });
    assert.deepEqual(page.kittyErrors, undefined);
    await page.context().close();
  });

  test('keys walk Kitty through the level as in the headless host', async () => {
    const page = await h.open(browser, server, { settings, files });
    await h.waitScreen(page, shots.title, 'the title');
    const keyOf = { menu: 'Space', bubble: 'Enter', maze: 'Space', right1: 'ArrowRight',
      right2: 'ArrowRight', up1: 'ArrowUp' };
    for (const [name] of moments.slice(1)) {
      await page.keyboard.press(keyOf[name]);
      await h.waitScreen(page, shots[name], 'the moment ' + name, name === 'bubble' ? 30000 : 10000);
    }
    await page.context().close();
  });

  test('on a tablet a tap on Enter starts, a tap closes the bubble and a swipe walks', async () => {
    const page = await h.open(browser, server, { settings, files, device: h.tablet });
    assert.equal(await page.isVisible('#pad'), true, 'the arrows show on a touch screen');
    const box = await page.locator('#pad button.up').boundingBox();
    assert.ok(box.width >= 48 && box.height >= 48, 'arrow buttons of at least 48 CSS pixels');
    await h.waitScreen(page, shots.title, 'the title');
    const screen = await page.locator('#screen').boundingBox();
    const at = (x, y) => ({ x: screen.x + x * screen.width / 320, y: screen.y + y * screen.height / 200 });
    const tap = async (x, y) => { const p = at(x, y); await page.touchscreen.tap(p.x, p.y); };
    await tap(160, 100);
    await h.waitScreen(page, shots.menu, 'the menu');
    await tap(78, 80); // the menu's Enter button
    await h.waitScreen(page, shots.bubble, 'the bubble', 30000);
    await tap(160, 100);
    await h.waitScreen(page, shots.maze, 'the bubble closed');
    const cdp = await page.context().newCDPSession(page);
    const from = at(100, 150), to = at(200, 150);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
    for (let i = 1; i <= 5; i++)
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
        touchPoints: [{ x: from.x + (to.x - from.x) * i / 5, y: from.y }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await h.waitScreen(page, shots.right1, 'Kitty one step right');
    await page.context().close();
  });

  test('a gamepad: A passes the title and closes the bubble, Start starts, Back leaves', async () => {
    const context = await browser.newContext(h.desktop);
    const page = await context.newPage();
    // A standard-mapping pad whose buttons the test holds down and lets go.
    await page.addInitScript((f) => {
      window.kittyExtraFiles = f;
      const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      navigator.getGamepads = () => [pad];
      window.testPad = (index, down) => { pad.buttons[index] = { pressed: down, value: down ? 1 : 0 }; };
      window.addEventListener('load', () => window.dispatchEvent(new Event('gamepadconnected')));
    }, files);
    await page.goto(server.url + '?' + new URLSearchParams(settings));
    await h.waitScreen(page, shots.title, 'the title');
    const push = async (index) => {
      await page.evaluate((i) => window.testPad(i, true), index);
      await new Promise((ok) => setTimeout(ok, 100));
      await page.evaluate((i) => window.testPad(i, false), index);
    };
    await push(0); // A
    await h.waitScreen(page, shots.menu, 'the menu');
    await push(9); // Start
    await h.waitScreen(page, shots.bubble, 'the bubble', 30000);
    await push(0);
    await h.waitScreen(page, shots.maze, 'the bubble closed');
    await push(8); // Back: Esc leaves the level, which ends the game
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end', 30000);
    await context.close();
  });

  test('q ends on the goodbye page and Play again starts the game afresh', async () => {
    const page = await h.open(browser, server, { settings, files });
    await h.waitScreen(page, shots.title, 'the title');
    await page.keyboard.press('Space');
    await h.waitScreen(page, shots.menu, 'the menu');
    await page.keyboard.press('q');
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
    assert.deepEqual(await page.evaluate(() => window.kitty.ended()), { code: 0 });
    assert.equal(await page.isVisible('#again'), true);
    const last = await h.frame(page);
    assert.equal(last.width, 640, 'the text screen the game left');
    await page.click('#again');
    await h.waitScreen(page, shots.title, 'the title again');
    assert.equal(await page.isVisible('#again'), false);
    await page.keyboard.press('Space');
    await h.waitScreen(page, shots.menu, 'the menu again');
    await page.context().close();
  });

  test('an exit in the viewer ends the viewer only', async () => {
    // A menu picture the viewer refuses: it exits with 1 and the game goes on.
    const page = await h.open(browser, server, { settings, files: { ...files, 'catmenu.pcx': 'no picture' } });
    await h.waitScreen(page, shots.title, 'the title');
    await page.keyboard.press('Space');
    await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu command');
    assert.deepEqual((await page.evaluate(() => window.kitty.commands()))[1],
      { line: 'picview catmenu.pcx', status: 1 });
    assert.equal(await page.evaluate(() => window.kitty.running()), true);
    await page.keyboard.press('q');
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
    assert.deepEqual(await page.evaluate(() => window.kitty.ended()), { code: 0 });
    await page.context().close();
  });
});

describe('the sound', () => {
  // The loudest stretch the graph carried over a while, read from a tap on it.
  async function loudest(page, ms) {
    let level = 0;
    for (const end = Date.now() + ms; Date.now() < end;) {
      level = Math.max(level, (await page.evaluate(() => window.kitty.soundLevel())) ?? 0);
      await new Promise((ok) => setTimeout(ok, 100));
    }
    return level;
  }

  test('the menu music sounds through Web Audio, and nothing without the FM card', async () => {
    for (const [fm, heard] of [[{}, true], [{ VPC_FM: 'none' }, false]]) {
      const page = await h.open(browser, server, { settings: { ...settings, ...fm }, files });
      await h.waitScreen(page, shots.title, 'the title');
      await page.keyboard.press('Space');
      await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
      const level = await loudest(page, 2000);
      if (heard) assert.ok(level > 0.005, `music at the menu, level ${level}`);
      else assert.equal(level, 0, 'silence without the FM card');
      await page.context().close();
    }
  });
});
