// What the hub logs when it cannot start, in core's texts
// (start_up_texts.h), given what the system tells of the failure here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Listening on address:port failed with this Winsock error.
std::string ListenFailure(const std::string& address, uint16_t port, int error);

// LoadLibrary of the plug-in at path failed with this error.
std::string PluginLoadFailure(const std::string& path, unsigned long error);

// InitPlugin of the plug-in at fullPath returned no name. Looks into the
// trigger folder the plug-in makes at its start, to tell whether that was
// the reason.
std::string PluginRefusal(const std::string& fullPath, const std::vector<std::string>& withheldFunctions);
