// Pointer and touch: a swipe gives an arrow, a tap gives Space, or on the
// menu picture its Enter button Enter and its Q q; touch screens get big
// arrow buttons that hold their key down.
import { DOWN, ENTER, LEFT, Q, RIGHT, SPACE, UP } from './keys.js';

const SWIPE_CSS_PX = 24;
// The menu's buttons on the 320x200 picture, a little larger than drawn.
const MENU_ENTER = { x0: 10, y0: 48, x1: 146, y1: 110 };
const MENU_Q = { x0: 38, y0: 116, x1: 118, y1: 180 };

function inside(p, box) {
  return p.x >= box.x0 && p.x < box.x1 && p.y >= box.y0 && p.y < box.y1;
}

// page: { stage, canvas, pad, keys, machine, firstGesture(word) }
export function listenTouch(page) {
  const { stage, canvas, pad, keys, machine } = page;
  let pointerStart = null;

  function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    return { x: (e.clientX - r.left) * 320 / r.width, y: (e.clientY - r.top) * 200 / r.height };
  }
  function tapKey(e) {
    if (machine.menuHash !== null && machine.screenHash() === machine.menuHash) {
      const p = screenPoint(e);
      if (inside(p, MENU_ENTER)) return ENTER;
      if (inside(p, MENU_Q)) return Q;
    }
    return SPACE;
  }

  // A gesture is what one finger (or the mouse) does from down to up; once
  // a second finger comes down it gives no key (a pinch, a two-finger
  // swipe), until every finger is lifted.
  const down = new Set();
  let crowded = false;
  stage.addEventListener('pointerdown', (e) => {
    if (e.target.closest('button')) return;
    e.preventDefault();
    if (e.pointerType === 'touch') pad.hidden = false;
    down.add(e.pointerId);
    if (down.size > 1) crowded = true;
    else pointerStart = { x: e.clientX, y: e.clientY, id: e.pointerId };
  });
  const lift = (e) => {
    if (!down.delete(e.pointerId)) return false;
    const alone = !crowded;
    if (down.size === 0) crowded = false;
    return alone;
  };
  stage.addEventListener('pointerup', (e) => {
    const alone = lift(e);
    if (!alone || !pointerStart || pointerStart.id !== e.pointerId || machine.finished) return;
    const dx = e.clientX - pointerStart.x, dy = e.clientY - pointerStart.y;
    pointerStart = null;
    const key = Math.max(Math.abs(dx), Math.abs(dy)) >= SWIPE_CSS_PX
      ? (Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? RIGHT : LEFT) : (dy > 0 ? DOWN : UP))
      : tapKey(e);
    page.firstGesture(key);
    keys.push(key);
  });
  stage.addEventListener('pointercancel', (e) => {
    lift(e);
    pointerStart = null;
  });
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'dblclick', 'contextmenu'])
    document.addEventListener(type, (e) => { if (!e.target.closest('#ended, .controls')) e.preventDefault(); },
      { passive: false });

  // The on-screen arrows, shown on touch screens.
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) pad.hidden = false;
  for (const button of pad.querySelectorAll('button')) {
    const id = 'pad:' + button.dataset.scan;
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      e.stopPropagation();
      page.firstGesture(Number(button.dataset.scan));
      button.classList.add('held');
      button.setPointerCapture(e.pointerId);
      keys.press(id, Number(button.dataset.scan));
    });
    const up = () => { button.classList.remove('held'); keys.release(id); };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
  }
}
