// The sound through Web Audio, read from a tap on the audio graph.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { files, settings, useFixture } from './fixture.mjs';

const fx = useFixture();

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
      const page = await h.open(fx.browser, fx.server, { settings: { ...settings, ...fm }, files });
      await h.waitScreen(page, fx.shots.title, 'the title');
      await page.keyboard.press('Space');
      await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu');
      await h.waitFor(page, () => window.kitty.soundState()?.state === 'running', 'the sound to start');
      const level = await loudest(page, 3000);
      if (heard) assert.ok(level > 0.005, `music at the menu, level ${level}`);
      else assert.equal(level, 0, 'silence without the FM card');
      await page.context().close();
    }
  });
});
