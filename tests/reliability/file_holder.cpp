// Holds a file open for another process's tests:
//   file_holder PATH none|readwrite [write]
// opens PATH for reading (or writing) with no sharing or with read and write
// sharing, writes "1" (held) or "0" (could not open) to its standard output,
// and keeps the file open until its standard input is closed.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    DWORD share = std::strcmp(argv[2], "readwrite") == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    DWORD access = argc > 3 && std::strcmp(argv[3], "write") == 0 ? GENERIC_WRITE : GENERIC_READ;
    HANDLE file = CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    WriteFile(out, file == INVALID_HANDLE_VALUE ? "0" : "1", 1, &written, nullptr);
    FlushFileBuffers(out);

    char byte;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 0;
}
