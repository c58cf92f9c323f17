// Sanitized builds only. Checking for leaks at exit stops the process's threads with ptrace,
// which the decoder's sandbox refuses; the decoding and the conversion are leak-checked in
// process instead, by the tests that call them and by the fuzzer.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
