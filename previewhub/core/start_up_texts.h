// What the hub logs when it cannot start: what went wrong with the error
// code in brackets, and what the operator can do about it. A hub started
// from Explorer shows these in a window of its own, so each names the fix.
// Plain: the shell (start_up_failures.cpp) gives each the error and what it
// found on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Windows errors the texts tell apart, by their numbers (the shell
// checks them against the headers).
inline constexpr int LISTEN_ADDRESS_IN_USE = 10048;           // WSAEADDRINUSE
inline constexpr int LISTEN_ACCESS_DENIED = 10013;            // WSAEACCES
inline constexpr int LISTEN_ADDRESS_NOT_AVAILABLE = 10049;    // WSAEADDRNOTAVAIL
inline constexpr unsigned long FILE_NOT_FOUND_ERROR = 2;      // ERROR_FILE_NOT_FOUND
inline constexpr unsigned long PATH_NOT_FOUND_ERROR = 3;      // ERROR_PATH_NOT_FOUND
inline constexpr unsigned long MODULE_NOT_FOUND_ERROR = 126;  // ERROR_MOD_NOT_FOUND
inline constexpr unsigned long BAD_EXE_FORMAT_ERROR = 193;    // ERROR_BAD_EXE_FORMAT

// Listening on address:port failed with this Winsock error.
std::string ListenFailureText(const std::string& address, uint16_t port, int error);

// Loading the plug-in at path failed with this error; fullPath is the path
// resolved, and pluginThere whether a file is there (then a library it
// needs is what is missing).
std::string PluginLoadFailureText(const std::string& path, unsigned long error, const std::string& fullPath,
                                  bool pluginThere);

// InitPlugin of the plug-in at fullPath returned no name. folderError is
// what making the trigger folder (at folderFullPath) failed with, 0 when it
// is there or can be made: the plug-in refuses to start without it.
std::string PluginRefusalText(const std::string& fullPath, const std::vector<std::string>& withheldFunctions,
                              unsigned long folderError, const std::string& folderFullPath);
