;; The viewer's start: the vectors, the cartridge header's place (pindrel writes the header),
;; and the start-up: the Game Boy's model kept, the stack set, memory made ready for C, the
;; routine that copies sprites to the screen's object memory put in high RAM, then main. Its
;; data (C's variables) begin at 0xC100: the page at 0xC000 is the sprites' shadow.

        .globl  _main
        .globl  _boot_model
        .globl  _copy_sprites

        .area   _HEADER (ABS)

        .org    0x00
        ret
        .org    0x08
        ret
        .org    0x10
        ret
        .org    0x18
        ret
        .org    0x20
        ret
        .org    0x28
        ret
        .org    0x30
        ret
        .org    0x38
        ret
        ;; Interrupts stay disabled: the viewer waits for each frame itself.
        .org    0x40
        reti
        .org    0x48
        reti
        .org    0x50
        reti
        .org    0x58
        reti
        .org    0x60
        reti

        .org    0x100
        nop
        jp      start
        ;; 0x104 to 0x14F: the logo, title, flags and checksums, which pindrel writes.

        .org    0x150
start:
        di
        ld      sp, #0xE000
        push    af                      ; the model: 0x11 on a Game Boy Color

        ;; Memory of C's that starts as zero, then that starts as its initial values.
        ld      hl, #s__DATA
        ld      bc, #l__DATA
        call    clear
        ld      hl, #s__BSS
        ld      bc, #l__BSS
        call    clear
        ld      de, #s__INITIALIZED
        ld      hl, #s__INITIALIZER
        ld      bc, #l__INITIALIZER
copy:
        ld      a, b
        or      a, c
        jr      z, copied
        ld      a, (hl+)
        ld      (de), a
        inc     de
        dec     bc
        jr      copy
copied:
        pop     af
        ld      (_boot_model), a
        call    gsinit
        ;; The sprite copy runs from high RAM: the rest of memory is not read while it copies.
        ld      hl, #dma_routine
        ld      de, #0xFF80
        ld      c, #dma_end - dma_routine
to_hram:
        ld      a, (hl+)
        ld      (de), a
        inc     de
        dec     c
        jr      nz, to_hram

        call    _main
halted:
        halt
        jr      halted

clear:
        ld      a, b
        or      a, c
        ret     z
        xor     a, a
        ld      (hl+), a
        dec     bc
        jr      clear

;; Copied to 0xFF80: starts the copy of 160 bytes from (A << 8) to the object memory, and waits
;; the 160 microseconds it takes.
dma_routine:
        ldh     (0x46), a
        ld      a, #40
dma_wait:
        dec     a
        jr      nz, dma_wait
        ret
dma_end:

        .area   _HOME
        .area   _CODE
        .area   _INITIALIZER
        .area   _GSINIT
        .area   _GSFINAL
        .area   _DATA
        .area   _INITIALIZED
        .area   _BSEG
        .area   _BSS
        .area   _HEAP

        .area   _GSINIT
gsinit::
        .area   _GSFINAL
        ret

        .area   _CODE
;; copy_sprites(): the shadow of the object memory, at 0xC000, to the screen's.
_copy_sprites::
        ld      a, #0xC0
        jp      0xFF80

        .area   _DATA
_boot_model::
        .ds     1
