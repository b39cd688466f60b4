# Shared compile settings and helpers for every target of the project.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

add_library(tessarka_options INTERFACE)
target_compile_options(tessarka_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(TESSARKA_WERROR)
  target_compile_options(tessarka_options INTERFACE -Werror)
endif()
target_include_directories(tessarka_options INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tessarka_options INTERFACE Threads::Threads)
if(TESSARKA_DEV_BUILD)
  target_compile_definitions(tessarka_options INTERFACE TESSARKA_DEV_BUILD=1)
endif()

# The test programs are large and carry debug info; lld links them several times faster than the
# default linker (scripts/install-deps installs it). -DTESSARKA_LLD=OFF keeps the default one.
option(TESSARKA_LLD "Link with lld when it is installed" ON)
if(TESSARKA_LLD)
  find_program(TESSARKA_LLD_PROGRAM ld.lld)
  if(TESSARKA_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(TESSARKA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tessarka_library(name SOURCES ... [LIBS ...]): a static library of the project.
function(tessarka_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tessarka_options ${ARG_LIBS})
endfunction()

# tessarka_test(name SOURCES ... [LIBS ...]): a GoogleTest executable whose tests ctest discovers.
find_package(GTest REQUIRED)
include(GoogleTest)
function(tessarka_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessarka_options ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESSARKA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TESSARKA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TESSARKA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tessarka_bench(name SOURCES ... [LIBS ...]): a Google Benchmark executable (run by `make bench`).
function(tessarka_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessarka_options ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    TESSARKA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TESSARKA_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# tessarka_embed_scripts(target FILES a.js ...): the scripts a target injects into pages. Each file's
# text becomes a header generated at build time, "<its path below src/>.h" (for example
# "main/tabs/scripts/tab_reporter.js.h"), holding it as `tessarka::scripts::<file name as an
# identifier>` (tab_reporter_js). Nothing is read at run time.
set(TESSARKA_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/embed_script.cmake")
function(tessarka_embed_scripts target)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/generated/scripts")
  foreach(file ${ARG_FILES})
    get_filename_component(input "${file}" ABSOLUTE)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}/src" "${input}")
    get_filename_component(name "${input}" NAME)
    string(MAKE_C_IDENTIFIER "${name}" symbol)
    set(output "${root}/${relative}.h")
    add_custom_command(OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" "-DINPUT=${input}" "-DOUTPUT=${output}" "-DNAME=${symbol}"
              -P "${TESSARKA_EMBED_SCRIPT}"
      DEPENDS "${input}" "${TESSARKA_EMBED_SCRIPT}"
      COMMENT "Embedding src/${relative}"
      VERBATIM)
    target_sources(${target} PRIVATE "${output}")
  endforeach()
  target_include_directories(${target} PRIVATE "${root}")
endfunction()
