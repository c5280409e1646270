// A level walked by keys, each moment compared with the headless host's
// shot, each key pressed until the game takes it.
import { test } from 'node:test';
import * as h from './harness.mjs';
import { eachEngine, files, moments, settings } from './fixture.mjs';

eachEngine('a level', (fx) => {
  test('keys walk Kitty through the level as in the headless host', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await h.waitScreen(page, fx.shots.title, 'the title');
    const keyOf = { menu: 'Space', thinking: 'Enter', maze: 'Space', right1: 'ArrowRight',
      right2: 'ArrowRight', up1: 'ArrowUp' };
    let from = fx.shots.title;
    for (const [name] of moments.slice(1)) {
      if (keyOf[name]) await h.pressTaken(page, keyOf[name], from);
      from = fx.shots[name];
      await h.waitScreen(page, fx.shots[name], 'the moment ' + name, name === 'bubble' ? 30000 : 10000);
    }
    await page.close();
  });
});
