// Gamepads: d-pad or stick to the arrows, A Space, Start Enter, Back Esc.
//
// A browser polls the gamepads (chromium about 250 times a second, on a
// thread of its own) for as long as a page listens for one, and stops when
// it stops listening. So until a pad is seen the page listens only in short
// windows, LISTEN_MS of every PERIOD_MS: a pad's press in one of them
// connects it. From then on the pad is listened to and read once a frame
// until the last one goes.
import { DOWN, ENTER, ESC, LEFT, RIGHT, SPACE, UP } from './keys.js';

const PAD_BUTTONS = [[12, UP], [13, DOWN], [14, LEFT], [15, RIGHT], [0, SPACE], [9, ENTER], [8, ESC]];
const STICK = 0.5;
export const LISTEN_MS = 200;
export const PERIOD_MS = 800;

function pads() {
  return Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter((g) => g);
}

// page: { keys, finished(), playAgain(), firstGesture() }
export function listenGamepads(page) {
  const { keys } = page;
  let reading = false; // a pad is there: read once a frame
  let down = new Set();
  let windowTimer = 0;

  function read() {
    const now = new Set();
    const there = pads();
    for (const gp of there) {
      for (const [index, scan] of PAD_BUTTONS)
        if (gp.buttons[index] && gp.buttons[index].pressed) now.add(scan);
      const [x = 0, y = 0] = gp.axes;
      if (x < -STICK) now.add(LEFT);
      if (x > STICK) now.add(RIGHT);
      if (y < -STICK) now.add(UP);
      if (y > STICK) now.add(DOWN);
    }
    for (const scan of now)
      if (!down.has(scan)) {
        page.firstGesture();
        if (page.finished() && (scan === ENTER || scan === SPACE)) page.playAgain();
        else keys.press('gamepad:' + scan, scan);
      }
    for (const scan of down) if (!now.has(scan)) keys.release('gamepad:' + scan);
    down = now;
    if (there.length) requestAnimationFrame(read);
    else lost();
  }

  function connected() {
    if (reading) return;
    reading = true;
    clearTimeout(windowTimer);
    window.addEventListener('gamepadconnected', connected); // kept while a pad is there
    requestAnimationFrame(read);
  }

  function lost() {
    reading = false;
    window.removeEventListener('gamepadconnected', connected);
    listenWindow();
  }

  // Listens for LISTEN_MS, then not until the next window.
  function listenWindow() {
    window.addEventListener('gamepadconnected', connected);
    windowTimer = setTimeout(() => {
      if (reading) return;
      window.removeEventListener('gamepadconnected', connected);
      windowTimer = setTimeout(listenWindow, PERIOD_MS - LISTEN_MS);
    }, LISTEN_MS);
  }

  listenWindow();
}
