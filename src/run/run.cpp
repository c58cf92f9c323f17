#include "run/run.h"

#include <cerrno>
#include <functional>

#include "input/input.h"
#include "platform/platform.h"
#include "run/header.h"
#include "run/messages.h"
#include "output/c_palettes.h"
#include "run/names.h"
#include "run/rom.h"
#include "run/source.h"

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
    if (auto given = unread(bytes.palettes);
        !asked.given_palettes_path.empty() && given.reason != refusal::none) {
        given.what = conversion::outcome::palettes_refused;
        given.palettes_reason = given.reason;
        given.reason = refusal::none;
        return given;
    }
    // A run the box ends, by a fault or out of processor time, ends as a file the decoder
    // could not read.
    const std::string cannot_open = unable_to_decode(asked.image_path, asked.handed_bytes);
    platform::box box({cannot_open, exit_failure}, {cannot_open, exit_failure});
    return convert_image(*bytes.image, asked.options, {&box, files}, bytes.tileset,
                         bytes.palettes);
}

int tell_misuse(const problem& wrong, std::FILE* err) {
    std::fputs(message_for(wrong).c_str(), err);
    std::fputs(note_for(wrong).c_str(), err);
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

int report(const request& asked, const conversion& result, const output_streams& to,
           std::FILE* err) {
    if (result.what != conversion::outcome::converted) {
        std::fputs(message_for(result, asked).c_str(), err);
        std::fputs(note_for(result).c_str(), err);
        return exit_failure;
    }
    if (const auto bytes = beyond_bank(asked, result)) {
        std::fputs(pindrel::beyond_bank(*bytes, asked.bank).c_str(), err);
        return exit_failure;
    }
    const output_names names = names_of(asked);
    const auto text = [](const std::string& written) {
        return [written](std::FILE* stream) {
            std::fwrite(written.data(), 1, written.size(), stream);
        };
    };
    const auto raw = [](std::span<const std::uint8_t> bytes) {
        return [bytes](std::FILE* stream) { std::fwrite(bytes.data(), 1, bytes.size(), stream); };
    };
    // Each output asked for, written and checked in turn.
    const struct {
        std::FILE* stream;
        const std::string& path;
        std::function<void(std::FILE*)> write;
    } outputs[] = {
        {to.source, asked.output_path,
         [&](std::FILE* stream) { write_source(stream, asked, names, result); }},
        {to.header, asked.header_path,
         to.header ? text(header_text(asked, result)) : std::function<void(std::FILE*)>()},
        {to.tiles, asked.tiles_path, raw(result.tiles)},
        {to.map, asked.map_path, raw(result.map)},
        {to.attributes, asked.attributes_path, raw(result.attributes)},
        {to.palettes, asked.palettes_path, text(raw_palettes(result.palette_colours()))},
        {to.rom, asked.rom_path,
         [&](std::FILE* stream) {
             const auto rom = rom_of(asked, result);
             std::fwrite(rom.data(), 1, rom.size(), stream);
         }},
    };
    for (const auto& output : outputs) {
        if (!output.stream) {
            continue;
        }
        output.write(output.stream);
        if (const int status = check_written(output.stream, output.path, err); status != exit_ok) {
            return status;
        }
    }
    std::fputs(note_for(result).c_str(), err);
    return exit_ok;
}

int convert_and_write(const request& asked, const request_bytes& bytes, std::FILE* out,
                      std::FILE* err) {
    // The files asked for, in the options' order, and where each one's stream goes.
    output_streams to;
    std::vector<std::string> paths;
    std::vector<std::FILE**> streams;
    for (const auto& [path, stream] : {std::pair{&asked.output_path, &to.source},
                                       {&asked.header_path, &to.header},
                                       {&asked.tiles_path, &to.tiles},
                                       {&asked.map_path, &to.map},
                                       {&asked.attributes_path, &to.attributes},
                                       {&asked.palettes_path, &to.palettes},
                                       {&asked.rom_path, &to.rom}}) {
        if (!path->empty()) {
            paths.push_back(*path);
            streams.push_back(stream);
        }
    }
    // Standard output takes the C source, unless it goes to a file or only raw files are asked
    // for.
    const bool raw_only =
        asked.output_path.empty() &&
        (!asked.tiles_path.empty() || !asked.map_path.empty() || !asked.attributes_path.empty() ||
         !asked.palettes_path.empty() || !asked.rom_path.empty());
    if (!bytes.image || (!asked.tileset_path.empty() && !bytes.tileset) ||
        (!asked.given_palettes_path.empty() && !bytes.palettes)) {
        return report(asked, convert_request(asked, bytes), {raw_only ? nullptr : out}, err);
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
    for (std::size_t i = 0; i < paths.size(); ++i) {
        *streams[i] = files.stream(i);
    }
    if (asked.output_path.empty() && !raw_only) {
        to.source = out;
    }
    const int status = report(asked, result, to, err);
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
    if (const auto wrong = check_files(cmd.asked, platform::identify)) {
        return tell_misuse(wrong, err);
    }
    // Every image read whole before the box closes.
    const auto input = read_input(cmd.asked.image_path);
    const auto read_named = [](const std::string& path) {
        return path.empty() ? std::nullopt : read_input(path);
    };
    const auto tileset = read_named(cmd.asked.tileset_path);
    const auto palettes = read_named(cmd.asked.given_palettes_path);
    const auto bytes_of = [](const std::optional<input_bytes>& read) {
        return read ? std::optional(read->bytes()) : std::nullopt;
    };
    return convert_and_write(cmd.asked, {bytes_of(input), bytes_of(tileset), bytes_of(palettes)},
                             out, err);
}

} // namespace pindrel
