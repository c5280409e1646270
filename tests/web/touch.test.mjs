// A child on a tablet: taps and swipes, and a child with a gamepad.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { files, settings, useFixture } from './fixture.mjs';

const fx = useFixture();

describe('without a keyboard', () => {
  test('on a tablet a tap on Enter starts, a tap closes the bubble and a swipe walks', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files, device: h.tablet });
    assert.equal(await page.isVisible('#pad'), true, 'the arrows show on a touch screen');
    const box = await page.locator('#pad button.up').boundingBox();
    assert.ok(box.width >= 48 && box.height >= 48, 'arrow buttons of at least 48 CSS pixels');
    await h.waitScreen(page, fx.shots.title, 'the title');
    const screen = await page.locator('#screen').boundingBox();
    const at = (x, y) => ({ x: screen.x + x * screen.width / 320, y: screen.y + y * screen.height / 200 });
    const tap = async (x, y) => { const p = at(x, y); await page.touchscreen.tap(p.x, p.y); };
    await tap(160, 100);
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    await tap(78, 80); // the menu's Enter button
    await h.waitScreen(page, fx.shots.bubble, 'the bubble', 30000);
    await tap(160, 100);
    await h.waitScreen(page, fx.shots.maze, 'the bubble closed');
    const cdp = await page.context().newCDPSession(page);
    const from = at(100, 150), to = at(200, 150);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
    for (let i = 1; i <= 5; i++)
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
        touchPoints: [{ x: from.x + (to.x - from.x) * i / 5, y: from.y }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await h.waitScreen(page, fx.shots.right1, 'Kitty one step right');
    await page.context().close();
  });

  test('a gamepad: A passes the title and closes the bubble, Start starts, Back leaves', async () => {
    const context = await fx.browser.newContext(h.desktop);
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
    await page.goto(fx.server.url + '?' + new URLSearchParams(settings));
    await h.waitScreen(page, fx.shots.title, 'the title');
    const push = async (index) => {
      await page.evaluate((i) => window.testPad(i, true), index);
      await new Promise((ok) => setTimeout(ok, 100));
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
    await context.close();
  });
});
