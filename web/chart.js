// The chart of a picture's greys, on a scale of 0 to 255 across its pane whatever their number:
// each grey a bar at its place, as high as its pixels on a logarithmic scale, so that a grey of
// a few pixels still shows beside one of thousands. Pure functions.

// A bar's height, from 0 to 1: the share of the largest count on a logarithmic scale, and never
// less than a sliver.
export function barHeight(count, largest) {
  if (count <= 0) {
    return 0;
  }
  return Math.max(0.06, Math.log1p(count) / Math.log1p(Math.max(1, largest)));
}

// Each grey's bar: its place across (0 to 1, its left edge), its width, its height.
export function chartBars(levels) {
  const largest = Math.max(1, ...levels.map((l) => l.count));
  return levels.map(({ grey, count }) => ({
    grey, count, left: grey / 256, width: 1 / 256, height: barHeight(count, largest),
  }));
}

// The grey present nearest to a place across the chart (0 to 1), a tie going to the brighter.
export function greyAt(levels, across) {
  const wanted = across * 256 - 0.5;
  let best = null;
  for (const { grey } of levels) {
    const off = Math.abs(grey - wanted);
    if (best === null || off < best.off || (off === best.off && grey > best.grey)) {
      best = { grey, off };
    }
  }
  return best && best.grey;
}
