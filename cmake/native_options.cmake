# The native lane's options (cmake/options.cmake includes them when the
# build is not for Windows): the plain targets built for this machine with
# clang, under AddressSanitizer and UndefinedBehaviorSanitizer.
#   cmake -S . -B build-native -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# (scripts/native.sh does that, runs the tests and replays the corpora).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the native lane needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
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
