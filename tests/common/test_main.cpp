// The main of every test program: GoogleTest's own, except that the thread
// GoogleTest starts to watch the main thread is started, and seen to begin,
// before the first test. GoogleTest starts that thread the first time the
// main thread keeps per-thread state (a SCOPED_TRACE does). A program whose
// tests take a millisecond could return while the thread had not begun yet,
// and a thread beginning while its process ends crashes the process under
// Wine now and then, after every test has passed.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

namespace {

std::atomic<long> threadsBegun{0};

// Called in each new thread as it begins, before the thread's own code.
void NTAPI CountThreadBegun(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH)
        threadsBegun.fetch_add(1);
}

}  // namespace

// One of the program's TLS callbacks, after the runtime's own (.CRT$XLA to
// .CRT$XLZ, in the order of their names).
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK testMainThreadBegun = CountThreadBegun;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const long before = threadsBegun.load();
    {
        testing::ScopedTrace start(__FILE__, __LINE__, "the test program starts");
    }
    // Bounded: were no thread started, the tests would run all the same.
    for (int waited = 0; threadsBegun.load() == before && waited < 2000; ++waited)
        Sleep(1);
    return RUN_ALL_TESTS();
}
