// Sanitized builds only.
//  - A sanitizer that finds an error aborts, so that an error in the decoder ends the run as
//    any other fault while decoding does: with the unable-to-open message, after the report.
//  - Checking for leaks at exit stops the process's threads with ptrace, which the decoder's
//    sandbox refuses; the decoding and the conversion are leak-checked in process instead, by
//    the tests that call them and by the fuzzer.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0:abort_on_error=1";
}

extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:print_stacktrace=1";
}
