/* The ROM viewer: shows what pindrel converted, on a Game Boy or a Game Boy Color. pindrel
   writes this program's bytes (bank 0, built from this file and crt0.s by SDCC when pindrel is
   built) and after them, from 0x4000 of bank 1 on, the run's data: a descriptor, then the tiles,
   the map, the attributes, the palettes, a sheet's frames, as the descriptor says.

   A background (a scene's map, or the tiles laid out in a grid) is scrolled by the d-pad where it
   is larger than the screen; maps wider or taller than the background's 32 cells are written
   into it as the view moves. A sprite sheet's frames are shown as sprites, animated; A and B
   step a frame (and stop the animation), Start starts it again, the d-pad moves them. On a Game
   Boy Color, colour data is shown through its palettes and attributes; on a Game Boy, in greys.
   A game's ROM holds several screens, each as one run's data: Select shows the next.

   A game's data begin with an index: "PNDG", a version (1), the number of screens, and each
   screen's offset (3 bytes, from the index's first byte); each screen is a descriptor and what
   it names, as a run's ROM holds them from its data's first byte.

   A run's descriptor (little-endian; an offset is 3 bytes, from the descriptor's first byte):
     0  "PNDR"            4  version (1)          5  mode: 1 background, 2 sprites
     6  flags: 1 colour, 2 8x16 sprites           7  the number of bank 0's first tile
     8  tiles in VRAM bank 0 (2 bytes)            10 tiles in VRAM bank 1 (2 bytes)
     12 the map's width in cells, or the frames (2 bytes)
     14 the map's height in cells (2 bytes)       16 palettes
     17 where the tiles are      20 the map (or the frames: each its items' offset, and count)
     23 the attributes           26 the palettes (2 bytes a colour, 4 a palette)
     29 a blank tile's number in bank 0, where 30 is 1: the cells around a smaller map
   A sheet's item: dy, dx (signed), tile, properties; the first from the frame's pivot, which
   stands at the screen's centre. */
#include <stdint.h>

#define REG(address) (*(volatile uint8_t *)(address))
#define P1 REG(0xFF00)
#define LCDC REG(0xFF40)
#define STAT REG(0xFF41)
#define SCY REG(0xFF42)
#define SCX REG(0xFF43)
#define LY REG(0xFF44)
#define BGP REG(0xFF47)
#define OBP0 REG(0xFF48)
#define VBK REG(0xFF4F)
#define BCPS REG(0xFF68)
#define BCPD REG(0xFF69)
#define OCPS REG(0xFF6A)
#define OCPD REG(0xFF6B)
#define ROM_BANK REG(0x2000)
#define ROM_BANK_HIGH REG(0x3000)

#define MODE_BACKGROUND 1
#define MODE_SPRITES 2
#define FLAG_COLOUR 1
#define FLAG_TALL 2

extern uint8_t boot_model; /* crt0.s: 0x11 on a Game Boy Color */
void copy_sprites(void);   /* crt0.s: the shadow at 0xC000 to the object memory */

__at(0xC000) uint8_t shadow[160];

/* The descriptor's fields. */
static uint8_t mode, flags, first_tile, palette_count, colour, blank, has_blank;
/* A cartridge of ROM alone has no bank register to write. */
static uint8_t banked;
static uint16_t bank0_tiles, bank1_tiles, width, height;
static uint32_t tiles_at, map_at, attributes_at, palettes_at;
static uint32_t screen_at; /* the screen's descriptor, from the data's first byte */

/* Reading the data: a place in it (a bank and an address in 0x4000-0x7FFF), byte by byte. */
static uint8_t bank;
static const uint8_t *at;

static void seek(uint32_t offset) {
    bank = 1 + (uint8_t)(offset >> 14);
    at = (const uint8_t *)(0x4000 + ((uint16_t)offset & 0x3FFF));
    if (banked) {
        ROM_BANK = bank;
        ROM_BANK_HIGH = 0;
    }
}

static uint8_t next(void) {
    uint8_t byte = *at++;
    if (at == (const uint8_t *)0x8000) {
        at = (const uint8_t *)0x4000;
        ROM_BANK = ++bank; /* (past the first 16 KB of data: a banked cartridge) */
    }
    return byte;
}

static uint16_t next16(void) {
    uint16_t low = next();
    return low | (uint16_t)next() << 8;
}

static uint32_t next24(void) {
    uint32_t low = next16();
    return low | (uint32_t)next() << 16;
}

/* The start of the next blank: a line of 144 already begun may be nearly over. */
static void wait_frame(void) {
    while (LY == 144) {
    }
    while (LY != 144) {
    }
}

/* Copies `count` bytes of the data at `offset` to video memory at `to` (the screen is off). */
static void copy_out(uint32_t offset, uint8_t *to, uint16_t count) {
    seek(offset);
    while (count--) {
        *to++ = next();
    }
}

/* The palettes, to the background's or the sprites' palette memory. */
static void load_palettes(volatile uint8_t *index, volatile uint8_t *data) {
    uint8_t n = palette_count * 8;
    seek(palettes_at);
    *index = 0x80;
    while (n--) {
        *data = next();
    }
}

/* A screen in greys where the Game Boy Color runs the ROM in colour (a game of colour screens
   and grey ones): palette 0 of the background and of the sprites four greys, every cell's
   attributes 0. */
static const uint8_t greys[8] = {0xFF, 0x7F, 0xB5, 0x56, 0x4A, 0x29, 0x00, 0x00};
static uint8_t in_colour; /* the Game Boy Color runs the ROM in colour */

static void grey_palettes(void) {
    uint8_t i;
    uint16_t cell;
    BCPS = 0x80;
    OCPS = 0x80;
    for (i = 0; i < 8; ++i) {
        BCPD = greys[i];
        OCPD = greys[i];
    }
    VBK = 1;
    for (cell = 0; cell < 1024; ++cell) {
        ((uint8_t *)0x9800)[cell] = 0;
    }
    VBK = 0;
}

static uint8_t pressed, held;

/* The buttons held, and those pressed since the last read: each group selected, read when it
   has settled (the third read), pressed as 0. */
static void read_pad(void) {
    uint8_t now;
    P1 = 0x20;
    (void)P1;
    (void)P1;
    now = (uint8_t)(~P1 & 0x0F) << 4; /* right, left, up, down */
    P1 = 0x10;
    (void)P1;
    (void)P1;
    now |= ~P1 & 0x0F; /* a, b, select, start */
    P1 = 0x30;
    pressed = now & ~held;
    held = now;
}
#define PAD_RIGHT 0x10
#define PAD_LEFT 0x20
#define PAD_UP 0x40
#define PAD_DOWN 0x80
#define PAD_A 0x01
#define PAD_B 0x02
#define PAD_SELECT 0x04
#define PAD_START 0x08

static uint8_t screens = 1; /* more than one: Select ends a screen, for the next */

/* ---- A background: its map's cells written into the screen's 32 x 32 as the view moves ---- */

static uint16_t view_x, view_y;       /* the view's top left, in pixels */
static uint16_t most_x, most_y;       /* the farthest it goes */
static uint16_t origin_x, origin_y;   /* the cells the screen's map holds begin here */
static uint16_t span_x, span_y;       /* and hold this many (at most 32) */
/* A column or row on its way in: read from the cartridge into work memory while the screen
   draws, then copied into the screen's map after the next blank begins. */
static uint8_t staged;                /* 0 none, 1 a column, 2 a row */
static uint16_t staged_at;            /* which column or row */
static int8_t step;
static uint8_t stage[32], stage_attributes[32];

/* Where the screen's map should begin for the view, six cells of room each side. */
static uint16_t wanted(uint16_t view, uint16_t span, uint16_t cells) {
    uint16_t cell = view >> 3;
    if (cells <= 32 || cell < 6) {
        return 0;
    }
    cell -= 6;
    return cell + span > cells ? cells - span : cell;
}

/* The cells of a run, a column (`down`) or a row, from the cartridge into `into`. */
static void read_run(uint32_t from, uint16_t count, uint8_t down, uint8_t *into) {
    uint8_t i;
    if (down) {
        for (i = 0; i < count; ++i) {
            seek(from);
            into[i] = next();
            from += width;
        }
    } else {
        seek(from);
        for (i = 0; i < count; ++i) {
            into[i] = next();
        }
    }
}

/* A run into the screen's map: from `to` on, down a column or along a row, wrapping round its
   32 x 32 cells; each byte when video memory can take it, in a blank or a line's (the screen
   reads it meanwhile, and the write would be lost). */
static void put_run(uint8_t *to, const uint8_t *from, uint8_t count, uint8_t down) {
    uint8_t *row = (uint8_t *)((uint16_t)to & ~31);
    while (count--) {
        while (STAT & 2) {
        }
        *to = *from++;
        if (down) {
            to += 32;
            if (to >= (uint8_t *)0x9C00) {
                to -= 0x400;
            }
        } else {
            ++to;
            if (((uint16_t)to & 31) == 0) {
                to = row;
            }
        }
    }
}

/* The run staged into the screen's map (the tiles, then the attributes): the map holds it. */
static void put_staged(void) {
    uint8_t down = staged == 1;
    uint16_t cx = down ? staged_at : origin_x;
    uint16_t cy = down ? origin_y : staged_at;
    uint8_t *to = (uint8_t *)(0x9800 + ((cy & 31) << 5) + (cx & 31));
    uint8_t count = (uint8_t)(down ? span_y : span_x);
    put_run(to, stage, count, down);
    if (colour) {
        VBK = 1;
        put_run(to, stage_attributes, count, down);
        VBK = 0;
    }
    if (down) {
        origin_x += step;
    } else {
        origin_y += step;
    }
    staged = 0;
}

/* While the screen draws: the next column or row the view wants, staged. */
static void stage_next(void) {
    uint16_t want_x = wanted(view_x, span_x, width);
    uint16_t want_y = wanted(view_y, span_y, height);
    uint32_t from;
    if (want_x != origin_x) {
        staged = 1;
        step = want_x > origin_x ? 1 : -1;
        staged_at = step > 0 ? origin_x + span_x : origin_x - 1;
        from = (uint32_t)origin_y * width + staged_at;
    } else if (want_y != origin_y) {
        staged = 2;
        step = want_y > origin_y ? 1 : -1;
        staged_at = step > 0 ? origin_y + span_y : origin_y - 1;
        from = (uint32_t)staged_at * width + origin_x;
    } else {
        return;
    }
    read_run(map_at + from, staged == 1 ? span_y : span_x, staged == 1, stage);
    if (colour) {
        read_run(attributes_at + from, staged == 1 ? span_y : span_x, staged == 1, stage_attributes);
    }
}

static void show_background(void) {
    uint16_t cx, cy, i;
    /* Around a map smaller than the screen, a blank tile, where the tile memory has room. */
    if (has_blank) {
        uint8_t *tile = (uint8_t *)(0x8000 + ((uint16_t)blank << 4));
        for (i = 0; i < 16; ++i) {
            tile[i] = 0;
        }
    }
    for (i = 0; i < 1024; ++i) {
        ((uint8_t *)0x9800)[i] = has_blank ? blank : first_tile;
    }
    if (colour) {
        VBK = 1;
        for (i = 0; i < 1024; ++i) {
            ((uint8_t *)0x9800)[i] = 0;
        }
        VBK = 0;
    }
    copy_out(tiles_at, (uint8_t *)(0x8000 + ((uint16_t)first_tile << 4)), bank0_tiles << 4);
    if (colour && bank1_tiles) {
        VBK = 1;
        copy_out(tiles_at + ((uint32_t)bank0_tiles << 4), (uint8_t *)0x8000, bank1_tiles << 4);
        VBK = 0;
    }
    span_x = width < 32 ? width : 32;
    span_y = height < 32 ? height : 32;
    /* The screen is off: the first cells row by row, the map's, then the attributes'. */
    for (cy = 0; cy < span_y; ++cy) {
        uint8_t *to = (uint8_t *)(0x9800 + (cy << 5));
        seek(map_at + (uint32_t)cy * width);
        for (cx = 0; cx < span_x; ++cx) {
            *to++ = next();
        }
        if (colour) {
            to -= span_x;
            seek(attributes_at + (uint32_t)cy * width);
            VBK = 1;
            for (cx = 0; cx < span_x; ++cx) {
                *to++ = next();
            }
            VBK = 0;
        }
    }
    most_x = width > 20 ? (width - 20) << 3 : 0;
    most_y = height > 18 ? (height - 18) << 3 : 0;
    if (colour) {
        load_palettes(&BCPS, &BCPD);
    }
    BGP = 0xE4;
    LCDC = 0x91; /* on, tiles from 0x8000, map at 0x9800, background on */
    for (;;) {
        wait_frame();
        SCX = (uint8_t)view_x;
        SCY = (uint8_t)view_y;
        if (staged) {
            put_staged();
        }
        read_pad();
        if ((pressed & PAD_SELECT) && screens > 1) {
            return;
        }
        if ((held & PAD_RIGHT) && view_x < most_x) {
            ++view_x;
        }
        if ((held & PAD_LEFT) && view_x > 0) {
            --view_x;
        }
        if ((held & PAD_DOWN) && view_y < most_y) {
            ++view_y;
        }
        if ((held & PAD_UP) && view_y > 0) {
            --view_y;
        }
        /* Never past the cells the screen's map holds, where it holds more than the screen. */
        if (span_x > 20) {
            if (view_x < (origin_x << 3)) {
                view_x = origin_x << 3;
            }
            if (view_x + 160 > ((origin_x + span_x) << 3)) {
                view_x = ((origin_x + span_x) << 3) - 160;
            }
        }
        if (span_y > 18) {
            if (view_y < (origin_y << 3)) {
                view_y = origin_y << 3;
            }
            if (view_y + 144 > ((origin_y + span_y) << 3)) {
                view_y = ((origin_y + span_y) << 3) - 144;
            }
        }
        /* The screen draws meanwhile: the next run read, to be put in the blanks that follow. */
        if (!staged) {
            stage_next();
        }
    }
}

/* ---- A sprite sheet ---- */

static uint16_t frame;
static uint8_t spot_x = 80, spot_y = 72; /* the pivot's place on the screen */

/* The frame's items into the shadow: each sprite where the ones before put it. */
static void place_frame(void) {
    uint8_t count, i = 0;
    int16_t x = spot_x, y = spot_y;
    uint8_t *oam = shadow;
    uint32_t items;
    seek(map_at + (uint32_t)frame * 4); /* the frame's items: where they are, how many */
    items = screen_at + next24();
    count = next();
    seek(items);
    for (; i < count && i < 40; ++i) {
        y += (int8_t)next();
        x += (int8_t)next();
        *oam++ = (uint8_t)(y + 16);
        *oam++ = (uint8_t)(x + 8);
        *oam++ = next();
        *oam++ = next() & (colour ? 0x67 : 0x60); /* flips, and a colour palette */
    }
    for (; i < 40; ++i) {
        *oam = 0; /* off the screen */
        oam += 4;
    }
}

static void show_sprites(void) {
    uint8_t animate = 1, ticks = 0;
    uint8_t *blank = (uint8_t *)0x9000;
    uint16_t i;
    copy_out(tiles_at, (uint8_t *)0x8000, bank0_tiles << 4);
    /* The background: tile 0 of 0x9000, every pixel colour 0. */
    for (i = 0; i < 16; ++i) {
        blank[i] = 0;
    }
    for (i = 0; i < 1024; ++i) {
        ((uint8_t *)0x9800)[i] = 0;
    }
    if (colour) {
        BCPS = 0x80;
        BCPD = 0xFF; /* white */
        BCPD = 0x7F;
        VBK = 1;
        for (i = 0; i < 1024; ++i) {
            ((uint8_t *)0x9800)[i] = 0;
        }
        VBK = 0;
        load_palettes(&OCPS, &OCPD);
    }
    BGP = 0xE4;
    OBP0 = 0xE4;
    place_frame();
    copy_sprites();
    LCDC = (flags & FLAG_TALL) ? 0x87 : 0x83; /* on, background at 0x9000's tiles, sprites */
    for (;;) {
        wait_frame();
        copy_sprites();
        read_pad();
        if ((pressed & PAD_SELECT) && screens > 1) {
            return;
        }
        if (pressed & (PAD_A | PAD_B)) {
            animate = 0;
            frame = (pressed & PAD_A) ? (frame + 1 == width ? 0 : frame + 1)
                                      : (frame == 0 ? width - 1 : frame - 1);
        }
        if (pressed & PAD_START) {
            animate = 1;
        }
        if (animate && ++ticks == 16) {
            ticks = 0;
            frame = frame + 1 == width ? 0 : frame + 1;
        }
        if (held & PAD_RIGHT) {
            ++spot_x;
        }
        if (held & PAD_LEFT) {
            --spot_x;
        }
        if (held & PAD_DOWN) {
            ++spot_y;
        }
        if (held & PAD_UP) {
            --spot_y;
        }
        place_frame();
    }
}

/* A screen's descriptor, at `at` from the data's first byte: its fields read, its place and
   state made new. */
static void read_screen(uint32_t at) {
    screen_at = at;
    seek(at + 4);
    next(); /* the version */
    mode = next();
    flags = next();
    first_tile = next();
    bank0_tiles = next16();
    bank1_tiles = next16();
    width = next16();
    height = next16();
    palette_count = next();
    tiles_at = at + next24();
    map_at = at + next24();
    attributes_at = at + next24();
    palettes_at = at + next24();
    blank = next();
    has_blank = next();
    colour = in_colour && (flags & FLAG_COLOUR);
    if (in_colour && !colour) {
        grey_palettes();
    }
    view_x = view_y = origin_x = origin_y = 0;
    staged = 0;
    frame = 0;
    spot_x = 80;
    spot_y = 72;
}

void main(void) {
    uint8_t screen = 0;
    banked = REG(0x147) != 0;
    in_colour = boot_model == 0x11 && (REG(0x143) & 0x80);
    seek(3);
    if (next() == 'G') { /* a game's index */
        next();          /* the version */
        screens = next();
    }
    for (;;) {
        wait_frame();
        LCDC = 0;
        if (screens > 1) {
            seek(6 + (uint16_t)screen * 3);
            read_screen(next24());
        } else {
            read_screen(0);
        }
        if (mode == MODE_SPRITES) {
            show_sprites();
        } else {
            show_background();
        }
        screen = screen + 1 == screens ? 0 : screen + 1;
    }
}
