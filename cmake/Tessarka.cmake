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
