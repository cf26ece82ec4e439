/*
 * Turns a failed start into one line of text for the operator: what failed, then, where the cause
 * can be told, the cause and a remedy. ListenFailure and PluginLoadFailure choose the remedy by
 * the error code they are given. PluginRefusal is given no code, so it looks at the withheld
 * functions first and then probes the trigger folder for an error of its own.
 */
#include "start_up_failures.h"

#include "trigger_folder.h"

#include <winsock2.h>

#include <windows.h>

namespace {

std::string WithCode(const std::string& what, unsigned long error)
{
    return what + " (error " + std::to_string(error) + ")";
}

std::string FullPath(const std::string& path)
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // On success the length leaves out the terminating null; with a buffer too small it is the
    // size needed. So 0 and anything from sizeof full upwards mean that full holds no whole path,
    // and the path goes back as it came.
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

// The command that starts the hub anew on another port, for the operator to
// type: the address only when it is not the default one.
std::string StartOnAnotherPort(const std::string& address, uint16_t port)
{
    // The next port up, or the one below at the top of the range: 6000 gives 6001, 65535 gives
    // 65534.
    const unsigned other = port == 65535 ? port - 1u : port + 1u;
    std::string command = "start PreviewHub.exe";
    if (address != "127.0.0.1")
        command += " --address " + address;
    return command + " --port " + std::to_string(other) + " from a Command Prompt";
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
    // Read straight after the failed CreateDirectoryW, before another call can replace the
    // thread's last error.
    return GetLastError();
}

}  // namespace

std::string ListenFailure(const std::string& address, uint16_t port, int error)
{
    const std::string where = "could not listen on " + address + ":" + std::to_string(port);
    const std::string portText = "port " + std::to_string(port);
    switch (error) {
    case WSAEADDRINUSE:
        return WithCode(where, error) + ": " + portText +
               " is already used by another program: " + StartOnAnotherPort(address, port);
    case WSAEACCES:  // Windows keeps some ranges of ports for itself
        return WithCode(where, error) + ": " + portText +
               " is reserved by Windows or held by another program: " + StartOnAnotherPort(address, port);
    case WSAEADDRNOTAVAIL:
        return WithCode(where, error) + ": " + address +
               " is not an address of this computer: start PreviewHub.exe without --address from a Command Prompt";
    default:
        return WithCode(where, error);
    }
}

std::string PluginLoadFailure(const std::string& path, unsigned long error)
{
    std::string what = WithCode("could not load the plug-in " + path, error);
    const std::string full = FullPath(path);
    // ERROR_MOD_NOT_FOUND comes both when the library itself is absent and when one it depends on
    // is. Only a look at the file tells these apart, and they need different remedies.
    const bool there = GetFileAttributesA(full.c_str()) != INVALID_FILE_ATTRIBUTES;
    switch (error) {
    case ERROR_MOD_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        if (there)
            return what + ": a library it needs is missing: use the Lumbrel.dll that came with PreviewHub.exe";
        return what + ": there is no " + full +
               ": unpack the whole zip into the hub's folder, so that Plugins\\Lumbrel.dll lies beside "
               "PreviewHub.exe, and start PreviewHub.exe there";
    case ERROR_BAD_EXE_FORMAT:
        return what + ": it is not a 32-bit Windows library: use the Lumbrel.dll that came with PreviewHub.exe";
    default:
        return what;
    }
}

std::string PluginRefusal(const std::string& fullPath, const std::vector<std::string>& withheldFunctions)
{
    const std::string what =
        "the plug-in " + fullPath + " refused to start (InitPlugin returned no name): hub not started";
    // Withheld functions are taken as the cause before the disk is touched. Only the first is
    // named: one gives "took X away", three give "took X and others away".
    if (!withheldFunctions.empty())
        return what + ": it needs every host function, and --withhold took " + withheldFunctions.front() +
               (withheldFunctions.size() > 1 ? " and others" : "") + " away";
    const DWORD folderError = TriggerFolderError();
    // The folder can be had, so it does not explain the refusal, and the advice turns to the
    // plug-in itself.
    if (folderError == 0)
        return what + ": use the Lumbrel.dll that came with PreviewHub.exe";
    const std::string folder = FullPath(TRIGGER_FOLDER);
    const std::string cannot = ": it could not make its trigger folder " + folder;
    // CreateDirectoryW makes only the last folder of a path and gives this code when a parent is
    // missing, hence the separate advice about Plugins.
    if (folderError == ERROR_PATH_NOT_FOUND)
        return WithCode(what + cannot, folderError) +
               ": there is no Plugins folder here; start PreviewHub.exe in the hub's folder, which holds Plugins\\";
    return WithCode(what + cannot, folderError) +
           ": make that folder yourself, or start PreviewHub.exe in a folder you may write to";
}
