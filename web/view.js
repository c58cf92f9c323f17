// How the pictures are looked at: where a picture lies in its pane at a zoom, fitting it, zooming
// about a point and panning, both pictures in step. Pure functions of the view (store.js), the
// picture's size and the pane's.

// Between the two panes side by side, in screen pixels.
export const gap = 8;
// The zooms a view takes: whole screen pixels a pixel, from 1 to 64, and below 1 a half, a
// quarter, down to a sixteenth; so that every pixel of a picture is as wide as every other.
export const zoomLimits = { least: 1 / 16, most: 64 };
export const zoomSteps = [1 / 16, 1 / 8, 1 / 4, 1 / 2, ...Array.from({ length: 64 }, (_, k) => k + 1)];
// The step nearest a zoom (on a log scale, so that a half is as near 1 as 2 is).
export function snapZoom(zoom) {
  let best = zoomSteps[0];
  for (const step of zoomSteps) {
    if (Math.abs(Math.log(step / zoom)) < Math.abs(Math.log(best / zoom))) {
      best = step;
    }
  }
  return best;
}
// `steps` steps from a zoom, up (positive) or down: from a zoom between steps, the first step
// is to the next one in that direction.
export function steppedZoom(zoom, steps) {
  const at = steps > 0 ? zoomSteps.findIndex((s) => s > zoom * 1.0001) - 1
    : zoomSteps.findIndex((s) => s >= zoom * 0.9999);
  const from = at < 0 ? (steps > 0 ? zoomSteps.length - 1 : 0) : at;
  return zoomSteps[Math.min(zoomSteps.length - 1, Math.max(0, from + steps))];
}
// A zoom as its label says it: "3×", "1/4×".
export const zoomLabel = (zoom) => (zoom >= 1 ? `${zoom}×` : `1/${Math.round(1 / zoom)}×`);
const clampZoom = (zoom) => snapZoom(Math.min(zoomLimits.most, Math.max(zoomLimits.least, zoom)));

// One pane's size: the whole pane split, or half of it beside the other.
export function paneOf(view, pane) {
  return view.mode === 'side'
    ? { width: Math.max(1, (pane.width - gap) / 2), height: pane.height }
    : { width: pane.width, height: pane.height };
}

// The zoom at which the whole picture fits its pane: the largest step that fits.
export function fitZoom(view, picture, pane) {
  const { width, height } = paneOf(view, pane);
  const fit = Math.min(width / picture.width, height / picture.height);
  return [...zoomSteps].reverse().find((step) => step <= fit) ?? zoomSteps[0];
}

// Where the picture lies in its pane: its zoom, and its top left corner in the pane's pixels.
export function placement(view, picture, pane) {
  const zoom = view.zoom > 0 ? view.zoom : fitZoom(view, picture, pane);
  const centre = view.centre ?? { x: picture.width / 2, y: picture.height / 2 };
  const one = paneOf(view, pane);
  return {
    zoom,
    x: Math.round(one.width / 2 - centre.x * zoom),
    y: Math.round(one.height / 2 - centre.y * zoom),
    width: one.width,
    height: one.height,
  };
}

// The picture's point under a point of its pane (x, y in the pane's pixels).
export function pictureAt(view, picture, pane, x, y) {
  const p = placement(view, picture, pane);
  return { x: (x - p.x) / p.zoom, y: (y - p.y) / p.zoom };
}

// Keeps the picture's centre within it, so that it cannot be panned out of sight.
function within(centre, picture) {
  return {
    x: Math.min(picture.width, Math.max(0, centre.x)),
    y: Math.min(picture.height, Math.max(0, centre.y)),
  };
}

// Zoomed to `to` (a function of the zoom now) about a point of the pane, which keeps the
// picture's point under it.
export function zoomedAbout(view, picture, pane, to, x, y) {
  const p = placement(view, picture, pane);
  const point = pictureAt(view, picture, pane, x, y);
  const zoom = clampZoom(to(p.zoom));
  const centre = {
    x: point.x + (p.width / 2 - x) / zoom,
    y: point.y + (p.height / 2 - y) / zoom,
  };
  return { ...view, zoom, centre: within(centre, picture) };
}

// Zoomed by `steps` steps about the pane's middle (the keys' and buttons' zoom).
export function zoomedBy(view, picture, pane, steps) {
  const one = paneOf(view, pane);
  return zoomedAbout(view, picture, pane, (zoom) => steppedZoom(zoom, steps), one.width / 2, one.height / 2);
}

// Moved by (dx, dy) screen pixels, the picture following the pointer.
export function panned(view, picture, pane, dx, dy) {
  const p = placement(view, picture, pane);
  const centre = view.centre ?? { x: picture.width / 2, y: picture.height / 2 };
  return { ...view, zoom: p.zoom, centre: within({ x: centre.x - dx / p.zoom, y: centre.y - dy / p.zoom }, picture) };
}

// Fitted again: the zoom that fits, about the picture's middle.
export const fitted = (view) => ({ ...view, zoom: 0, centre: null });

// The split, from 0 to 1 across the pane, where a pointer is.
export const splitAt = (pane, x) => Math.min(1, Math.max(0, x / Math.max(1, pane.width)));
