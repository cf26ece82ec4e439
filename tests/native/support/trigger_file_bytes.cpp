/*
 * Builds the file as the raw bytes of the header struct with the body directly behind it, adding
 * neither a length nor a terminator.
 */
#include "trigger_file_bytes.h"

#include "trigger_file.h"

std::string TriggerFileBytes(std::string_view name, std::string_view description, std::string_view title,
                             std::string_view body)
{
    TriggerHeader header;
    SetTriggerFieldText(header.name, name);
    SetTriggerFieldText(header.description, description);
    SetTriggerFieldText(header.userCommandTitle, title);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(body);
    return bytes;
}
