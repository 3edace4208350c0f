# The sanitizer build (VANTOREL_SANITIZE=ON, in a build folder of its own): everything
# compiled and linked with AddressSanitizer and UndefinedBehaviorSanitizer, undefined
# behaviour fatal, and the runtimes' defaults (cmake/SanitizerOptions.cpp) linked into every
# program, tests and the program the scripts start alike.
#
# A program started with LD_PRELOAD needs the ASan runtime first in that list:
#   LD_PRELOAD=${VANTOREL_ASAN_RUNTIME}:<library>
# VANTOREL_ASAN_RUNTIME is the compiler's libasan.so (empty in other builds).
set(VANTOREL_ASAN_RUNTIME "")
if(VANTOREL_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE VANTOREL_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  message(STATUS "Sanitizer build; ASan runtime: ${VANTOREL_ASAN_RUNTIME}")
endif()

# Called at the end of the top-level CMakeLists, once every program is defined.
function(vantorel_sanitize_programs)
  if(NOT VANTOREL_SANITIZE)
    return()
  endif()
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(kind ${t} TYPE)
    if(kind STREQUAL "EXECUTABLE")
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
    endif()
  endforeach()
endfunction()
