#include "run/run.h"

#include <cerrno>

#include "input/input.h"
#include "output/c_array.h"
#include "output/c_metasprites.h"
#include "platform/platform.h"
#include "run/header.h"
#include "run/messages.h"

namespace pindrel {

namespace {

// The help text, then the options.
void print_info(std::FILE* out) {
    std::fputs(text::help, out);
    std::fputs("\n\n", out);
    std::fputs(text::options, out);
}

} // namespace

conversion convert_request(const request& asked, const request_bytes& bytes,
                           const platform::output_files* files) {
    // Bytes that could not be read, or none at all, are refused before the box is made.
    const auto unread = [](const std::optional<std::span<const std::uint8_t>>& read) {
        conversion refused;
        refused.reason = !read ? refusal::cannot_read : read->empty() ? refusal::empty
                                                                       : refusal::none;
        return refused;
    };
    if (auto image = unread(bytes.image); image.reason != refusal::none) {
        return image;
    }
    if (auto set = unread(bytes.tileset); !asked.tileset_path.empty() && set.reason != refusal::none) {
        conversion no_tileset;
        no_tileset.what = conversion::outcome::tileset_refused;
        no_tileset.tileset = std::make_shared<conversion>(std::move(set));
        return no_tileset;
    }
    // A run the box ends, by a fault or out of processor time, ends as a file the decoder
    // could not read.
    const std::string cannot_open = unable_to_decode(asked.image_path, asked.handed_bytes);
    platform::box box({cannot_open, exit_failure}, {cannot_open, exit_failure});
    return convert_image(*bytes.image, asked.options, {&box, files}, bytes.tileset);
}

int tell_misuse(const problem& wrong, std::FILE* err) {
    std::fputs(message_for(wrong).c_str(), err);
    return exit_usage;
}

namespace {

// Whether everything written to `stream` reached it; where it did not, the message, and the
// status: a file's path is named with the reason, standard output (an empty path) is not, and a
// reader of standard output gone away ends the run quietly.
int check_written(std::FILE* stream, const std::string& path, std::FILE* err) {
    if (std::fflush(stream) == 0 && !std::ferror(stream)) {
        return exit_ok;
    }
    // Every write after the first failure fails too, and the last says why.
    const int error = errno;
    if (path.empty() && platform::broken_pipe(error)) {
        return exit_reader_gone;
    }
    std::fputs(path.empty() ? text::unable_to_write : unable_to_write(path, error).c_str(), err);
    return exit_failure;
}

} // namespace

int report(const request& asked, const conversion& result, std::FILE* out, std::FILE* header,
           std::FILE* err) {
    if (result.what != conversion::outcome::converted) {
        std::fputs(message_for(result, asked).c_str(), err);
        return exit_failure;
    }
    if (asked.options.metasprites) {
        std::fwrite(metasprites_include.data(), 1, metasprites_include.size(), out);
    }
    // None where every tile is a tileset's, or every frame of a sheet empty: C has no empty array.
    if (!result.tiles.empty()) {
        write_c_array(out, asked.array_name, result.tiles);
    }
    if (asked.options.metasprites) {
        metasprite_writer tables(out, metasprite_base(asked.array_name));
        std::vector<sprite_item> items;
        for (std::size_t k = 0; k < result.frames.size(); ++k) {
            items.clear();
            for (const auto& item : result.frames[k]) {
                items.push_back({item.dy, item.dx, item.tile, item.props});
            }
            tables.frame(items);
        }
        tables.finish();
    }
    if (asked.options.map) {
        // A row of the map a line.
        write_c_array(out, asked.map_name, result.map,
                      static_cast<std::size_t>(result.image().width / 8));
    }
    if (const int status = check_written(out, asked.output_path, err); status != exit_ok) {
        return status;
    }
    if (header) {
        const std::string text = header_text(asked, result);
        std::fwrite(text.data(), 1, text.size(), header);
        if (const int status = check_written(header, asked.header_path, err); status != exit_ok) {
            return status;
        }
    }
    std::fputs(note_for(result).c_str(), err);
    return exit_ok;
}

int convert_and_write(const request& asked, const request_bytes& bytes, std::FILE* out,
                      std::FILE* err) {
    std::vector<std::string> paths;
    for (const std::string& path : {asked.output_path, asked.header_path}) {
        if (!path.empty()) {
            paths.push_back(path);
        }
    }
    if (!bytes.image || (!asked.tileset_path.empty() && !bytes.tileset)) {
        return report(asked, convert_request(asked, bytes), out, nullptr, err);
    }
    const auto tell = [&](const platform::write_failure& failure) {
        std::fputs(unable_to_write(paths[failure.file], failure.error).c_str(), err);
        return exit_failure;
    };
    // Prepared before the box closes; removed, unless named into place at the end.
    platform::output_files files;
    if (!paths.empty()) {
        if (const auto failure = files.prepare(paths)) {
            return tell(*failure);
        }
    }
    const conversion result = convert_request(asked, bytes, &files);
    std::FILE* source = asked.output_path.empty() ? out : files.stream(0);
    std::FILE* header = asked.header_path.empty() ? nullptr : files.stream(paths.size() - 1);
    const int status = report(asked, result, source, header, err);
    if (status == exit_ok && !paths.empty()) {
        if (const auto failure = files.commit()) {
            return tell(*failure);
        }
    }
    return status;
}

int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    const command cmd = parse_arguments(args);
    switch (cmd.what) {
    case action::help:
        print_info(out);
        return exit_ok;
    case action::version:
        std::fputs(version_text().c_str(), out);
        return exit_ok;
    case action::misuse:
        return tell_misuse(cmd.wrong, err);
    case action::convert:
        break;
    }
    // Every image read whole before the box closes.
    const auto input = read_input(cmd.asked.image_path);
    const auto tileset =
        cmd.asked.tileset_path.empty() ? std::nullopt : read_input(cmd.asked.tileset_path);
    const auto bytes_of = [](const std::optional<input_bytes>& read) {
        return read ? std::optional(read->bytes()) : std::nullopt;
    };
    return convert_and_write(cmd.asked, {bytes_of(input), bytes_of(tileset)}, out, err);
}

} // namespace pindrel
