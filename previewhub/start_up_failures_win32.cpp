#include "start_up_failures.h"

#include "start_up_texts.h"
#include "trigger_folder.h"

#include <winsock2.h>

#include <windows.h>

static_assert(LISTEN_ADDRESS_IN_USE == WSAEADDRINUSE && LISTEN_ACCESS_DENIED == WSAEACCES &&
              LISTEN_ADDRESS_NOT_AVAILABLE == WSAEADDRNOTAVAIL);
static_assert(FILE_NOT_FOUND_ERROR == ERROR_FILE_NOT_FOUND && PATH_NOT_FOUND_ERROR == ERROR_PATH_NOT_FOUND &&
              MODULE_NOT_FOUND_ERROR == ERROR_MOD_NOT_FOUND && BAD_EXE_FORMAT_ERROR == ERROR_BAD_EXE_FORMAT);

namespace {

std::string FullPath(const std::string& path)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

// The plug-in's own step, taken again to learn its error code: 0 when the
// folder is there or can be made (and then it is taken away again).
DWORD TriggerFolderError()
{
    if (GetFileAttributesW(TRIGGER_FOLDER_WIDE) != INVALID_FILE_ATTRIBUTES)
        return 0;
    if (CreateDirectoryW(TRIGGER_FOLDER_WIDE, nullptr)) {
        RemoveDirectoryW(TRIGGER_FOLDER_WIDE);
        return 0;
    }
    return GetLastError();
}

}  // namespace

std::string ListenFailure(const std::string& address, uint16_t port, int error)
{
    return ListenFailureText(address, port, error);
}

std::string PluginLoadFailure(const std::string& path, unsigned long error)
{
    const std::string full = FullPath(path);
    return PluginLoadFailureText(path, error, full, GetFileAttributesA(full.c_str()) != INVALID_FILE_ATTRIBUTES);
}

std::string PluginRefusal(const std::string& fullPath, const std::vector<std::string>& withheldFunctions)
{
    // A plug-in refused a host function never came to its folder: no look.
    const DWORD folderError = withheldFunctions.empty() ? TriggerFolderError() : 0;
    return PluginRefusalText(fullPath, withheldFunctions, folderError, FullPath(TRIGGER_FOLDER));
}
