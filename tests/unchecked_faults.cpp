// Linked into the builds that show the box alone ends a run on the inputs the decoder is known
// to mishandle: the checks that keep it from them are off (decode/load.h).
#include "decode/load.h"

namespace pindrel {

const bool avoid_known_faults = false;

} // namespace pindrel
