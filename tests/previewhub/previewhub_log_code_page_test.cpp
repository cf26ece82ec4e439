// The log's bytes as the system's ANSI code page (1252 in the tests' Wine
// prefix) has them: what converts to a control is escaped, the rest of the
// 8-bit characters written as they are.
#include "console_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PreviewHubLogCodePage, OnlyWhatConvertsToAControlIsEscaped)
{
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"C0 and DEL", std::string("a\0\x1b\x7f", 4), "a\\x00\\x1B\\x7F"},
        {"the bytes 1252 leaves undefined", "\x81\x8d\x8f\x90\x9d", "\\x81\\x8D\\x8F\\x90\\x9D"},
        {"the euro sign, the dashes, the quotes and the rest of 0x80-0x9F",
         "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e"
         "\x9f",
         "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e"
         "\x9f"},
        {"the upper half past C1", "caf\xe9 \xab\xbb \xff", "caf\xe9 \xab\xbb \xff"},
        {"the no-break space and the soft hyphen",
         "Bot\xa0 a\xad"
         "b",
         "Bot\\xA0 a\\xADb"},
    };
    for (const Case& c : cases) {
        char out[256];
        const std::size_t used = EscapeForLog(c.text, out, sizeof out, AnsiCodePageLogBytes());
        EXPECT_EQ(std::string(out, used), c.written) << c.what;
    }
}

}  // namespace
