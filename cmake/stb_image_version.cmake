# The decoding front is written against the decoder it guards: its pre-scan reads headers as
# the decoder does, and refuses the inputs that hurt the decoder, which differ by version. So
# a build names the version of stb_image.h it compiles, and takes only a version the tests
# have verified, unless told to take another.
#   in:  STB_INCLUDE_DIRS, the folder of stb_image.h
#   out: PINDREL_STB_VERSION, such as 2.27
# The verified versions are the rows of the pre-scan's table of versions, the one list of them.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../src/prescan/decoder_version.h version_rows
     REGEX "^    {\"[0-9]+\.[0-9]+\", ")
set(PINDREL_VERIFIED_STB_VERSIONS "")
foreach(row IN LISTS version_rows)
  string(REGEX MATCH "[0-9]+\\.[0-9]+" verified "${row}")
  list(APPEND PINDREL_VERIFIED_STB_VERSIONS ${verified})
endforeach()
if(NOT PINDREL_VERIFIED_STB_VERSIONS)
  message(FATAL_ERROR "no verified versions of stb_image.h in src/prescan/decoder_version.h")
endif()
option(PINDREL_ACCEPT_UNVERIFIED_STB
       "Build with a stb_image.h of a version the tests have not verified" OFF)

find_file(stb_image_header stb_image.h PATHS ${STB_INCLUDE_DIRS} NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT stb_image_header)
  message(FATAL_ERROR "stb_image.h is not in ${STB_INCLUDE_DIRS}")
endif()
# Its first line: "/* stb_image - v2.27 - public domain image loader - ...".
file(STRINGS ${stb_image_header} stb_version_line LIMIT_COUNT 1 REGEX "stb_image - v[0-9]+\\.[0-9]+")
string(REGEX MATCH "v([0-9]+\\.[0-9]+)" stb_version_match "${stb_version_line}")
set(PINDREL_STB_VERSION "${CMAKE_MATCH_1}")
string(REPLACE ";" ", " verified_list "${PINDREL_VERIFIED_STB_VERSIONS}")
if(NOT PINDREL_STB_VERSION)
  set(stb_problem "has no version line")
  set(PINDREL_STB_VERSION unknown)
elseif(NOT PINDREL_STB_VERSION IN_LIST PINDREL_VERIFIED_STB_VERSIONS)
  set(stb_problem "is version ${PINDREL_STB_VERSION}")
endif()
if(stb_problem)
  if(NOT PINDREL_ACCEPT_UNVERIFIED_STB)
    message(FATAL_ERROR
      "${stb_image_header} ${stb_problem}; pindrel is verified with stb_image ${verified_list}. "
      "Give one of those with -DPINDREL_STB_INCLUDE_DIR=FOLDER, or build with this one "
      "unverified with -DPINDREL_ACCEPT_UNVERIFIED_STB=ON.")
  endif()
  message(WARNING "stb_image: ${stb_image_header} ${stb_problem}, which pindrel is not "
                  "verified with (verified: ${verified_list}); building with it as asked")
else()
  message(STATUS "stb_image ${PINDREL_STB_VERSION}: ${stb_image_header}")
endif()
unset(stb_image_header CACHE)
