// The page in headless chromium: its start on the title from the in-module
// viewer, its end with "Play again", and an exit inside the viewer.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { files, settings, useFixture } from './fixture.mjs';

const fx = useFixture();

describe('the page', () => {
  test('opens on the title from the in-module viewer and waits for a first click', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await h.waitScreen(page, fx.shots.title, 'the title');
    assert.equal(await page.isVisible('#prompt'), true);
    assert.match(await page.textContent('#prompt'), /Tap or press a key to play/);
    assert.deepEqual(await page.evaluate(() => window.kitty.commands()),
      [{ line: 'picview cattitle.pcx', status: 0 }]);

    await page.mouse.click(640, 400); // the first click is the title's key too
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    assert.equal(await page.isVisible('#prompt'), false);
    assert.deepEqual((await page.evaluate(() => window.kitty.commands()))[1],
      { line: 'picview catmenu.pcx', status: 0 });
    assert.deepEqual(page.kittyErrors, undefined);
    await page.context().close();
  });

  test('q ends on the goodbye page and Play again starts the game afresh', async () => {
    const page = await h.open(fx.browser, fx.server, { settings, files });
    await h.waitScreen(page, fx.shots.title, 'the title');
    await page.keyboard.press('Space');
    await h.waitScreen(page, fx.shots.menu, 'the menu');
    await page.keyboard.press('q');
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
    assert.deepEqual(await page.evaluate(() => window.kitty.ended()), { code: 0 });
    assert.equal(await page.isVisible('#again'), true);
    const last = await h.frame(page);
    assert.equal(last.width, 640, 'the text screen the game left');
    await page.click('#again');
    await h.waitScreen(page, fx.shots.title, 'the title again');
    assert.equal(await page.isVisible('#again'), false);
    await page.keyboard.press('Space');
    await h.waitScreen(page, fx.shots.menu, 'the menu again');
    await page.context().close();
  });

  test('an exit in the viewer ends the viewer only', async () => {
    // A menu picture the viewer refuses: it exits with 1 and the game goes on.
    const page = await h.open(fx.browser, fx.server, { settings, files: { ...files, 'catmenu.pcx': 'no picture' } });
    await h.waitScreen(page, fx.shots.title, 'the title');
    await page.keyboard.press('Space');
    await h.waitFor(page, () => window.kitty.commands().length === 2, 'the menu command');
    assert.deepEqual((await page.evaluate(() => window.kitty.commands()))[1],
      { line: 'picview catmenu.pcx', status: 1 });
    assert.equal(await page.evaluate(() => window.kitty.running()), true);
    await page.keyboard.press('q');
    await h.waitFor(page, () => window.kitty.ended() !== null, 'the end');
    assert.deepEqual(await page.evaluate(() => window.kitty.ended()), { code: 0 });
    await page.context().close();
  });
});
