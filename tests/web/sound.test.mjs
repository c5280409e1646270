// The sound through Web Audio, read from a tap on the audio graph.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { eachEngine, files, settings } from './fixture.mjs';

const floor = 0.005;

// The loudest stretch the graph carried over a while (or until one above
// floor, when given), read from a tap on it.
async function loudest(page, ms, until = Infinity) {
  let level = 0;
  for (const end = Date.now() + ms; Date.now() < end && level <= until;) {
    level = Math.max(level, (await page.evaluate(() => window.kitty.soundLevel())) ?? 0);
    await new Promise((ok) => setTimeout(ok, 100));
  }
  return level;
}

eachEngine('the sound', (fx) => {
  test('the menu music sounds through Web Audio, and nothing without the FM card', async () => {
    for (const [fm, heard] of [[{}, true], [{ VPC_FM: 'none' }, false]]) {
      const page = await h.open(fx.browser, fx.server, { settings: { ...settings, ...fm }, files });
      await h.waitScreen(page, fx.shots.title, 'the title');
      await page.key('Space');
      await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
      await h.waitFor(page, () => window.kitty.soundState()?.state === 'running', 'the sound to start');
      // A loaded machine can starve the audio thread for a while (WebKit's
      // most of all): the music has a few seconds to be heard.
      const level = heard ? await loudest(page, 8000, floor) : await loudest(page, 3000);
      const state = await page.evaluate(() => window.kitty.soundState());
      if (heard) assert.ok(level > floor, `music at the menu, level ${level}, ${state.late} samples late`);
      else assert.equal(level, 0, 'silence without the FM card');
      await page.close();
    }
  });
});
