# How ctest runs the Windows test programs, from the build folder alone:
# through build/wine-run (cmake/wine_wrappers.cmake), with the test_desktop fixture around them that starts
# an X display, a window manager and a wineserver before the first test and
# stops them after the last.
set(TEST_DESKTOP_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/lib/test_desktop.sh)
add_test(NAME test_desktop.start COMMAND bash ${TEST_DESKTOP_SCRIPT} start ${CMAKE_BINARY_DIR})
add_test(NAME test_desktop.stop COMMAND bash ${TEST_DESKTOP_SCRIPT} stop ${CMAKE_BINARY_DIR})
set_tests_properties(test_desktop.start PROPERTIES FIXTURES_SETUP test_desktop TIMEOUT 120)
set_tests_properties(test_desktop.stop PROPERTIES FIXTURES_CLEANUP test_desktop TIMEOUT 120)
