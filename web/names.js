// Array names for many images at once, that link together: where two images would declare the
// same array, the later ones get `_2`, `_3`, ... in the order listed. Pure functions.

// For each wanted name, in order, the name used and, where it differs, the name it clashed with.
export function distinctNames(wanted) {
  const taken = new Set();
  return wanted.map((name) => {
    let used = name;
    for (let n = 2; taken.has(used); ++n) {
      used = `${name}_${n}`;
    }
    taken.add(used);
    return { name: used, clashed: used === name ? null : name };
  });
}

// A file name for an array: its name, as long as the name is one a file may have, and
// `image_tiles` otherwise (the command line takes any text as a name).
export function fileNameFor(name, fallback) {
  const safe = name.replace(/[\\/:*?"<>|\x00-\x1f]/g, '_');
  return `${safe.trim() === '' ? fallback : safe}.c`;
}
