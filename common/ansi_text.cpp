#include "ansi_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}

// 2 for a surrogate pair at text[at], else 1.
std::size_t CharacterUnits(std::wstring_view text, std::size_t at)
{
    return IsHighSurrogate(text[at]) && at + 1 < text.size() && text[at + 1] >= 0xdc00 && text[at + 1] < 0xe000 ? 2 : 1;
}

// The code page's spelling of text, or 0 when a character has none (or
// the conversion fails); with no out, only its length.
int SpellInCodePage(std::wstring_view text, char* out, int size)
{
    int length = static_cast<int>(text.size());
    // A UTF-8 code page (Windows' "beta" option) spells every character but
    // takes neither the best-fit flag nor a default character.
    if (GetACP() == CP_UTF8)
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out, size, nullptr, nullptr);
    BOOL usedDefault = FALSE;
    int made = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, out, size, nullptr, &usedDefault);
    return usedDefault ? 0 : made;
}

}  // namespace

bool ExactEightBitLength(std::wstring_view text, std::size_t& length)
{
    length = 0;
    if (text.empty())
        return true;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    int size = SpellInCodePage(text, nullptr, 0);
    if (size <= 0)
        return false;
    length = static_cast<std::size_t>(size);
    return true;
}

bool SpellExactEightBit(std::wstring_view text, char* out, std::size_t length)
{
    if (text.empty())
        return length == 0;
    if (text.size() > static_cast<std::size_t>(INT_MAX) || length > static_cast<std::size_t>(INT_MAX))
        return false;
    int size = static_cast<int>(length);
    return SpellInCodePage(text, out, size) == size;
}

bool ExactEightBitText(std::wstring_view text, std::string& eightBit)
{
    eightBit.clear();
    std::size_t length = 0;
    if (!ExactEightBitLength(text, length))
        return false;
    std::string spelt(length, '\0');
    if (!SpellExactEightBit(text, spelt.data(), length))
        return false;
    eightBit = std::move(spelt);
    return true;
}

std::size_t FirstCharacterWithoutEightBitSpelling(std::wstring_view text)
{
    // Whole pieces first, then the failing piece character by character.
    constexpr std::size_t PIECE = 4096;
    std::size_t unused = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.size(), start + PIECE);
        if (end < text.size() && IsHighSurrogate(text[end - 1]))
            ++end;  // a pair stays whole
        std::wstring_view piece = text.substr(start, end - start);
        if (!ExactEightBitLength(piece, unused)) {
            for (std::size_t at = 0; at < piece.size();) {
                std::size_t units = CharacterUnits(piece, at);
                if (!ExactEightBitLength(piece.substr(at, units), unused))
                    return start + at;
                at += units;
            }
        }
        start = end;
    }
    return text.size();
}

std::string EntryNameText(const wchar_t* name)
{
    std::string shown;
    std::wstring_view all(name);
    for (std::size_t at = 0; at < all.size();) {
        std::size_t units = CharacterUnits(all, at);
        std::string eightBit;
        if (ExactEightBitText(all.substr(at, units), eightBit))
            AppendShownText(shown, eightBit, false);
        else
            for (std::size_t unit = 0; unit < units; ++unit)
                AppendHexEscape(shown, "\\u", static_cast<unsigned>(all[at + unit]), 4);
        at += units;
    }
    return shown;
}
