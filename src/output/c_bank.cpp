/*
 * Builds the lines that place a GBDK source in a bank, each string ending in a blank line so that
 * more text can follow directly.
 */
#include "output/c_bank.h"

namespace pindrel {

std::string bank_pragma(unsigned bank) {
    return "#pragma bank " + std::to_string(bank) + "\n\n";
}

std::string bank_reference(std::string_view name) {
    return std::string("BANKREF(").append(name).append(")\n\n");
}

std::string bank_reference_extern(std::string_view name) {
    return std::string("BANKREF_EXTERN(").append(name).append(")\n\n");
}

} // namespace pindrel
