// The page: its start on the title from the in-module viewer, its end with
// "Play again", and an exit inside the viewer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { eachEngine, files, settings } from './fixture.mjs';

eachEngine('the page', (fx) => {
  test('opens on the title from the in-module viewer and waits for a first click', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await h.waitScreen(page, fx.shots.title, 'the title');
    assert.ok(await h.box(page, '#status'), 'the prompt shows');
    assert.match(await h.text(page, '#status'), /Tap or press a key to play/);
    assert.deepEqual(await page.evaluate(() => window.kitty.commands()),
      [{ line: 'picview cattitle.pcx', status: 0 }]);

    await page.click(640, 400); // the first click is the title's key too
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    assert.equal(await h.box(page, '#status'), null);
    assert.deepEqual((await page.evaluate(() => window.kitty.commands()))[1],
      { line: 'picview catmenu.pcx', status: 0 });
    await page.close();
  });

  test('a key at the title, after a long quiet wait, goes in as it is pressed', async () => {
    // Before the page can play a sound it naps through the title's ticks;
    // a key must still wake the machine at once and go in at its own time,
    // while the page's handler (between these two listeners) runs. Without
    // Web Audio no sound starts at the key, so the handler is quick, and it
    // comes at two moments of the naps.
    for (const wait of [2500, 2640]) {
      const page = await h.open(fx.browser, fx.server,
        { settings, files, script: 'delete window.AudioContext; delete window.webkitAudioContext;' });
      await h.waitScreen(page, fx.shots.title, 'the title');
      await new Promise((ok) => setTimeout(ok, wait));
      await page.evaluate(() => {
        window.atPress = {};
        window.addEventListener('keydown', () => { window.atPress.start = window.kitty.machineMs(); }, true);
        window.addEventListener('keydown', () => {
          const { put, times } = window.kitty.keys();
          Object.assign(window.atPress, { put, at: times[0], end: window.kitty.machineMs() });
        });
      });
      await page.key('Space');
      await h.waitFor(page, () => window.atPress.end !== undefined, 'the key');
      const { put, at, start, end } = await page.evaluate(() => window.atPress);
      assert.equal(put, 1, 'the key went in before the handler returned');
      assert.ok(start <= at && at <= end, `the key went in at ${at} ms, pressed from ${start} to ${end} ms`);
      await h.waitScreen(page, fx.shots.menu, 'the menu');
      await page.close();
    }
  });

  test('q ends on the goodbye page and Play again starts the game afresh', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await h.waitScreen(page, fx.shots.title, 'the title');
    await page.key('Space');
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    await page.key('KeyQ');
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
    assert.deepEqual(await page.evaluate(() => window.kitty.ended()), { code: 0 });
    assert.deepEqual(await page.evaluate(() => window.kitty.errors()), [], 'a normal end throws nothing');
    const again = await h.box(page, '#again');
    assert.ok(again, 'Play again shows');
    const last = await h.frame(page);
    assert.equal(last.width, 640, 'the text screen the game left');
    await page.click(again.x + again.width / 2, again.y + again.height / 2);
    await h.waitScreen(page, fx.shots.title, 'the title again');
    assert.equal(await h.box(page, '#again'), null);
    await page.key('Space');
    await h.waitScreen(page, fx.shots.menu, 'the menu again');
    await page.close();
  });

  test('a held key repeats as the window\'s do: after 500 ms, then every 100 ms, until let go', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await h.waitScreen(page, fx.shots.title, 'the title');
    await page.key('Space');
    await h.waitScreen(page, fx.shots.menu, 'the menu'); // which reads and ignores arrows
    const before = (await page.evaluate(() => window.kitty.keys())).put;
    await page.keyDown('ArrowDown');
    await h.waitFor(page, (n) => window.kitty.keys().put >= n + 4, 'three repeats', 5000, before);
    await page.keyUp('ArrowDown');
    await new Promise((ok) => setTimeout(ok, 400));
    const { put, times } = await page.evaluate(() => window.kitty.keys());
    const mine = times.slice(times.length - (put - before));
    assert.ok(mine.length >= 4 && mine.length <= 6, `${mine.length} keys for a hold of about 0.8 s`);
    const gaps = mine.slice(1).map((t, i) => Math.round((t - mine[i]) * 1000) / 1000);
    assert.deepEqual(gaps, [500, ...Array(gaps.length - 1).fill(100)]);
    await new Promise((ok) => setTimeout(ok, 300));
    assert.equal((await page.evaluate(() => window.kitty.keys())).put, put, 'no repeat once let go');
    await page.close();
  });

  test('an exit in the viewer ends the viewer only', async () => {
    // A menu picture the viewer refuses: it exits with 1 and the game goes on.
    const page = await h.open(fx.browser, fx.server, { settings, files: { ...files, 'catmenu.pcx': 'no picture' } });
    await h.waitScreen(page, fx.shots.title, 'the title');
    await page.key('Space');
    await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu command');
    assert.deepEqual((await page.evaluate(() => window.kitty.commands()))[1],
      { line: 'picview catmenu.pcx', status: 1 });
    assert.equal(await page.evaluate(() => window.kitty.running()), true);
    await page.key('KeyQ');
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
    assert.deepEqual(await page.evaluate(() => window.kitty.ended()), { code: 0 });
    await page.close();
  });
});
