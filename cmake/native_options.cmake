# The native lane's options (cmake/options.cmake includes them when the
# build is not for Windows): the plain targets built for this machine with
# clang, under AddressSanitizer and UndefinedBehaviorSanitizer.
#   cmake -S . -B build-native -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# (scripts/native.sh does that, runs the tests and replays the corpora).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the native lane needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
endif()

# The programs ship as 32-bit code: NATIVE_32BIT builds the lane so too
# (scripts/native.sh --32), with the same sanitizers and harnesses, so that
# what depends on the size of a pointer or of size_t is tried as it ships.
option(NATIVE_32BIT "build the native lane as 32-bit code (-m32)" OFF)
if(NATIVE_32BIT)
    add_compile_options(-m32)
    add_link_options(-m32)
endif()

add_compile_options(-g -O1 -fno-omit-frame-pointer)
# Natively there is one calling convention: the host interface's __stdcall
# means nothing here.
add_compile_definitions(__stdcall=)
# Every target, tests and harnesses alike, runs under both sanitizers, and
# the first finding ends the run. The plain libraries also carry libFuzzer's
# coverage counters (add_plain_library), so that one build of them serves
# the tests and the harnesses.
set(SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(${SANITIZERS})
add_link_options(${SANITIZERS})
