# libFuzzer targets for the command file reader and number parsing. They need clang++
# with the fuzzer runtime; without it they are left out. Each is built with address and
# undefined-behaviour checks, and a CTest test runs it for a few seconds over its corpus
# (new inputs go to a folder in the build tree, never into the sources).
# The sanitizer build leaves them out: they carry the same sanitizers in the normal build.
find_program(VANTOREL_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(VANTOREL_SANITIZE)
  message(STATUS "Sanitizer build: fuzzers left out (they run, sanitized, in the normal build)")
elseif(VANTOREL_CLANGXX)
  set(_fuzz_src ${CMAKE_CURRENT_LIST_DIR})
  set(_fuzz_probe ${CMAKE_BINARY_DIR}/fuzz_probe.cpp)
  file(WRITE ${_fuzz_probe}
    "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(
    COMMAND ${VANTOREL_CLANGXX} -fsanitize=fuzzer,address,undefined ${_fuzz_probe} -o ${CMAKE_BINARY_DIR}/fuzz_probe
    RESULT_VARIABLE _fuzz_probe_result OUTPUT_QUIET ERROR_QUIET)
  if(_fuzz_probe_result EQUAL 0)
    function(vantorel_fuzzer name)
      cmake_parse_arguments(F "" "" "SOURCES;HEADERS" ${ARGN})
      # In a folder of its own: a file named like its target would make the target
      # depend on itself.
      set(out ${CMAKE_BINARY_DIR}/fuzzers/fuzz_${name})
      add_custom_command(OUTPUT ${out}
        COMMAND ${VANTOREL_CLANGXX} -std=c++20 -O1 -g -fno-omit-frame-pointer
                -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                -I${CMAKE_SOURCE_DIR}/src ${F_SOURCES} -o ${out}
        DEPENDS ${F_SOURCES} ${F_HEADERS}
        COMMENT "Building fuzzer fuzz_${name}"
        VERBATIM)
      add_custom_target(fuzz_${name} ALL DEPENDS ${out})
      set(work ${CMAKE_BINARY_DIR}/fuzz_corpus/${name})
      set(artifacts ${CMAKE_BINARY_DIR}/fuzz_artifacts/)
      file(MAKE_DIRECTORY ${work} ${artifacts} ${CMAKE_BINARY_DIR}/fuzzers)
      include(${CMAKE_SOURCE_DIR}/tests/support/isolated.cmake)
      add_test(NAME fuzz_${name}
        COMMAND ${VANTOREL_ISOLATED} ${out} -max_total_time=5 -timeout=10 -rss_limit_mb=2048 -print_final_stats=0
                -artifact_prefix=${artifacts}
                ${work} ${_fuzz_src}/corpus/${name})
      set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 120)
    endfunction()

    vantorel_fuzzer(command_file
      SOURCES ${_fuzz_src}/CommandFileFuzz.cpp ${CMAKE_SOURCE_DIR}/src/window/CommandFile.cpp
      HEADERS ${CMAKE_SOURCE_DIR}/src/window/CommandFile.h)
    vantorel_fuzzer(numbers
      SOURCES ${_fuzz_src}/NumbersFuzz.cpp ${CMAKE_SOURCE_DIR}/src/sequences/Numbers.cpp
      HEADERS ${CMAKE_SOURCE_DIR}/src/sequences/Numbers.h)
  else()
    message(STATUS "clang++ cannot link -fsanitize=fuzzer: fuzzers left out")
  endif()
else()
  message(STATUS "clang++ not found: fuzzers left out")
endif()
