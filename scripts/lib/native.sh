# The native lane's set-up, shared by scripts/native.sh and scripts/fuzz.sh:
# clang with its sanitizer and libFuzzer runtimes, and the product's own
# CMakeLists configured for this machine in a folder of its own: the plain
# targets, the plain tests of every test folder, tests/native and the
# fuzzing harnesses. Source it after common.sh. NATIVE_32BIT=1 builds the
# lane as 32-bit code, as the programs ship, in build-native32/ (32-bit
# C and C++ runtimes from the multilib packages, clang's i386 runtimes
# from libclang-rt-14-dev).

if [ "${NATIVE_32BIT:-0}" = 1 ]; then
    NATIVE_BUILD_DIR=${NATIVE_BUILD_DIR:-$PROJECT_ROOT/build-native32}
else
    NATIVE_BUILD_DIR=${NATIVE_BUILD_DIR:-$PROJECT_ROOT/build-native}
fi

native_configure_and_build() {
    local bits=OFF
    if [ "${NATIVE_32BIT:-0}" = 1 ]; then
        ensure_packages clang libclang-rt-14-dev gcc-multilib g++-multilib || return 1
        bits=ON
    else
        ensure_packages clang libclang-rt-14-dev || return 1
    fi
    local strict=OFF
    [ "${WARNINGS_AS_ERRORS:-0}" = 1 ] && strict=ON
    say "configuring the native lane in $NATIVE_BUILD_DIR"
    cmake -S "$PROJECT_ROOT" -B "$NATIVE_BUILD_DIR" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNATIVE_32BIT=$bits \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=$strict >/dev/null || return 1
    say "building the native lane"
    cmake --build "$NATIVE_BUILD_DIR" -j "$(build_jobs)" -- --no-print-directory 2>&1 | grep -v -E '^\[ *[0-9]+%\]' || true
    [ "${PIPESTATUS[0]}" -eq 0 ]
}
