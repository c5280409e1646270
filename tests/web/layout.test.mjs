// The controls beside the picture, never on it: during a level, at the sizes
// of a desktop, a laptop, a tablet and a phone each way up, no button's box
// meets the picture's and every button is at least 48 CSS pixels.
// KITTY_SHOTS=DIR keeps a screenshot of each size there, to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import * as h from './harness.mjs';
import { eachEngine, files, settings } from './fixture.mjs';

const withoutTouch = [[1280, 800], [1366, 768]];
const withTouch = [[1024, 768], [768, 1024], [844, 390], [390, 844]];

// In the page: the picture's box and those of the buttons shown.
function boxes() {
  const rect = (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  };
  const shown = [...document.querySelectorAll('button')].filter((b) => b.getClientRects().length);
  return { picture: rect(document.getElementById('screen')),
    buttons: shown.map((b) => ({ name: b.getAttribute('aria-label'), ...rect(b) })),
    window: [window.innerWidth, window.innerHeight] };
}

const meet = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

eachEngine('the layout', (fx) => {
  test('at six sizes no control meets the picture during a level, and every button is 48 px or more', async (t) => {
    const [w0, h0] = withoutTouch[0];
    const page = await h.open(fx.browser, fx.server, { settings, files, device: { width: w0, height: h0 } });
    await h.waitScreen(page, fx.shots.title, 'the title');
    await page.key('Space');
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    await page.key('Enter');
    await h.waitScreen(page, fx.shots.bubble, 'the bubble', 30000);
    await page.key('Space');
    await h.waitScreen(page, fx.shots.maze, 'the maze');
    const check = async ([width, height], arrows) => {
      // WebKit's MiniBrowser keeps its window wide enough for its toolbar
      // (447 px): a phone held upright cannot be checked there.
      if (fx.engine === 'webkit' && width < 447) {
        t.diagnostic(`webkit cannot be ${width}x${height}: its window is never narrower than 447 px`);
        return;
      }
      await page.resize(width, height);
      const got = await h.waitFor(page, ([w, hh]) => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return innerWidth === w && innerHeight === hh && r.width > 0 && r.right <= w + 0.5 && r.bottom <= hh + 0.5;
      }, `the page at ${width}x${height}`, 5000, [width, height]).then(() => page.evaluate(boxes));
      const where = `${fx.engine} at ${width}x${height}`;
      if (process.env.KITTY_SHOTS) await page.screenshot(join(process.env.KITTY_SHOTS, `${fx.engine}-${width}x${height}.png`));
      assert.equal(got.buttons.filter((b) => /^(Up|Down|Left|Right)$/.test(b.name)).length, arrows ? 4 : 0,
        `${where}: the arrows ${arrows ? 'show' : 'do not show'}`);
      for (const b of got.buttons) {
        assert.ok(!meet(b, got.picture), `${where}: ${b.name} meets the picture`);
        assert.ok(b.width >= 48 && b.height >= 48, `${where}: ${b.name} is ${b.width}x${b.height}`);
        assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= width && b.y + b.height <= height,
          `${where}: ${b.name} is inside the window`);
      }
      return got.picture;
    };
    for (const size of withoutTouch) await check(size, false);
    // A touch brings the arrows (here a tap in the maze, a Space the maze
    // ignores). WebKitWebDriver's touch is the mouse's, which brings none:
    // there the arrows are shown as a touch would.
    const [x, y] = await h.screenPoint(page, 160, 30);
    if (fx.engine === 'webkit') await page.evaluate(() => { document.getElementById('pad').hidden = false; });
    else await page.touch([[[x, y]]]);
    for (const size of withTouch) await check(size, true);
    await h.waitScreen(page, fx.shots.maze, 'the maze, untouched by the layout');
    await page.close();
  });
});
