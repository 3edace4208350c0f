# VANTOREL_ISOLATED: the command in front of every test program. isolated-home.sh runs the
# program with HOME, the XDG folders and TMPDIR in a fresh folder below test-homes in the
# build tree and removes it afterwards; only a program killed at its time-out leaves its
# folder behind, and then in the build tree.
set(VANTOREL_TEST_HOMES ${CMAKE_BINARY_DIR}/test-homes)
file(MAKE_DIRECTORY ${VANTOREL_TEST_HOMES})
set(VANTOREL_ISOLATED sh ${CMAKE_SOURCE_DIR}/tests/support/isolated-home.sh ${VANTOREL_TEST_HOMES})
