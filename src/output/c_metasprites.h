// A sprite sheet's frames as GBDK's metasprite tables:
//     const metasprite_t hero_metasprite0[] = {
//     	METASPR_ITEM(-16, -16, 0, 0x00),
//     	METASPR_ITEM(0, 8, 1, 0x20),
//     	METASPR_TERM
//     };
//     ...
//     const metasprite_t* const hero_metasprites[2] = {
//     	hero_metasprite0,
//     	hero_metasprite1
//     };
// each item the offset from the one before (dy, dx), the tile's number and the properties, as
// move_metasprite_ex() reads them. The source includes <gb/metasprites.h> first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pindrel {

struct sprite_item {
    std::int32_t dy;
    std::int32_t dx;
    std::uint8_t tile;
    std::uint8_t props;
};

inline constexpr std::string_view metasprites_include = "#include <gb/metasprites.h>\n";

// The name of frame k's table, and of the table of frames, for the base name.
std::string frame_name(std::string_view base, std::size_t k);
std::string frames_name(std::string_view base);

// Writes the tables as they come, frame by frame, in blocks; then, on `finish`, the table of
// the frames.
class metasprite_writer {
  public:
    metasprite_writer(std::FILE* out, std::string_view base) : out_(out), base_(base) {}
    void frame(std::span<const sprite_item> items);
    void finish();

  private:
    std::FILE* out_;
    std::string base_;
    std::string text_;
    std::size_t frames_ = 0;
};

} // namespace pindrel
