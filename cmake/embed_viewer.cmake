# The viewer's first bank as a C++ array (src/rom/viewer/, built by SDCC): the bytes pindrel
# writes at the start of every ROM. The program must fit its first bank: the second, where the
# ROM's data go, must be as the linker left it, empty.
#   cmake -DIN=viewer.gb -DOUT=viewer_rom.cpp -P embed_viewer.cmake
file(READ "${IN}" bytes HEX)
string(LENGTH "${bytes}" digits)
if(NOT digits EQUAL 65536)
  message(FATAL_ERROR "the viewer is not 32 KB: ${IN}")
endif()
string(SUBSTRING "${bytes}" 32768 32768 second_bank)
string(REGEX REPLACE "ff" "" left "${second_bank}")
if(NOT left STREQUAL "")
  message(FATAL_ERROR "the viewer does not fit its first bank")
endif()
string(SUBSTRING "${bytes}" 0 32768 first_bank)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," values "${first_bank}")
file(WRITE "${OUT}" "// Made when pindrel is built (cmake/embed_viewer.cmake): the viewer's first bank.\n"
  "#include \"rom/viewer.h\"\n\nnamespace pindrel {\n\nconst std::uint8_t viewer_program[16384] = {\n${values}};\n\n} // namespace pindrel\n")
