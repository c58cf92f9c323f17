// pindrel as a library: the types of convert(bytes, options).

/** An image's bytes: a Uint8Array (or a Buffer), an ArrayBuffer, or any view of one. */
export type ImageBytes = Uint8Array | ArrayBuffer | ArrayBufferView;

/** The command line's options, as an object. Each is checked for its type (a boolean is true or
 *  false, a number a number); misuse rejects with a Misuse whose message names the option as
 *  it is named here. */
export interface ConvertOptions {
  /** The array's name (NAME): a C identifier; by default made from fileName as the
   *  one-argument form makes it, or `image_tiles`. */
  name?: string;
  /** The image's file name: it names the array by default, and the messages name it
   *  (`-`, standard input, by default). */
  fileName?: string;
  /** --map[=MAPNAME]: each distinct tile once, and the map; a string names the map. */
  map?: boolean | string;
  /** --first-tile=N: with a map, its numbers from N (0 to 255). */
  firstTile?: number;
  /** --sprites=8x16: the tiles in the order 8 x 16 sprites draw them. */
  sprites?: '8x16';
  /** --1bpp: 1 bit a pixel, 8 bytes a tile. */
  oneBit?: boolean;
  /** --header: the header's text too (true: as if written to NAME.h; a string: its file's
   *  name). */
  header?: boolean | string;
  /** --transparent: pixels of alpha 0 are colour 0, the opaque ones from colour 1; a colour,
   *  '#RRGGBB', makes its pixels see-through too (--transparent=#RRGGBB: a key colour). */
  transparent?: boolean | `#${string}`;
  /** --greys=G0,G1,...: colour n is grey Gn. */
  greys?: number[];
  /** --tileset: an image whose distinct tiles a map numbers first (with map). */
  tileset?: ImageBytes | { bytes: ImageBytes; fileName?: string };
  /** --metasprites=WxH: a sprite sheet of frames W x H pixels, each a metasprite table. */
  metasprites?: `${number}x${number}`;
  /** --pivot=X,Y: with metasprites, the frame's point the sprite's position names. */
  pivot?: [number, number];
  /** --flips: with metasprites, a mirrored tile is the one before it, flipped. */
  flips?: boolean;
  /** --bank=N: the source in bank N of a GBDK cartridge (1 to 255; 255: the one GBDK's bank
   *  packer chooses), with `#pragma bank N` and `BANKREF(NAME)`. */
  bank?: number;
  /** --cgb: the Game Boy Color: each tile through one of at most 8 palettes of 4 colours, the
   *  fewest there can be; `palettes` and `attributes` in the result. */
  cgb?: boolean;
  /** --palettes=FILE: with cgb, palettes to use first, each exactly as given (entry 0 first):
   *  the raw bytes `palettes` gives (two a colour, little-endian, four a palette), an image a
   *  palette a row of 4 pixels, or a list of palettes, each a list of up to 4 colours
   *  ('#RRGGBB', or 15-bit numbers as the hardware holds them; black past the last). */
  palettes?: ImageBytes | { bytes: ImageBytes; fileName?: string } | Array<Array<`#${string}` | number>>;
  /** --palette-base=N: with cgb, the image's palettes numbered from N (0 to 7), where the program
   *  loads them. */
  paletteBase?: number;
  /** --rom: a Game Boy ROM that shows the conversion too, as `rom` in the result. */
  rom?: boolean;
}

/** One hardware sprite of a metasprite: its offset from the one before (the first's from the
 *  pivot), its tile's number, and its properties (0x20 flipped left-right, 0x40 top-bottom). */
export interface MetaspriteItem {
  dy: number;
  dx: number;
  tile: number;
  props: number;
}

/** What the command line writes for the same bytes and options, and what it is made of. */
export type ConvertResult =
  | {
      ok: true;
      status: 0;
      message: '';
      /** What the command line tells on standard error beside a conversion, without its last
       *  line feed: how many pixels are see-through, where `transparent` does not make them
       *  colour 0; with cgb, a sprite sheet's pixels of colour 0, which sprites do not draw, and
       *  the palettes the search found where it could not prove them the fewest. */
      note?: string;
      /** The C source, as the command line writes it. */
      text: string;
      /** The header's text, where one is asked for. */
      header?: string;
      /** The tile bytes: 16 a tile, 8 at 1 bit a pixel. */
      tiles: Uint8Array;
      /** With a map: the tile number of each 8 x 8 cell, rows from the top. */
      map?: Uint8Array;
      /** With a map: how many distinct tiles the image holds (not the tileset's). */
      distinctTiles?: number;
      /** With metasprites: each frame's sprites, as its table lists them. */
      frames?: MetaspriteItem[][];
      /** With cgb: the palettes' colours, four a palette, 15 bits each (red in bits 0-4, green
       *  5-9, blue 10-14), as the hardware and GBDK's RGB8 hold them. */
      palettes?: Uint16Array;
      /** With cgb: each tile's palette, in the array's order; with a map, each cell's attribute
       *  (palette in bits 0-2, bank 0x08, flips 0x20 and 0x40); empty for a sprite sheet. */
      attributes?: Uint8Array;
      /** With rom: the Game Boy ROM that `--rom=FILE` writes, which shows the conversion. */
      rom?: Uint8Array;
      /** The image's size in pixels. */
      width: number;
      height: number;
    }
  | {
      ok: false;
      /** The command line's exit status: 1. */
      status: number;
      /** The command line's message, without its line feed; of bytes that are not an image,
       *  "Not an image pindrel can decode -> FILENAME", since nothing was opened. */
      message: string;
      /** What the command line tells after the message, without its line feed, where it says
       *  what to do: the size the image has, its greys and where the first too many is, or
       *  that `cgb` converts it. */
      note?: string;
    };

/** The error of a rejected call: options the command line would not take; its message is the
 *  command line's. */
export class Misuse extends Error {}

/** Converts an image's bytes as the command line converts its file. A refused image resolves
 *  with `ok: false`; misuse rejects with a Misuse. */
export function convert(bytes: ImageBytes, options?: ConvertOptions): Promise<ConvertResult>;

declare const pindrel: { convert: typeof convert; Misuse: typeof Misuse };
export default pindrel;
