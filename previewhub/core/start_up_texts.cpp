/*
 * Builds the sentences an operator reads when the hub cannot listen on its port, or when the
 * plug-in does not load or refuses to start. Each text puts what failed first, with the system's
 * error number where there is one, and then advice chosen by that number; a listen or load error
 * with no case of its own ends after the number. The functions only compose strings from their
 * arguments, so the caller finds out the error, the full paths and whether the plug-in file
 * exists.
 */
#include "start_up_texts.h"

namespace {

std::string WithCode(const std::string& what, unsigned long error)
{
    return what + " (error " + std::to_string(error) + ")";
}

// The command that starts the hub anew on another port, for the operator to
// type: the address only when it is not the default one.
std::string StartOnAnotherPort(const std::string& address, uint16_t port)
{
    // The next port up, so 5000 gives 5001; 65535 is the highest there is and gives 65534 instead.
    const unsigned other = port == 65535 ? port - 1u : port + 1u;
    std::string command = "start PreviewHub.exe";
    if (address != "127.0.0.1")
        command += " --address " + address;
    return command + " --port " + std::to_string(other) + " from a Command Prompt";
}

}  // namespace

std::string ListenFailureText(const std::string& address, uint16_t port, int error)
{
    const std::string where = "could not listen on " + address + ":" + std::to_string(port);
    const std::string portText = "port " + std::to_string(port);
    const unsigned long code = static_cast<unsigned long>(error);
    switch (error) {
    case LISTEN_ADDRESS_IN_USE:
        return WithCode(where, code) + ": " + portText +
               " is already used by another program: " + StartOnAnotherPort(address, port);
    case LISTEN_ACCESS_DENIED:  // Windows keeps some ranges of ports for itself
        return WithCode(where, code) + ": " + portText +
               " is reserved by Windows or held by another program: " + StartOnAnotherPort(address, port);
    case LISTEN_ADDRESS_NOT_AVAILABLE:
        return WithCode(where, code) + ": " + address +
               " is not an address of this computer: start PreviewHub.exe without --address from a Command Prompt";
    default:
        return WithCode(where, code);
    }
}

std::string PluginLoadFailureText(const std::string& path, unsigned long error, const std::string& fullPath,
                                  bool pluginThere)
{
    std::string what = WithCode("could not load the plug-in " + path, error);
    switch (error) {
    case MODULE_NOT_FOUND_ERROR:
    case FILE_NOT_FOUND_ERROR:
    case PATH_NOT_FOUND_ERROR:
        // Windows gives a not-found code also when the library itself is there but one it depends
        // on is not, so pluginThere, not the code, chooses between the two texts.
        if (pluginThere)
            return what + ": a library it needs is missing: use the Lumbrel.dll that came with PreviewHub.exe";
        return what + ": there is no " + fullPath +
               ": unpack the whole zip into a new folder of its own (Extract All...), so that "
               "Plugins\\Lumbrel.dll lies beside PreviewHub.exe, and start PreviewHub.exe there";
    case BAD_EXE_FORMAT_ERROR:
        return what + ": it is not a 32-bit Windows library: use the Lumbrel.dll that came with PreviewHub.exe";
    default:
        return what;
    }
}

std::string PluginRefusalText(const std::string& fullPath, const std::vector<std::string>& withheldFunctions,
                              unsigned long folderError, const std::string& folderFullPath)
{
    const std::string what =
        "the plug-in " + fullPath + " refused to start (InitPlugin returned no name): hub not started";
    // Tested before folderError, which then goes unmentioned. With two names withheld the text
    // gives the first and adds "and others".
    if (!withheldFunctions.empty())
        return what + ": it needs every host function, and --withhold took " + withheldFunctions.front() +
               (withheldFunctions.size() > 1 ? " and others" : "") + " away";
    // With no function withheld and no folder error there is no cause to name, so the advice falls
    // back to the plug-in file.
    if (folderError == 0)
        return what + ": use the Lumbrel.dll that came with PreviewHub.exe";
    const std::string cannot = ": it could not make its trigger folder " + folderFullPath;
    // Making a folder fails this way when a folder above it is missing, so the advice is about
    // where the hub was started; other codes, such as access denied, get the text below.
    if (folderError == PATH_NOT_FOUND_ERROR)
        return WithCode(what + cannot, folderError) +
               ": there is no Plugins folder here; start PreviewHub.exe in the hub's folder, which holds Plugins\\";
    return WithCode(what + cannot, folderError) +
           ": make that folder yourself, or start PreviewHub.exe in a folder you may write to";
}
