# The program end to end under an X server: an example file from the command line, Go
# pressed, the chip's bytes in the result boxes. Needs xvfb-run.
find_program(VANTOREL_E2E_XVFB_RUN xvfb-run)
if(VANTOREL_GUI AND TARGET vantorel AND VANTOREL_E2E_XVFB_RUN)
  add_executable(e2e_tests ${CMAKE_CURRENT_LIST_DIR}/ProgramE2E.cpp)
  target_link_libraries(e2e_tests PRIVATE vantorel_window Qt6::Test GTest::gtest GTest::gtest_main)
  target_compile_definitions(e2e_tests PRIVATE VANTOREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  include(${CMAKE_SOURCE_DIR}/tests/support/isolated.cmake)
  add_test(NAME e2e_example_go
           COMMAND ${VANTOREL_ISOLATED} ${VANTOREL_E2E_XVFB_RUN} -a -s "-screen 0 1024x768x24"
                   bash ${CMAKE_CURRENT_LIST_DIR}/e2e_test.sh
                   $<TARGET_FILE:vantorel> $<TARGET_FILE:e2e_tests> ${CMAKE_SOURCE_DIR}/examples)
  # Locks "xserver" as window_program does: two xvfb-run -a started at once may pick the same display.
  set_tests_properties(e2e_example_go PROPERTIES TIMEOUT 120 LABELS e2e RESOURCE_LOCK xserver)
endif()
