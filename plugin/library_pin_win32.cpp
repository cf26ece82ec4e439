// Keeps the library in the process once it has been loaded.
//
// The runtime linked into the library gives back nothing of what it takes
// when the library is mapped: the unwinder registers the library's
// exception frames under a lock of the library's own copy of winpthreads,
// which takes a TLS slot and a record of the loading thread (with two
// handles), and libstdc++ sets aside about 19 KB for exceptions thrown when
// memory is short. A process has 1088 TLS slots, and winpthreads ends the
// process when it cannot get one; so a hub that loads the plug-in again to
// pick up changed trigger files would leak with every reload and die after
// about a thousand of them.
//
// Pinned, the library is mapped once per process: FreeLibrary and a later
// LoadLibrary only count references, and each InitPlugin starts from an
// empty trigger list as before.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Should the pin fail, the library still works; only each reload
        // costs what is said above.
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(instance), &pinned);
    }
    return TRUE;
}
