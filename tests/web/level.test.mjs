// A level walked by keys, each moment compared with the headless host's shot.
import { describe, test } from 'node:test';
import * as h from './harness.mjs';
import { files, moments, settings, useFixture } from './fixture.mjs';

const fx = useFixture();

describe('a level', () => {
  test('keys walk Kitty through the level as in the headless host', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await h.waitScreen(page, fx.shots.title, 'the title');
    const keyOf = { menu: 'Space', bubble: 'Enter', maze: 'Space', right1: 'ArrowRight',
      right2: 'ArrowRight', up1: 'ArrowUp' };
    for (const [name] of moments.slice(1)) {
      await page.keyboard.press(keyOf[name]);
      await h.waitScreen(page, fx.shots[name], 'the moment ' + name, name === 'bubble' ? 30000 : 10000);
    }
    await page.context().close();
  });
});
