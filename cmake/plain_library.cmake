# The seam between the product's rules and the platform. A folder's plain
# code (no windows.h, no winsock) is a library of its own, made with
# add_plain_library outside the folder's if(WIN32), beside the Windows shell
# that makes the system calls. Both lanes build it: the Windows one into the
# programs, the native one (cmake/native_options.cmake) for the sanitizers'
# tests and the fuzzing harnesses. The system calls a folder's plain code
# makes are declared in the folder's one platform header and made by a
# library of their own, <folder>_platform, which the plain libraries link:
# in the Windows lane from the folder's *_win32.cpp files, in the native
# lane from a stand-in of the same name (tests/native/CMakeLists.txt).

# add_plain_library(NAME SOURCE...): a static library of plain sources.
function(add_plain_library name)
    add_library(${name} STATIC ${ARGN})
    set_property(GLOBAL APPEND PROPERTY LUMBREL_PLAIN_TARGETS ${name})
    if(NOT WIN32)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# write_plain_sources(FILE): every plain library's sources, one absolute
# path a line, for scripts/include_graph.py --check.
function(write_plain_sources file)
    get_property(targets GLOBAL PROPERTY LUMBREL_PLAIN_TARGETS)
    set(lines "")
    foreach(target ${targets})
        get_target_property(folder ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source ${sources})
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
            string(APPEND lines "${target} ${path}\n")
        endforeach()
    endforeach()
    file(WRITE ${file} "${lines}")
endfunction()
