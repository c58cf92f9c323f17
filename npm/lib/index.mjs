// pindrel as an ES module: the CommonJS library's own convert (index.js).
import library from './index.js';

export const { convert, Misuse } = library;
export default library;
