# Writes the source file that defines the version text, run at every build
# (cmake -P with SOURCE_DIR, FALLBACK and OUTPUT). The file is rewritten
# only when the text changed, so an unchanged version rebuilds nothing.
include(${CMAKE_CURRENT_LIST_DIR}/torvo_version.cmake)
torvo_version_text(${SOURCE_DIR} ${FALLBACK} text)
set(contents "// Generated at build time from the git history; do not edit.\n#include \"console/settings.h\"\n\nconst char* const version_text = \"${text}\";\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${contents}")
  file(WRITE ${OUTPUT} "${contents}")
endif()
