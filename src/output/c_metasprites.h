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

// Writes the tables as they come, frame by frame, in blocks; then, on `finish`, the table of
// the frames. Frame k's table is named `frame_prefix` and k; the table of the frames, `frames`.
class metasprite_writer {
  public:
    metasprite_writer(std::FILE* out, std::string_view frame_prefix, std::string_view frames)
        : out_(out), frame_prefix_(frame_prefix), frames_name_(frames) {}
    void frame(std::span<const sprite_item> items);
    void finish();

  private:
    std::string frame_name(std::size_t k) const { return frame_prefix_ + std::to_string(k); }

    std::FILE* out_;
    std::string frame_prefix_;
    std::string frames_name_;
    std::string text_;
    std::size_t frames_ = 0;
};

} // namespace pindrel
