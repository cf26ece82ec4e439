// What the hub's window shows: a menu entry as the operator sees it in a
// client, and log lines wrapped for a console window of a given width.
#include "log_window_lines.h"
#include "menu_entry_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NativeWindowLines, AMenuEntryShowsItsTitleAndTheLineItSends)
{
    struct Case {
        const char* what;
        std::string registered;
        std::string shown;
    };
    const Case cases[] = {
        {"one main-chat line", "$UserCommand 1 1 FAQ$<%[mynick]> !faq&#124;|", "menu entry \"FAQ\" sends !faq"},
        {"a title with the two characters NMDC escapes",
         "$UserCommand 1 1 Prices &#124; in &#36;$<%[mynick]> !price&#124;|",
         "menu entry \"Prices | in $\" sends !price"},
        {"a title with a blank and 8-bit bytes", "$UserCommand 1 1 Hub r\xe8gles$<%[mynick]> !r\xe8gles&#124;|",
         "menu entry \"Hub r\xe8gles\" sends !r\xe8gles"},
        // A "|" inside the command ends the client's message there: what is
        // sent is not one line, so the protocol is shown.
        {"an escaped bar in the command word", "$UserCommand 1 1 Odd$<%[mynick]> !a&#124;b&#36;c&#124;|",
         "menu entry: $UserCommand 1 1 Odd$<%[mynick]> !a&#124;b&#36;c&#124;|"},
        {"two lines in one entry", "$UserCommand 1 1 Two$<%[mynick]> !a&#124;<%[mynick]> !b&#124;|",
         "menu entry: $UserCommand 1 1 Two$<%[mynick]> !a&#124;<%[mynick]> !b&#124;|"},
        {"a private message", "$UserCommand 1 1 PM$$To: %[nick] From: %[mynick] $<%[mynick]> !x&#124;|",
         "menu entry: $UserCommand 1 1 PM$$To: %[nick] From: %[mynick] $<%[mynick]> !x&#124;|"},
        {"the user list's menu", "$UserCommand 1 2 X$<%[mynick]> !x&#124;|",
         "menu entry: $UserCommand 1 2 X$<%[mynick]> !x&#124;|"},
        {"a separator", "$UserCommand 0 3 |", "menu entry: $UserCommand 0 3 |"},
        {"no message end", "$UserCommand 1 1 FAQ$<%[mynick]> !faq&#124;",
         "menu entry: $UserCommand 1 1 FAQ$<%[mynick]> !faq&#124;"},
        {"no title", "$UserCommand 1 1 $<%[mynick]> !faq&#124;|",
         "menu entry: $UserCommand 1 1 $<%[mynick]> !faq&#124;|"},
        {"no command", "$UserCommand 1 1 FAQ|", "menu entry: $UserCommand 1 1 FAQ|"},
        {"not a menu entry", "hello", "menu entry: hello"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuEntryLine(c.registered), c.shown) << c.what;
}

TEST(NativeWindowLines, ALogLineWrapsBetweenWordsUnderItsTextAfterTheTime)
{
    const std::string warning = "12:00:00   faq.trig.txt: not read: its name ends in \".txt\", not \".trig\" "
                                "(Explorer hides known endings, so it may show as faq.trig)";
    struct Case {
        const char* what;
        std::string line;
        std::size_t columns;
        std::string shown;
    };
    const Case cases[] = {
        {"a file or a pipe", warning, 0, warning},
        {"a short line", "12:00:00 login: alice (client 1) from 127.0.0.1", 80,
         "12:00:00 login: alice (client 1) from 127.0.0.1"},
        // 79 columns in all, the last one left free; further lines 4 deeper
        // than the text they continue.
        {"80 columns", warning, 80,
         "12:00:00   faq.trig.txt: not read: its name ends in \".txt\", not \".trig\"\n"
         "               (Explorer hides known endings, so it may show as faq.trig)"},
        {"a line that fits exactly short of the last column", "12:00:00 " + std::string(60, 'x') + " end", 74,
         "12:00:00 " + std::string(60, 'x') + " end"},
        {"one column fewer", "12:00:00 " + std::string(60, 'x') + " end", 73,
         "12:00:00 " + std::string(60, 'x') + "\n" + std::string(13, ' ') + "end"},
        // Cut only where one word is longer than a whole line.
        {"a word longer than a line", "12:00:00 plug-in " + std::string(50, 'p'), 40,
         "12:00:00 plug-in\n" + std::string(13, ' ') + std::string(26, 'p') + "\n" + std::string(13, ' ') +
             std::string(24, 'p')},
        {"too narrow a window to wrap in", warning, 29, warning},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogLinesForWindow(c.line, c.columns), c.shown) << c.what;
}

}  // namespace
