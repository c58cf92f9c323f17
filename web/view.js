// How the pictures are looked at: where a picture lies in its pane at a zoom, fitting it, zooming
// about a point and panning, both pictures in step. Pure functions of the view (store.js), the
// picture's size and the pane's.

// Between the two panes side by side, in screen pixels.
export const gap = 8;
// The zooms a view takes: from a sixteenth to 64 screen pixels a pixel.
export const zoomLimits = { least: 1 / 16, most: 64 };
const clampZoom = (zoom) => Math.min(zoomLimits.most, Math.max(zoomLimits.least, zoom));

// One pane's size: the whole pane split, or half of it beside the other.
export function paneOf(view, pane) {
  return view.mode === 'side'
    ? { width: Math.max(1, (pane.width - gap) / 2), height: pane.height }
    : { width: pane.width, height: pane.height };
}

// The zoom at which the whole picture fits its pane: whole screen pixels a pixel where it is
// larger than the picture, so that pixels stay square and even.
export function fitZoom(view, picture, pane) {
  const { width, height } = paneOf(view, pane);
  const fit = Math.min(width / picture.width, height / picture.height);
  return clampZoom(fit >= 1 ? Math.floor(fit) : fit);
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

// Zoomed by `factor` about a point of the pane, which keeps the picture's point under it.
export function zoomedAbout(view, picture, pane, factor, x, y) {
  const p = placement(view, picture, pane);
  const point = pictureAt(view, picture, pane, x, y);
  const zoom = clampZoom(p.zoom * factor);
  const centre = {
    x: point.x + (p.width / 2 - x) / zoom,
    y: point.y + (p.height / 2 - y) / zoom,
  };
  return { ...view, zoom, centre: within(centre, picture) };
}

// Zoomed by `factor` about the pane's middle (the keys' zoom).
export function zoomedBy(view, picture, pane, factor) {
  const one = paneOf(view, pane);
  return zoomedAbout(view, picture, pane, factor, one.width / 2, one.height / 2);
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
