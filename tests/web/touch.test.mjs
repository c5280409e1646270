// A child on a tablet: taps and swipes, and a child with a gamepad.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { eachEngine, files, settings } from './fixture.mjs';

eachEngine('without a keyboard', (fx) => {
  // Chromium is a touch screen; Firefox over BiDi gets touches but is not one
  // (so the arrows come with the first touch); WebKitWebDriver sends touch
  // as the mouse (so the arrows never come: a tap and a swipe are the mouse's).
  test('on a tablet a tap on Enter starts, a tap closes the bubble and a swipe walks', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files, device: h.tablet });
    await h.waitScreen(page, fx.shots.title, 'the title');
    const tap = async (x, y) => page.touch([[await h.screenPoint(page, x, y)]]);
    await tap(160, 100);
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    if (fx.engine !== 'webkit') {
      const box = await h.box(page, '#pad button.up');
      assert.ok(box, 'the arrows show on a touch screen');
      assert.ok(box.width >= 48 && box.height >= 48, 'arrow buttons of at least 48 CSS pixels');
    }
    await tap(78, 80); // the menu's Enter button
    await h.waitScreen(page, fx.shots.bubble, 'the bubble', 30000);
    await tap(160, 100);
    await h.waitScreen(page, fx.shots.maze, 'the bubble closed');
    const [x0, y] = await h.screenPoint(page, 100, 150), [x1] = await h.screenPoint(page, 200, 150);
    await page.touch([Array.from({ length: 6 }, (_, i) => [x0 + (x1 - x0) * i / 5, y])]);
    await h.waitScreen(page, fx.shots.right1, 'Kitty one step right');
    await page.close();
  });

  test('a gamepad: A passes the title and closes the bubble, Start starts, Back leaves', async () => {
    // A standard-mapping pad whose buttons the test holds down and lets go.
    const script = `
      const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      navigator.getGamepads = () => [pad];
      window.testPad = (index, down) => { pad.buttons[index] = { pressed: down, value: down ? 1 : 0 }; };
      // The page listens for pads in windows: a pad announces itself at
      // each poll of the browser's until the page takes it.
      setInterval(() => window.dispatchEvent(new Event('gamepadconnected')), 100);`;
    const page = await h.open(fx.browser, fx.server, { settings, files, script });
    await h.waitScreen(page, fx.shots.title, 'the title');
    // Held until the key is in the machine: the page polls the pad once a
    // frame, and a loaded browser draws few frames.
    const push = async (index) => {
      const before = (await page.evaluate(() => window.kitty.keys())).put;
      await page.evaluate((i) => window.testPad(i, true), index);
      await h.waitFor(page, (n) => window.kitty.keys().put > n, `button ${index} to give its key`, 5000, before);
      await page.evaluate((i) => window.testPad(i, false), index);
    };
    await push(0); // A
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    await push(9); // Start
    await h.waitScreen(page, fx.shots.bubble, 'the bubble', 30000);
    await push(0);
    await h.waitScreen(page, fx.shots.maze, 'the bubble closed');
    await push(8); // Back: Esc leaves the level, which ends the game
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end', 30000);
    await page.close();
  });
});
