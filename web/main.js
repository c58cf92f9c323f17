// The page: images in (chosen, dropped or pasted, one or many, or the bundled flower, added to
// the list), the tool's array out for each under its own options, and a look at it as the Game
// Boy shows it; or the tool's message, a picture of the cause, and the mends an artist would
// make for it. The actions change the one store (actions.js, and the modules wiring each part's
// controls); render.js draws the page from it after every change.
import { store } from './actions.js';
import { startWorker } from './convert.js';
import { $, onceDrawn } from './draw.js';
import './list-actions.js';
import './mend-actions.js';
import './output-actions.js';
import { render } from './render.js';
import { animate } from './viewer-actions.js';

window.addEventListener('resize', () => store.update(() => ({})));

// On a phone the options start folded: the picture and the answer come first.
if (window.matchMedia('(max-width: 40rem)').matches) {
  $('options-part').open = false;
}

startWorker();
store.subscribe(render);
// Once what a render left to draw is drawn, the page renders again, and says so.
onceDrawn(() => render(store.state));
render(store.state);
animate();
