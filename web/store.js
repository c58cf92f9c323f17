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

export const initialState = {
  entries: [], // the images chosen, in order (main.js says what an entry holds)
  shownId: null, // the entry shown
  grid: false, // the 8 x 8 grid over the preview
  announcement: '', // what the status line says, for screen readers too
  copied: '', // what Copy said
  focus: null, // { id } of the element to focus once rendered, a new object each time asked
  activeGrey: null, // the grey the keyboard is at in the greys' histogram
  showOriginal: false, // where there is room for one picture only: the image as it is shown
  // The command line's options, for every image: a map of distinct tiles numbered from
  // firstTile, 8x16 sprites' order, 1 bit a pixel.
  options: { map: false, firstTile: 0, tallSprites: false, oneBit: false, header: false },
  // The name the tool gives the map of each array name it has written with a map.
  mapNames: {},
};
