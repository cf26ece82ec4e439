# Options every target of the project shares, then those of each lane.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra)

if(NOT WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/native_options.cmake)
    return()
endif()

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# A user's Windows has no compiler runtime DLLs: link them all in.
add_link_options(-static -static-libgcc -static-libstdc++)

# Hardened in every build, so that every test runs on what ships: stack
# canaries in functions with arrays or address-taken locals, and the C
# library's checked variants where a buffer's size is known.
add_compile_options(-fstack-protector-strong)
add_compile_definitions(_FORTIFY_SOURCE=2)
add_link_options(-fstack-protector-strong)

# The same bytes from every folder and at every time: no source or build
# path in the objects (__FILE__ included), no link time in the PE headers.
# GCC tries the last map first, so the build folder (often inside the
# source folder) comes last.
add_compile_options(
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
add_link_options(-Wl,--no-insert-timestamp)

# The build lays out the release's hub folder by its install rules: without
# a line for each file.
set(CMAKE_INSTALL_MESSAGE NEVER)
