// A parent's controls: pause, mute, a hidden page, and a sound output that
// the system suspended.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { eachEngine, files, settings } from './fixture.mjs';

const machineMs = (page) => page.evaluate(() => window.kitty.machineMs());
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The loudest level the graph carries over ms (or until one above until).
async function loudest(page, ms, until = Infinity) {
  let level = 0;
  for (const end = Date.now() + ms; Date.now() < end && level <= until;) {
    level = Math.max(level, (await page.evaluate(() => window.kitty.soundLevel())) ?? 0);
    await sleep(100);
  }
  return level;
}

async function toMenu(fx, page) {
  await h.waitScreen(page, fx.shots.title, 'the title');
  await page.key('Space');
  await h.waitScreen(page, fx.shots.menu, 'the menu');
}

eachEngine('a parent', (fx) => {
  test('pause holds the thinking scene where it stood, and it goes on as if never paused', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await toMenu(fx, page);
    await page.key('Enter');
    await h.waitScreen(page, fx.shots.thinking, 'Kitty thinking');
    const pause = await h.box(page, '#pause');
    await page.click(pause.x + pause.width / 2, pause.y + pause.height / 2);
    await h.waitFor(page, () => window.kitty.paused(), 'the pause');
    const at = await machineMs(page);
    await sleep(2500); // longer than the rest of the 2 s picture
    assert.ok((await machineMs(page)) - at < 5, 'the machine\'s clock stands still');
    await h.waitScreen(page, fx.shots.thinking, 'Kitty still thinking', 100);
    assert.match(await h.text(page, '#status'), /Paused/);
    const sound = await page.evaluate(() => window.kitty.audioContext()?.state);
    if (sound) assert.equal(sound, 'suspended', 'the sound holds too');
    await page.key('KeyP');
    await h.waitFor(page, () => !window.kitty.paused(), 'the end of the pause');
    // The scene's next pictures, as the headless host made them unpaused.
    await h.waitScreen(page, fx.shots.idea, 'the idea');
    await h.waitScreen(page, fx.shots.bubble, 'the bubble', 20000);
    await page.close();
  });

  test('mute silences the output while the game goes on', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await toMenu(fx, page);
    await h.waitFor(page, () => window.kitty.soundState()?.state === 'running', 'the sound to start');
    assert.ok(await loudest(page, 8000, 0.005) > 0.005, 'music at the menu');
    await page.key('KeyM');
    const at = await machineMs(page);
    await sleep(300); // what the analyser held from before
    assert.equal(await loudest(page, 1500), 0, 'silence once muted');
    assert.ok((await machineMs(page)) - at > 1000, 'the machine goes on');
    const mute = await h.box(page, '#mute');
    await page.click(mute.x + mute.width / 2, mute.y + mute.height / 2);
    assert.ok(await loudest(page, 8000, 0.005) > 0.005, 'music again');
    await page.close();
  });

  test('a hidden page is paused and goes on when shown again', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await toMenu(fx, page);
    // As the browser does when the page goes behind another or the screen turns off.
    const show = (state) => page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
    await show('hidden');
    assert.equal(await page.evaluate(() => window.kitty.paused()), true);
    const at = await machineMs(page);
    await sleep(500);
    assert.ok((await machineMs(page)) - at < 5, 'the machine\'s clock stands still');
    await show('visible');
    assert.equal(await page.evaluate(() => window.kitty.paused()), false);
    await sleep(500);
    assert.ok((await machineMs(page)) - at > 300, 'the machine goes on');
    await page.close();
  });

  test('a sound output the system suspended runs again at the next tap, also after Play again', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await toMenu(fx, page);
    await h.waitFor(page, () => window.kitty.soundState()?.state === 'running', 'the sound to start');
    const suspend = () => page.evaluate(() => window.kitty.audioContext().suspend());
    const tap = async () => page.click(...await h.screenPoint(page, 300, 10)); // a Space the menu ignores
    await suspend();
    await tap();
    await h.waitFor(page, () => window.kitty.soundState().state === 'running', 'the sound after a tap');
    await page.key('KeyQ');
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
    await suspend();
    const again = await h.box(page, '#again');
    await page.click(again.x + again.width / 2, again.y + again.height / 2);
    await h.waitFor(page, () => window.kitty.soundState().state === 'running', 'the sound after Play again');
    await page.close();
  });
});
