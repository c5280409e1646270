// Gamepads: d-pad or stick to the arrows, A Space, Start Enter, Back Esc.
import { DOWN, ENTER, ESC, LEFT, RIGHT, SPACE, UP } from './keys.js';

const PAD_BUTTONS = [[12, UP], [13, DOWN], [14, LEFT], [15, RIGHT], [0, SPACE], [9, ENTER], [8, ESC]];
const STICK = 0.5;

// page: { keys, finished(), playAgain(), firstGesture() }
export function listenGamepads(page) {
  const { keys } = page;
  let polling = false;
  let down = new Set();

  function poll() {
    const now = new Set();
    for (const gp of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!gp) continue;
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
    const any = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).some((g) => g);
    polling = any;
    if (any) requestAnimationFrame(poll); // polled only while one is there
  }
  window.addEventListener('gamepadconnected', () => {
    if (!polling) {
      polling = true;
      requestAnimationFrame(poll);
    }
  });
}
