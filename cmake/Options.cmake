# Options shared by every target: language level, warnings, sanitizers.
option(COLVARO_BUILD_TESTS "Build the tests" ON)
option(COLVARO_BUILD_BENCH "Build the benchmarks" ON)
option(COLVARO_BUILD_GUI "Build the Qt application" ON)
option(COLVARO_BUILD_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(COLVARO_WERROR "Treat warnings as errors" OFF)
set(COLVARO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")

set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(tv_options INTERFACE)
target_compile_features(tv_options INTERFACE cxx_std_20)
target_compile_options(tv_options INTERFACE -Wall -Wextra -Wpedantic)
if(COLVARO_WERROR)
  target_compile_options(tv_options INTERFACE -Werror)
endif()
if(COLVARO_SANITIZE)
  target_compile_options(tv_options INTERFACE -fsanitize=${COLVARO_SANITIZE} -fno-omit-frame-pointer
                                              -fno-sanitize-recover=all)
  target_link_options(tv_options INTERFACE -fsanitize=${COLVARO_SANITIZE})
endif()
