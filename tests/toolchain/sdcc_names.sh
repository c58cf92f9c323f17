#!/usr/bin/env bash
# Every name pindrel takes compiles: each word C, SDCC or the standard headers keep for
# themselves, and some that they do not, given as the array's name (and, for a sheet, as the
# base of its tables), is either refused as misuse or makes a source that SDCC compiles with
# no warning. The words are listed here from the C standards (C89 to C23), SDCC's manual and
# GBDK's <gb/metasprites.h>, apart from the tool's own lists.
#   sdcc_names.sh PINDREL
source "$(dirname "$0")/common.sh"
pindrel=$1
need sdcc

write_pgm 8 8 "$scratch/art.pgm"
words=(
    # C89, C99, C11, C23
    auto break case char const continue default do double else enum extern float for goto if
    int long register return short signed sizeof static struct switch typedef union unsigned
    void volatile while inline restrict _Bool _Complex _Imaginary _Alignas _Alignof _Atomic
    _Generic _Noreturn _Static_assert _Thread_local alignas alignof bool constexpr false
    nullptr static_assert thread_local true typeof typeof_unqual _BitInt _Decimal32
    _Decimal64 _Decimal128
    # SDCC's storage classes, qualifiers and extensions
    __at __asm __endasm __banked __nonbanked __bit __code __critical __data __idata __pdata
    __xdata __far __near __interrupt __naked __reentrant __sbit __sfr __sfr16 __sfr32 __trap
    __using __preserves_regs __sdcccall __z88dk_fastcall __z88dk_callee __builtin_offsetof
    _Pragma __func__ __typeof
    # macros every compile defines
    NULL __FILE__ __LINE__ __DATE__ __TIME__ __STDC__ __STDC_VERSION__ __STDC_HOSTED__ __SDCC
    __SDCC_sm83 __SDCC_VERSION_MAJOR __SDCC_REVISION
    # names that are no one's
    tiles level_map hero _x while_ Int WHILE
)
accepted=0
refused=0
for word in "${words[@]}"; do
    if "$pindrel" "$scratch/art.pgm" "$word" >"$scratch/named.c" 2>"$scratch/err"; then
        accepted=$((accepted + 1))
        sdcc -msm83 -c "$scratch/named.c" -o "$scratch/named.rel" 2>"$scratch/warnings" ||
            fail "pindrel took the name $word, and SDCC rejects its source: $(cat "$scratch/warnings")"
        [ ! -s "$scratch/warnings" ] || fail "SDCC warns on the name $word: $(cat "$scratch/warnings")"
    else
        status=$?
        [ "$status" = 2 ] || fail "the name $word: status $status, $(cat "$scratch/err")"
        refused=$((refused + 1))
    fi
done
[ "$accepted" = 7 ] || fail "$accepted names taken, where the 7 that are no one's should be"
echo "sdcc -msm83: $refused reserved names refused, $accepted others compiled"
