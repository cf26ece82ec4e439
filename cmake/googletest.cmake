# GoogleTest from Debian's source package, built with the lane's compiler,
# and the functions that make the test programs of both lanes:
#   add_plain_tests      a program of plain tests: under Wine in the Windows
#                        lane and under the sanitizers in the native lane;
#   add_gtest_program    a Windows test program (Windows lane only);
#   add_native_tests     a native test program (native lane only).
# Each program's cases are labelled with its folder's name: ctest -L editor
# runs tests/editor.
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

# add_plain_tests(NAME SOURCES... [LIBS ...] [TIMEOUT seconds]): tests that
# link only plain targets (and include no windows.h), in both lanes.
function(add_plain_tests name)
    if(WIN32)
        add_gtest_program(${ARGV})
    else()
        add_native_tests(${ARGV})
    endif()
endfunction()

if(NOT WIN32)
    # add_native_tests(NAME SOURCES... [LIBS ...] [TIMEOUT seconds]): one
    # test program whose cases ctest knows by name.
    function(add_native_tests name)
        cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
        if(NOT ARG_TIMEOUT)
            set(ARG_TIMEOUT 60)
        endif()
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest gtest_main)
        get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS ${folder})
    endfunction()
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/test_desktop.cmake)

# add_gtest_program(NAME SOURCES... [LIBS ...] [TIMEOUT seconds]): one test
# executable whose cases are listed under Wine right after it is built
# (listing needs no display), so that ctest knows them without starting a
# Windows program; each case runs on the test desktop.
function(add_gtest_program name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support gtest test_main)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    gtest_discover_tests(${name}
        DISCOVERY_MODE POST_BUILD
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT} FIXTURES_REQUIRED test_desktop LABELS ${folder})
endfunction()

# copy_deliverable_beside(TARGET DELIVERABLE): puts the built DELIVERABLE
# (lumbrel, sornak or trigtool) beside the program TARGET, where that
# program starts or loads it. One copying target per folder and
# deliverable, whatever number of the folder's programs want it, so that
# no two steps of a parallel build copy the same file at once; a target of
# its own, so that a rebuilt deliverable is copied again even when TARGET
# itself is up to date.
function(copy_deliverable_beside target deliverable)
    # The test programs are built in their folder of the build.
    get_target_property(folder ${target} BINARY_DIR)
    file(RELATIVE_PATH inside ${CMAKE_BINARY_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${deliverable}_into_${inside}" copy)
    if(NOT TARGET ${copy})
        add_custom_target(${copy}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${deliverable}> ${folder}
            VERBATIM)
        add_dependencies(${copy} ${deliverable})
    endif()
    add_dependencies(${target} ${copy})
endfunction()
