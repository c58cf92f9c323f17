// The pictures looked at: zoomed (whole steps), moved and split in step, by buttons, keys, the
// wheel and pointers; a sprite sheet's pivot and frame edges dragged; its frames animated.
import { setOptions, shownEntry, shownNow, store } from './actions.js';
import { $ } from './draw.js';
import { sheetLayout } from './sprites.js';
import {
  fitted, panned, pictureAt, placement, splitAt, steppedZoom, zoomedAbout, zoomedBy,
} from './view.js';

// ---- The pictures: zoom, pan and split, both in step ----

const setView = (change) => store.update((s) => ({ view: { ...s.view, ...change } }));
// The picture shown and the viewer's size.
function viewed() {
  const { ending } = shownNow() ?? {};
  const viewer = $('viewer');
  return ending && ending.picture
    ? { picture: ending.picture, pane: { width: viewer.clientWidth, height: viewer.clientHeight } } : null;
}
// A point of the viewer in its pane's pixels: side by side, the pane it is in.
function inPane(event) {
  const box = $('viewer').getBoundingClientRect();
  const x = event.clientX - box.left;
  const half = (box.width + 8) / 2;
  return { x: store.state.view.mode === 'side' && x >= half ? x - half : x, y: event.clientY - box.top };
}

$('view-side').addEventListener('click', () => setView({ mode: 'side' }));
$('view-split').addEventListener('click', () => setView({ mode: 'split' }));
$('zoom-fit').addEventListener('click', () => store.update((s) => ({ view: fitted(s.view) })));
const zoomKeys = (steps) => {
  const seen = viewed();
  if (seen) {
    store.update((s) => ({ view: zoomedBy(s.view, seen.picture, seen.pane, steps) }));
  }
};
$('zoom-in').addEventListener('click', () => zoomKeys(1));
$('zoom-out').addEventListener('click', () => zoomKeys(-1));
$('grid').addEventListener('change', () => setView({ grid: $('grid').checked }));
$('numbers').addEventListener('change', () => setView({ numbers: $('numbers').checked }));
$('show-attributes').addEventListener('change', () => setView({ attributes: $('show-attributes').checked }));
$('device-cgb').addEventListener('click', () => setView({ device: 'cgb' }));
$('device-dmg').addEventListener('click', () => setView({ device: 'dmg' }));

// The wheel zooms the pictures with Ctrl or ⌘ held (a touchpad's pinch comes so too); else it
// scrolls the page, as a wheel does, the pictures focused or not (the keys zoom a focused
// viewer). A step each notch: the small deltas of a touchpad gather until they make one.
let wheeled = 0;
$('viewer').addEventListener('wheel', (event) => {
  const seen = viewed();
  if (!seen || !(event.ctrlKey || event.metaKey)) {
    return;
  }
  event.preventDefault();
  const notch = event.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? 100 : 3;
  wheeled += event.deltaY;
  const steps = Math.trunc(wheeled / notch);
  if (steps === 0) {
    return;
  }
  wheeled -= steps * notch;
  const { x, y } = inPane(event);
  store.update((s) => ({ view: zoomedAbout(s.view, seen.picture, seen.pane, (zoom) => steppedZoom(zoom, -steps), x, y) }));
}, { passive: false });

$('viewer').addEventListener('keydown', (event) => {
  const seen = viewed();
  if (!seen) {
    return;
  }
  const moves = { ArrowLeft: [32, 0], ArrowRight: [-32, 0], ArrowUp: [0, 32], ArrowDown: [0, -32] };
  if (event.key === '+' || event.key === '=') {
    zoomKeys(1);
  } else if (event.key === '-') {
    zoomKeys(-1);
  } else if (event.key === '0') {
    store.update((s) => ({ view: fitted(s.view) }));
  } else if (event.key in moves) {
    const [dx, dy] = moves[event.key];
    store.update((s) => ({ view: panned(s.view, seen.picture, seen.pane, dx, dy) }));
  } else {
    return;
  }
  event.preventDefault();
});

// Pointers on the pictures: one drags (the picture; on a sprite sheet, a frame's pivot or the
// frame's edge), two pinch.
const pointers = new Map();
let drag = null;
const sheetOptions = () => {
  const entry = shownEntry();
  return entry && entry.options.metasprites && !entry.options.map ? entry.options : null;
};
// What a pointer takes hold of on a sprite sheet: the pivot of the frame under it, or the first
// frame's right or bottom edge; within 6 screen pixels.
function heldOnSheet(seen, at) {
  const options = sheetOptions();
  if (!options) {
    return null;
  }
  const layout = sheetLayout(options);
  if (!(layout.width > 0 && layout.height > 0)) {
    return null;
  }
  const { zoom } = placement(store.state.view, seen.picture, seen.pane);
  const point = pictureAt(store.state.view, seen.picture, seen.pane, at.x, at.y);
  const near = 9 / zoom; // the ring's size, and a little more
  const left = Math.floor(point.x / layout.width) * layout.width;
  const top = Math.floor(point.y / layout.height) * layout.height;
  if (Math.abs(point.x - left - layout.pivotX) <= near && Math.abs(point.y - top - layout.pivotY) <= near) {
    return { what: 'pivot', left, top };
  }
  const rightEdge = Math.abs(point.x - layout.width) <= near && point.y <= layout.height + near;
  const bottomEdge = Math.abs(point.y - layout.height) <= near && point.x <= layout.width + near;
  return rightEdge || bottomEdge ? { what: 'frame', right: rightEdge, bottom: bottomEdge } : null;
}

$('viewer').addEventListener('pointerdown', (event) => {
  if (event.target.id === 'split-handle') {
    return;
  }
  const seen = viewed();
  if (!seen) {
    return;
  }
  $('viewer').setPointerCapture(event.pointerId);
  pointers.set(event.pointerId, inPane(event));
  if (pointers.size === 1) {
    const held = heldOnSheet(seen, inPane(event));
    drag = held ? { ...held, options: sheetOptions() } : { what: 'pan' };
  } else {
    const [a, b] = [...pointers.values()];
    drag = { what: 'pinch', distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)), zoom: placement(store.state.view, seen.picture, seen.pane).zoom };
  }
});
$('viewer').addEventListener('pointermove', (event) => {
  if (!pointers.has(event.pointerId) || !drag) {
    return;
  }
  const seen = viewed();
  const before = pointers.get(event.pointerId);
  const now = inPane(event);
  const others = [...pointers].filter(([id]) => id !== event.pointerId).map(([, at]) => at);
  pointers.set(event.pointerId, now);
  if (!seen) {
    return;
  }
  if (drag.what === 'pinch' && others.length === 1) {
    // The zoom the fingers' spread asks since they met, to its nearest step.
    const [other] = others;
    const spread = Math.hypot(now.x - other.x, now.y - other.y) / drag.distance;
    store.update((s) => ({ view: zoomedAbout(s.view, seen.picture, seen.pane, () => drag.zoom * spread, (now.x + other.x) / 2, (now.y + other.y) / 2) }));
  } else if (drag.what === 'pan') {
    store.update((s) => ({ view: panned(s.view, seen.picture, seen.pane, now.x - before.x, now.y - before.y) }));
  } else if (drag.what === 'pivot' || drag.what === 'frame') {
    const point = pictureAt(store.state.view, seen.picture, seen.pane, now.x, now.y);
    const layout = sheetLayout(drag.options);
    if (drag.what === 'pivot') {
      const x = Math.min(layout.width, Math.max(0, Math.round(point.x - drag.left)));
      const y = Math.min(layout.height, Math.max(0, Math.round(point.y - drag.top)));
      drag.change = { pivot: `${x},${y}` };
    } else {
      const tall = drag.options.tallSprites ? 16 : 8;
      const snap = (v, unit, whole) => Math.min(whole, Math.max(unit, Math.round(v / unit) * unit));
      drag.change = {
        ...(drag.right ? { frameWidth: String(snap(point.x, 8, seen.picture.width)) } : {}),
        ...(drag.bottom ? { frameHeight: String(snap(point.y, tall, seen.picture.height)) } : {}),
      };
    }
    store.update(() => ({ sheetDrag: { ...drag.options, ...drag.change } }));
  }
});
const letGo = (event) => {
  pointers.delete(event.pointerId);
  if (pointers.size > 0) {
    return;
  }
  const ended = drag;
  drag = null;
  if (ended && ended.change) {
    store.update(() => ({ sheetDrag: null }));
    setOptions(ended.change);
  }
};
$('viewer').addEventListener('pointerup', letGo);
$('viewer').addEventListener('pointercancel', letGo);

// The split's handle: dragged, or moved by the arrow keys.
$('split-handle').addEventListener('pointerdown', (event) => {
  $('split-handle').setPointerCapture(event.pointerId);
});
$('split-handle').addEventListener('pointermove', (event) => {
  if ($('split-handle').hasPointerCapture(event.pointerId)) {
    const box = $('viewer').getBoundingClientRect();
    setView({ split: splitAt({ width: box.width }, event.clientX - box.left) });
  }
});
$('split-handle').addEventListener('keydown', (event) => {
  const steps = { ArrowLeft: -0.05, ArrowRight: 0.05, ArrowDown: -0.05, ArrowUp: 0.05, Home: -1, End: 1 };
  if (event.key in steps) {
    event.preventDefault();
    event.stopPropagation();
    setView({ split: Math.min(1, Math.max(0, store.state.view.split + steps[event.key])) });
  }
});

// ---- A sprite sheet's frames, drawn back in turn ----

let ticking = null;
export function animate() {
  clearInterval(ticking);
  const { rate, paused } = store.state.animation;
  if (!paused) {
    ticking = setInterval(() => store.update((s) => ({ animation: { ...s.animation, tick: (s.animation.tick ?? 0) + 1 } })), 1000 / rate);
  }
}
$('rate').addEventListener('input', () => {
  store.update((s) => ({ animation: { ...s.animation, rate: Number($('rate').value) } }));
  animate();
});
$('pause').addEventListener('click', () => {
  store.update((s) => ({ animation: { ...s.animation, paused: !s.animation.paused } }));
  animate();
});
