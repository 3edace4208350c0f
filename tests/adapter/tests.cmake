# The emulated adapter (libvantorel_adapter.so, loaded with LD_PRELOAD; never linked into
# vantorel) and the tests, labelled "adapter", that run the real-device path of the port
# control on a pseudo-terminal against the simulated board's chips through it.
if(VANTOREL_GUI)
  set_target_properties(vantorel_bus vantorel_testboard PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(vantorel_adapter SHARED ${CMAKE_CURRENT_LIST_DIR}/EmulatedAdapter.cpp)
  target_link_libraries(vantorel_adapter PRIVATE vantorel_testboard ${CMAKE_DL_LIBS})
  target_include_directories(vantorel_adapter PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  # Only the C library calls it stands in front of and its control functions are exported;
  # its copy of the board stays its own.
  set_target_properties(vantorel_adapter PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/adapter)
  target_link_options(vantorel_adapter PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)
  set(VANTOREL_ADAPTER_LIBRARY ${CMAKE_BINARY_DIR}/adapter/libvantorel_adapter.so)

  # A build with AddressSanitizer needs its runtime first in LD_PRELOAD. It is found from the
  # compiler when the flags ask for -fsanitize=address; VANTOREL_SANITIZER_RUNTIME overrides.
  get_directory_property(vantorel_dir_options COMPILE_OPTIONS)
  get_directory_property(vantorel_dir_link_options LINK_OPTIONS)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" vantorel_build_type)
  set(vantorel_all_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${vantorel_build_type}} ${CMAKE_EXE_LINKER_FLAGS}")
  string(APPEND vantorel_all_flags " ${vantorel_dir_options} ${vantorel_dir_link_options}")
  if(NOT DEFINED VANTOREL_SANITIZER_RUNTIME)
    set(VANTOREL_SANITIZER_RUNTIME "")
    if(vantorel_all_flags MATCHES "-fsanitize=[^ ;]*address")
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                      OUTPUT_VARIABLE VANTOREL_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
  endif()
  if(VANTOREL_SANITIZER_RUNTIME)
    set(VANTOREL_ADAPTER_PRELOAD "${VANTOREL_SANITIZER_RUNTIME}:${VANTOREL_ADAPTER_LIBRARY}")
  else()
    set(VANTOREL_ADAPTER_PRELOAD "${VANTOREL_ADAPTER_LIBRARY}")
  endif()

  file(GLOB adapter_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  list(REMOVE_ITEM adapter_test_srcs ${CMAKE_CURRENT_LIST_DIR}/EmulatedAdapter.cpp)
  add_executable(adapter_tests ${adapter_test_srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestHomeTest.cpp)
  # Discovery and every test run in a home of their own, as every test program does; only
  # the test program itself gets the adapter, not the script that makes its home.
  include(${CMAKE_SOURCE_DIR}/tests/support/isolated.cmake)
  set_target_properties(adapter_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "${VANTOREL_ISOLATED};env;LD_PRELOAD=${VANTOREL_ADAPTER_PRELOAD}")
  target_include_directories(adapter_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(adapter_tests PRIVATE vantorel_window Qt6::Test GTest::gtest GTest::gmock
                        GTest::gtest_main ${CMAKE_DL_LIBS})
  add_dependencies(adapter_tests vantorel_adapter)
  gtest_discover_tests(adapter_tests DISCOVERY_TIMEOUT 60 PROPERTIES
    LABELS adapter
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  # bench/adapter.cpp starts itself again with the adapter preloaded.
  if(TARGET bench_adapter)
    target_include_directories(bench_adapter PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(bench_adapter PRIVATE VANTOREL_ADAPTER_PRELOAD="${VANTOREL_ADAPTER_PRELOAD}")
    target_link_libraries(bench_adapter PRIVATE ${CMAKE_DL_LIBS})
    add_dependencies(bench_adapter vantorel_adapter)
  endif()
endif()

# The program itself under Xvfb with port 1 on a pseudo-terminal behind the adapter.
# Clicks and closes with the xwindow tool of tests/window (made there under the same conditions).
find_package(X11)
find_program(VANTOREL_ADAPTER_XVFB_RUN xvfb-run)
if(VANTOREL_GUI AND TARGET vantorel AND X11_FOUND AND VANTOREL_ADAPTER_XVFB_RUN)
  add_executable(pty_host ${CMAKE_CURRENT_LIST_DIR}/tools/pty_host.cpp)
  include(${CMAKE_SOURCE_DIR}/tests/support/isolated.cmake)
  add_test(NAME adapter_program
           COMMAND ${VANTOREL_ISOLATED} ${VANTOREL_ADAPTER_XVFB_RUN} -a -s "-screen 0 1024x768x24"
                   bash ${CMAKE_CURRENT_LIST_DIR}/program_test.sh
                   $<TARGET_FILE:vantorel> $<TARGET_FILE:xwindow> $<TARGET_FILE:pty_host>
                   ${VANTOREL_ADAPTER_PRELOAD} ${CMAKE_SOURCE_DIR}/examples)
  # Locks "xserver" as the other program tests do: two xvfb-run -a started at once may pick
  # the same display.
  set_tests_properties(adapter_program PROPERTIES TIMEOUT 120 LABELS adapter RESOURCE_LOCK xserver)
endif()
