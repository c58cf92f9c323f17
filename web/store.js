// The one store of the page's state: everything shown is rendered from it (render.js), through
// the functions of derive.js, and only the actions (main.js) change it, each with one update.

export function createStore(initial) {
  let state = initial;
  const listeners = [];
  return {
    get state() {
      return state;
    },
    // `change` takes the state and returns what changes in it.
    update(change) {
      state = { ...state, ...change(state) };
      for (const listener of listeners) {
        listener(state);
      }
    },
    subscribe(listener) {
      listeners.push(listener);
    },
  };
}

// An entry of the state changed: the entries with the one of that id replaced.
export function withEntry(state, id, change) {
  return { entries: state.entries.map((e) => (e.id === id ? { ...e, ...change(e) } : e)) };
}

// An image's options: the command line's, as the page's fields hold them (numbers as typed, so
// that the tool judges them as it judges the command line's words).
export const defaultOptions = {
  map: false, // each distinct tile once, and a map of them
  firstTile: '0', // the map's first number
  tileset: null, // with a map: the id of the entry whose tiles the map numbers first
  tallSprites: false, // 8x16 sprites' order
  oneBit: false, // 1 bit a pixel
  transparent: false, // alpha 0 is colour 0
  key: '', // with transparent: a key colour's pixels are colour 0 too, as typed (#RRGGBB): none when empty
  greys: '', // the greys pinned to the colours, as typed: none when empty
  metasprites: false, // a sprite sheet: frames of frameWidth x frameHeight
  frameWidth: '16',
  frameHeight: '16',
  pivot: '', // "X,Y" as typed; the frame's centre when empty
  flips: false, // a mirrored tile drawn flipped: a sprite sheet's, or a colour map's
  cgb: false, // the Game Boy Color: colours through palettes
  // In colour: the set of images whose palettes this one shares ('' none, or '1' to '3'): each
  // converted with the palettes of the one before it in the list, so that the set's last holds
  // them all; and the palette its palettes are numbered from, as typed: 0 when empty.
  paletteSet: '',
  paletteBase: '',
  header: false, // NAME.h too
  bank: '', // the bank of a GBDK cartridge the source is in, as typed: none when empty
};

export const initialState = {
  entries: [], // the images chosen, in order (main.js says what an entry holds)
  shownId: null, // the entry shown
  // The options a new image takes: a set of their own, changed only where it is shown (before
  // any image, or by "Options for the next image"), never by a listed image's options.
  nextOptions: defaultOptions,
  optionsFor: 'shown', // what the fieldset of options shows: the shown image's, or 'next'
  announcement: '', // what the status line says, for screen readers too
  // What Undo brings back for a while after images are taken off the list: { entries, shownId,
  // said }.
  undo: null,
  copied: '', // what Copy said
  textShown: false, // a long array's text laid out, when asked for
  focus: null, // { id } of the element to focus once rendered, a new object each time asked
  activeGrey: null, // the grey the keyboard is at in the chart of greys
  chartNote: '', // what the chart says of the last grey chosen, in view
  chartRefused: false, // whether that is a grey that cannot be kept
  busy: '', // what the page is doing off its main thread, said while it does it
  // How the pictures are looked at: side by side or split at `split` (0 to 1 across), at
  // `zoom` screen pixels a pixel (0: to fit), `centre` the picture's point at the middle; the
  // 8 x 8 grid and each tile's number over them.
  // In colour, `device` the Game Boy it is shown on ('cgb' or 'dmg'), and `attributes` each
  // cell's palette, bank and flips over the pictures.
  view: {
    mode: 'side', zoom: 0, centre: null, split: 0.5, grid: false, numbers: false, device: 'cgb', attributes: false,
  },
  // A sprite sheet's frames, drawn back in turn `rate` times a second, `tick` counting them.
  animation: { rate: 6, paused: false, tick: 0 },
  // A sprite sheet's frame or pivot while it is dragged: the options it would give.
  sheetDrag: null,
  hoverGrey: null, // the grey under the pointer in the chart
  // The name the tool gives the map of each array name it has written with a map.
  mapNames: {},
};
