// What a run tells beside a conversion, from the conversion alone: the notes that the command
// line, the library and the page each show, where the pictures that call for them are too large
// or too rare to make in a test (a palette search out of its steps).
#include <gtest/gtest.h>

#include "run/messages.h"

namespace {

using pindrel::conversion;

TEST(Notes, BesideAConversion) {
    conversion plain;
    plain.what = conversion::outcome::converted;
    EXPECT_EQ(pindrel::note_for(plain), "");
    // Palettes the search found within its steps, more than it proved are needed.
    conversion unproved;
    unproved.what = conversion::outcome::converted;
    unproved.palettes.resize(8);
    unproved.palettes_needed = 7;
    unproved.proved = false;
    EXPECT_EQ(pindrel::note_for(unproved),
              "(;^_^) Note: 8 palettes, the fewest the search found within its steps; it proved "
              "that at least 7 are needed.\n");
    // A sheet of opaque art: its pixels of colour 0, which sprites do not draw; both told.
    unproved.undrawn = 1;
    EXPECT_EQ(pindrel::note_for(unproved),
              "(;^_^) Note: 1 pixel is color 0, which a sprite does not draw; --transparent makes "
              "pixels of alpha 0 see-through, --transparent=#RRGGBB those of a key color.\n"
              "(;^_^) Note: 8 palettes, the fewest the search found within its steps; it proved "
              "that at least 7 are needed.\n");
}

} // namespace
