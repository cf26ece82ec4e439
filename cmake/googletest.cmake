# GoogleTest from Debian's source package, built with the cross compiler.
include(${CMAKE_CURRENT_LIST_DIR}/test_desktop.cmake)

set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest's own sources are not ours to keep warning-free.
foreach(target gtest gtest_main)
    target_compile_options(${target} PRIVATE -w)
endforeach()
include(GoogleTest)

# add_gtest_program(NAME SOURCES... [LIBS ...]): one test executable whose cases
# are listed under Wine right after it is built (listing needs no display), so
# that ctest knows them without starting a Windows program; each case runs on
# the test desktop.
function(add_gtest_program name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support gtest test_main)
    # Labelled with their folder's name: ctest -L editor runs tests/editor.
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    gtest_discover_tests(${name}
        DISCOVERY_MODE POST_BUILD
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT} FIXTURES_REQUIRED test_desktop LABELS ${folder})
endfunction()

# copy_deliverable_beside(TARGET DELIVERABLE): puts the built DELIVERABLE
# (lumbrel or sornak) beside the program TARGET, where that program starts or
# loads it. A target of its own, so that a rebuilt deliverable is copied again
# even when TARGET itself is up to date.
function(copy_deliverable_beside target deliverable)
    add_custom_target(${target}_${deliverable}_copy
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${deliverable}> $<TARGET_FILE_DIR:${target}>
        VERBATIM)
    add_dependencies(${target}_${deliverable}_copy ${deliverable})
    add_dependencies(${target} ${target}_${deliverable}_copy)
endfunction()
