// common_platform.h natively. The 8-bit code page is Latin-1, every unit up
// to U+00FF its own byte, where "a" or "e" followed by U+0301 join into one
// letter as Windows joins a letter and its accent, and the hiragana (U+3041
// to U+3096) in two bytes each as a double-byte code page spells them (0x82
// and a second byte); nothing else is spelt. The console is text kept in
// memory, as if redirected (common_platform_stand_in.h).
#include "common_platform_stand_in.h"

#include "common_platform.h"

namespace {

bool Spell(std::wstring_view text, char* out, std::size_t& length)
{
    length = 0;
    char last = '\0';
    for (wchar_t unit : text) {
        if (unit == 0x301 && length > 0 && (last == 'a' || last == 'e')) {
            last = last == 'a' ? '\xE1' : '\xE9';
            if (out)
                out[length - 1] = last;
            continue;
        }
        if (unit >= 0x3041 && unit <= 0x3096) {
            if (out) {
                out[length] = '\x82';
                out[length + 1] = static_cast<char>(0x9F + (unit - 0x3041));
            }
            length += 2;
            last = '\0';
            continue;
        }
        if (unit < 0 || unit > 0xFF)
            return false;
        last = static_cast<char>(unit);
        if (out)
            out[length] = last;
        ++length;
    }
    return true;
}

}  // namespace

uint32_t SystemCodePageNumber()
{
    return 1252;
}

bool IsNonSpacingMark(wchar_t unit)
{
    return unit >= 0x300 && unit < 0x370;
}

bool ExactEightBitLength(std::wstring_view text, std::size_t& length)
{
    return Spell(text, nullptr, length);
}

bool SpellExactEightBit(std::wstring_view text, char* out, std::size_t length)
{
    std::size_t needed = 0;
    return Spell(text, nullptr, needed) && needed == length && Spell(text, out, needed);
}

std::string& NativeOutput()
{
    static std::string output;
    return output;
}

std::string& NativeError()
{
    static std::string error;
    return error;
}

StandInConsole& StandInConsoleState()
{
    static StandInConsole console;
    return console;
}

bool WriteStandardText(StandardStream stream, std::string_view text)
{
    (stream == StandardStream::Output ? NativeOutput() : NativeError()).append(text);
    return true;
}

std::size_t ConsoleColumns(StandardStream)
{
    return 0;  // as into a pipe
}

bool AloneInConsole()
{
    return StandInConsoleState().alone;
}

bool InputFromConsole()
{
    return StandInConsoleState().inputFromConsole;
}

void WaitForLineOfInput()
{
    ++StandInConsoleState().linesWaitedFor;
}
