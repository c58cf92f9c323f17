// Names for many images at once, that link together: where two arrays would be declared under
// one name (two images' arrays, or maps, or an array and another's map), the later ones get
// `_2`, `_3`, ... in the order listed. Pure functions.

// The name used for `wanted`, not yet in `taken` (which it joins) and `free` by any other rule,
// and, where it differs, the name it clashed with.
export function distinctName(wanted, taken, free = () => true) {
  let used = wanted;
  for (let n = 2; taken.has(used) || !free(used); ++n) {
    used = `${wanted}_${n}`;
  }
  taken.add(used);
  return { name: used, clashed: used === wanted ? null : wanted };
}

// For each wanted name, in order, the name used and, where it differs, the name it clashed with.
export function distinctNames(wanted, taken = new Set()) {
  return wanted.map((name) => distinctName(name, taken));
}

// A file name for an array: its name, as long as the name is one a file may have, and
// `fallback` otherwise.
export function fileNameFor(name, fallback) {
  const safe = name.replace(/[\\/:*?"<>|\x00-\x1f]/g, '_');
  return `${safe.trim() === '' ? fallback : safe}.c`;
}
