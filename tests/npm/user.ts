// A TypeScript user of the library, compiled by the tests (tsc --noEmit) against the package's
// declarations: every option and both kinds of result.
import { convert, Misuse, type ConvertOptions, type ConvertResult } from 'pindrel';

const options: ConvertOptions = {
  name: 'title_tiles',
  fileName: 'title.png',
  map: 'title_map',
  firstTile: 96,
  oneBit: false,
  header: 'title.h',
  transparent: true,
  greys: [255, 170, 85],
  tileset: { bytes: new Uint8Array(), fileName: 'font.png' },
};

export async function tilesOf(bytes: Uint8Array): Promise<Uint8Array | string> {
  try {
    const result: ConvertResult = await convert(bytes, options);
    if (result.ok) {
      const text: string = result.text;
      const size: number = result.width * result.height + (result.map?.length ?? 0) + text.length;
      return size > 0 ? result.tiles : new Uint8Array();
    }
    return result.message;
  } catch (error) {
    return error instanceof Misuse ? error.message : 'other';
  }
}

export const sprites = convert(new Uint8Array(), { sprites: '8x16' });

export async function firstSprite(bytes: Uint8Array): Promise<number> {
  const result = await convert(bytes, { metasprites: '32x32', pivot: [16, 31], flips: true });
  return result.ok ? (result.frames?.[0]?.[0]?.props ?? 0) | (result.frames?.[0]?.[0]?.tile ?? 0) : -1;
}

// Any bytes: an ArrayBuffer, a view; the note beside a conversion.
export async function noteOf(buffer: ArrayBuffer, view: DataView): Promise<string> {
  const first = await convert(buffer);
  const second = await convert(view, { transparent: false });
  return (first.ok ? first.note ?? '' : first.message) + (second.ok ? '' : second.message);
}

// The Vite plugin, as a user's configuration takes it.
import pindrel from 'pindrel/vite';
export const plugins = [pindrel()];

// The Game Boy Color's palettes and attributes.
export async function colours(bytes: Uint8Array): Promise<number> {
  const result = await convert(bytes, { cgb: true, map: true });
  return result.ok ? (result.palettes?.[0] ?? 0) + (result.attributes?.length ?? 0) : -1;
}
