/*
 * Decodes a batch of inputs in order, in three stages: every input is judged, the box, if there is
 * one, is closed, and only then does the decoder run. One refused input stops the whole batch
 * before decoding. Pictures are decoded in the channels asked for first, and a second time in
 * colour if the caller's callback wants it.
 */
#include "decode/load.h"

#include "decode/limits.h"
#include "stb/decoder_memory.h"

namespace pindrel {

namespace {

// An input judged before anything is decoded: its pre-scan and budgets, or why it is refused.
struct judged {
    prescan scan;
    // Keeps its defaults, with no processor time, when the format or a fault refuses the input
    // first.
    decode_limits limits;
    refusal reason = refusal::none;
};

judged judge(std::span<const std::uint8_t> bytes, bool colour) {
    judged input;
    input.scan = prescan_input(bytes);
    if (input.scan.format == image_format::none) {
        input.reason = refusal::not_an_image;
        return input;
    }
    if (!avoid_known_faults) {
        input.scan.fault = decoder_fault::none;
        input.scan.reading = decoder_reading::grey;
    }
    if (input.scan.fault != decoder_fault::none) {
        input.reason = refusal_for(input.scan.fault);
        return input;
    }
    input.limits = limits_for(input.scan, bytes.size(), colour);
    if (!input.limits.claim_fits) {
        input.reason = refusal::claim_beyond_bytes;
    }
    return input;
}

} // namespace

std::vector<decode_result> load_images(std::span<const std::span<const std::uint8_t>> inputs,
                                       const load_options& options) {
    std::vector<judged> judged_inputs;
    std::chrono::milliseconds cpu_time{0};
    for (const auto bytes : inputs) {
        judged_inputs.push_back(judge(bytes, options.colour));
        // The box is closed once for the batch, so it gets the sum: two inputs of a million pixels
        // each, at 3.25 s, make 6.5 s.
        cpu_time += judged_inputs.back().limits.cpu_time;
    }
    std::vector<decode_result> results(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (judged_inputs[i].reason != refusal::none) {
            // Only the first refused input in order gets its reason; the other results stay as
            // constructed.
            results[i].reason = judged_inputs[i].reason;
            return results; // nothing is decoded
        }
    }
    if (options.box && !options.box->close(cpu_time, options.files)) {
        // A failure of the box belongs to no one input and is reported in the first result, so the
        // batch must not be empty.
        results[0].reason = refusal::no_sandbox;
        return results;
    }
    auto decode = [&] {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            decoder_memory::set_budget(judged_inputs[i].limits.memory_bytes);
            results[i] = decode_grey(inputs[i], judged_inputs[i].scan, options.colour);
            if (!results[i].image) {
                return; // the rest are not decoded
            }
        }
        // Reached only when every input has decoded. The first picture alone is shown to the
        // callback, and its answer holds for the whole batch.
        if (options.colour || !options.again_in_colour ||
            !options.again_in_colour(*results[0].image)) {
            return;
        }
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // Beside the pictures decoded already, which the decoder's memory still holds.
            const auto limits = limits_for(judged_inputs[i].scan, inputs[i].size(), true);
            decoder_memory::set_budget(decoder_memory::in_use() + limits.memory_bytes);
            results[i].in_colour = decode_grey(inputs[i], judged_inputs[i].scan, true).image;
            // The pictures from the first pass stay in `results` even if this one fails.
            if (!results[i].in_colour) {
                return;
            }
        }
    };
    if (options.box) {
        options.box->decode(decode);
    } else {
        decode();
    }
    return results;
}

decode_result load_image(std::span<const std::uint8_t> bytes, const load_options& options) {
    const std::span<const std::uint8_t> inputs[] = {bytes};
    // load_images returns one result for each input, also when it refuses, so element 0 exists.
    return std::move(load_images(inputs, options)[0]);
}

} // namespace pindrel
