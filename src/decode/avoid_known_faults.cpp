// Alone in its file: the builds for the tests that turn the checks off link their own
// definition first, and this one is then never pulled in from the library (load.h).
#include "decode/load.h"

namespace pindrel {

const bool avoid_known_faults = true;

} // namespace pindrel
