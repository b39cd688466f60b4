# cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<identifier> -P embed_script.cmake
# Writes OUTPUT, a C++ header that holds the bytes of INPUT as `tessarka::scripts::<NAME>`, a
# std::string_view over a char array (every byte kept as it is, no escaping rules to get wrong).
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
       "\\1\n    " hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(RELATIVE_PATH shown "${CMAKE_CURRENT_LIST_DIR}/.." "${INPUT}")
set(text "// Generated at build time from ${shown}: its text, byte for byte. Do not edit.
#pragma once

#include <string_view>

namespace tessarka::scripts {

inline constexpr char ${NAME}_text[] = {
    ${bytes}'\\0'};
inline constexpr std::string_view ${NAME}{${NAME}_text, sizeof ${NAME}_text - 1};

}  // namespace tessarka::scripts
")
# Rewrite only on a change, so that a rebuild does not recompile what includes the header.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
