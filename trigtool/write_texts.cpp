/*
 * Builds write's sentences on paths, devices, sizes and changed names from the strings and numbers
 * passed in, without looking at a file itself: the callers decide when a message applies.
 */
#include "write_texts.h"

#include "sentence_parts.h"
#include "trigger_verdict.h"

std::string PathTooLongToWriteText(std::size_t length)
{
    return Joined({"Its path is too long to write (", PathLengthText(length),
                   "): give it a shorter name, or write it into a folder of a shorter path"});
}

std::string DeviceTextFileText(std::string_view file, std::string_view device)
{
    return Joined({file, " is the device ", device,
                   ", not a file: Windows takes NUL, CON, PRN, AUX, COM1 to COM9 and LPT1 to LPT9, with any ending, "
                   "for devices: give the text file another name"});
}

std::string TooLargeText(const std::string& shown, unsigned long long size)
{
    return shown + " is " + std::to_string(size) + " bytes, too large a text for trigtool to hold in memory";
}

std::string WrittenAsText(std::string_view given, std::string_view written, bool replaced)
{
    // With "Rules.trig.." given and "rules.trig" written both reasons hold: 12 characters are more
    // than 10, and the first 10 differ in case. why stays empty only for two equal names, and
    // RunWrite calls this when they differ.
    std::string why;
    if (given.size() > written.size())
        why = "drops a name's trailing dots and blanks";
    if (given.substr(0, written.size()) != written)
        why += Joined({why.empty() ? "" : " and ", "ignores case in names"});
    return Joined({"the name given, \"", given, "\", is ", written, " to Windows, which ", why,
                   replaced ? Joined({": it replaced the trigger ", written}) : ""});
}
