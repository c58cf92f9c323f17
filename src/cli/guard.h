// Runs the decoder where its failures cannot take the tool down with it.
//
// The image decoder has known inputs that crash it or make it loop forever. The whole
// conversion therefore runs in a child process that reports its progress; the parent kills it
// when decoding overruns a deadline that grows with the pixel count the image's header claims,
// and turns a crash or a kill during decoding into an ordinary "cannot open" failure. Once the
// child says the decoding is done, no deadline applies: writing the output may wait on a slow
// reader.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace pindrel {

// How long decoding may take: `base` whatever the image, plus `per_pixel` for each pixel that
// its header claims. The defaults allow some 20 times the decoder's slowest rate.
struct decode_deadline {
    std::chrono::milliseconds base{3000};
    std::chrono::nanoseconds per_pixel{250};
};

// Handed to the guarded work to tell the parent how far decoding has come: first the claimed
// pixel count, then that decoding is done.
struct decode_progress {
    int fd = -1;
    void claimed(std::uint64_t pixels) const;
    void decoded() const;
};

// Runs `work` in a child process and returns the exit status it ended with. Empty when the
// child died or overran the deadline before reporting `decoded`. A signal that ends the child
// later (a closed pipe, say) ends this process the same way.
std::optional<int> run_guarded(const std::function<int(const decode_progress&)>& work,
                               decode_deadline deadline = {});

} // namespace pindrel
