/*
 * Both functions cut with substr, which keeps everything when find returns npos for a missing NUL.
 */
#include "trigger_reading_model.h"

std::string ExpectedBody(std::string_view stored)
{
    std::string body;
    for (std::size_t at = 0; at < stored.size(); at += 4095) {
        std::string_view piece = stored.substr(at, 4095);
        // A NUL at 10 drops bytes 10 to 4094; reading resumes at 4095.
        body += piece.substr(0, piece.find('\0'));
    }
    return body;
}

std::string ExpectedFieldText(std::string_view field)
{
    std::string_view text = field.substr(0, 255);
    return std::string(text.substr(0, text.find('\0')));
}
