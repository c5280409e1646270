// Loading: what the page says while its files come and when one fails, a
// tap made before the title is up, and a visit with the network gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { eachEngine, settings } from './fixture.mjs';

// The game's own data here: a page served from its cache has no test files.
eachEngine('loading', (fx) => {
  test('a file that cannot be downloaded says which, and to reload', async () => {
    for (const name of ['kitty.data', 'kitty.wasm', 'kitty.js']) {
      fx.server.missing = new Set([name]);
      try {
        const page = await h.open(fx.browser, fx.server, { settings, wait: false });
        const said = await h.waitFor(page, () => {
          const s = document.getElementById('status');
          return !s.hidden && s.classList.contains('failed') && s.textContent;
        }, `the message for a missing ${name}`);
        assert.match(said, new RegExp(`${name.replace('.', '\\.')}.*Reload to try again`));
        await page.close();
      } finally {
        fx.server.missing = new Set();
      }
    }
  });

  test('a tap during a slow download is kept as the title\'s key', async () => {
    fx.server.bytesPerSecond = 160 * 1024; // the files take about two seconds
    try {
      const page = await h.open(fx.browser, fx.server, { settings, wait: false });
      const said = await h.waitFor(page, () => /Loading… \d+ KB of \d+ KB/.exec(
        document.getElementById('status').textContent)?.[0], 'the progress line');
      assert.equal(await page.evaluate(() => window.kitty.frame()), null, 'still loading');
      await page.click(640, 400);
      await h.waitScreen(page, fx.shots.menu, `the menu, after "${said}" and one tap`, 20000);
      assert.equal((await page.evaluate(() => window.kitty.keys())).put, 1, 'the tap, and only it, as a key');
      await page.close();
    } finally {
      fx.server.bytesPerSecond = 0;
    }
  });

  test('after one visit the page starts and plays with the network gone', async () => {
    const page = await h.open(fx.browser, fx.server, { settings });
    // Ready once its worker has cached every file and controls the page.
    await h.waitFor(page, async () => navigator.serviceWorker && (await navigator.serviceWorker.ready) &&
      navigator.serviceWorker.controller !== null, 'the page kept for a visit without the network', 20000);
    fx.server.offline = true;
    try {
      await page.goto(fx.server.url + '?' + new URLSearchParams(settings));
      await h.waitScreen(page, fx.shots.title, 'the title, offline', 20000);
      await page.key('Space');
      await h.waitScreen(page, fx.shots.menu, 'the menu, offline');
      await page.key('Enter');
      await h.waitScreen(page, fx.shots.bubble, 'the level\'s bubble, offline', 30000);
      await h.pressTaken(page, 'Space', fx.shots.bubble);
      await h.waitScreen(page, fx.shots.maze, 'the maze, offline');
      assert.deepEqual(await page.evaluate(() => window.kitty.errors()), []);
    } finally {
      fx.server.offline = false;
    }
    await page.close();
  });
}, { data: {} });
