# The real program: starts under an X server (xvfb-run) and offscreen, shows its window,
# closes from its close box and writes its settings. Leaves a screenshot in the build
# folder (window-screenshot.png).
find_package(X11)
find_program(VANTOREL_XVFB_RUN xvfb-run)
if(VANTOREL_GUI AND TARGET vantorel AND X11_FOUND AND VANTOREL_XVFB_RUN)
  add_executable(xwindow ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/tools/xwindow.cpp)
  target_link_libraries(xwindow PRIVATE X11::X11)
  include(${CMAKE_SOURCE_DIR}/tests/support/isolated.cmake)
  add_test(NAME window_program
           COMMAND ${VANTOREL_ISOLATED} ${VANTOREL_XVFB_RUN} -a -s "-screen 0 1024x768x24"
                   bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/program_test.sh
                   $<TARGET_FILE:vantorel> $<TARGET_FILE:xwindow> ${CMAKE_BINARY_DIR})
  # Locks "xserver" as e2e_example_go does: two xvfb-run -a started at once may pick the same display.
  set_tests_properties(window_program PROPERTIES TIMEOUT 120 RESOURCE_LOCK xserver)
endif()
