// Where the picture and the controls go: the controls always beside the
// picture, never on it. Two layouts are weighed and the one with the larger
// picture wins: a column at the left (the parent's buttons at its top, the
// arrows at its bottom) or a band under the picture (the arrows in its
// middle, the buttons at its right). The window is the visual viewport (what
// a phone's toolbars leave) less the safe-area insets (a notch, a home bar).

const GAP = 12; // around and between controls
const BUTTON = 48; // the parent's buttons
const BUTTONS = 3;
const PAD = 3 * 64 + 2 * 6; // the arrows' 3x3 grid
const BUTTON_RUN = BUTTONS * BUTTON + (BUTTONS - 1) * GAP;

// The layout of a window of w x h CSS pixels, with or without the arrows:
// boxes relative to the window's top left.
export function fit(w, h, withPad) {
  // A column at the left.
  const columnWidth = withPad ? PAD + 2 * GAP : BUTTON + 2 * GAP;
  const sideWidth = Math.max(0, Math.min(w - columnWidth, (h * 4) / 3));
  // A band under the picture.
  const bandHeight = withPad ? PAD + 2 * GAP : BUTTON + 2 * GAP;
  const bandWidth = Math.max(0, Math.min(w, ((h - bandHeight) * 4) / 3));
  if (sideWidth >= bandWidth) {
    const width = sideWidth, height = (width * 3) / 4;
    // Centred in the window where the column leaves room for that.
    const x = Math.min(Math.max(columnWidth, (w - width) / 2), w - width);
    return {
      picture: { x, y: (h - height) / 2, width, height },
      buttons: { x: GAP, y: GAP, column: !withPad },
      pad: { x: GAP, y: h - GAP - PAD },
    };
  }
  const width = bandWidth, height = (width * 3) / 4;
  const bandTop = height;
  return {
    picture: { x: (w - width) / 2, y: 0, width, height },
    buttons: withPad
      ? { x: w - GAP - BUTTON, y: bandTop + (h - bandTop - BUTTON_RUN) / 2, column: true }
      : { x: (w - BUTTON_RUN) / 2, y: bandTop + GAP, column: false },
    pad: { x: (w - PAD) / 2, y: bandTop + (h - bandTop - PAD) / 2 },
  };
}

function insets() {
  const s = getComputedStyle(document.getElementById('insets'));
  return { top: parseFloat(s.paddingTop) || 0, right: parseFloat(s.paddingRight) || 0,
    bottom: parseFloat(s.paddingBottom) || 0, left: parseFloat(s.paddingLeft) || 0 };
}

function place(element, x, y, width, height) {
  element.style.left = x + 'px';
  element.style.top = y + 'px';
  if (width !== undefined) {
    element.style.width = width + 'px';
    element.style.height = height + 'px';
  }
}

// Lays the page out now and whenever the window changes.
export function startLayout() {
  const stage = document.getElementById('stage');
  const picture = document.getElementById('picture');
  const buttons = document.getElementById('buttons');
  const pad = document.getElementById('pad');
  function layout() {
    const view = window.visualViewport;
    const vw = view ? view.width : window.innerWidth, vh = view ? view.height : window.innerHeight;
    const inset = insets();
    const w = vw - inset.left - inset.right, h = vh - inset.top - inset.bottom;
    const f = fit(w, h, !pad.hidden);
    stage.style.width = vw + 'px';
    stage.style.height = vh + 'px';
    place(picture, inset.left + f.picture.x, inset.top + f.picture.y, f.picture.width, f.picture.height);
    picture.style.setProperty('--picture-height', f.picture.height + 'px');
    buttons.classList.toggle('column', f.buttons.column);
    place(buttons, inset.left + f.buttons.x, inset.top + f.buttons.y);
    place(pad, inset.left + f.pad.x, inset.top + f.pad.y);
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  // The arrows come and go (a first touch, the end of a game).
  new MutationObserver(layout).observe(pad, { attributes: true, attributeFilter: ['hidden'] });
  layout();
  return layout;
}
