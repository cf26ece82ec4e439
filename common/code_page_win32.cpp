#include "common_platform.h"

#include <windows.h>

#include <climits>

namespace {

int SpellWith(DWORD flags, std::wstring_view text, char* out, int size)
{
    BOOL usedDefault = FALSE;
    int made = WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), out, size, nullptr,
                                   &usedDefault);
    return usedDefault ? 0 : made;
}

// The code page's spelling of text, or 0 when a character has none (or
// the conversion fails); with no out, only its length.
int SpellInCodePage(std::wstring_view text, char* out, int size)
{
    // A UTF-8 code page (Windows' "beta" option) spells every character but
    // takes neither the best-fit flag nor a default character.
    if (GetACP() == CP_UTF8)
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out, size,
                                   nullptr, nullptr);
    // As it is first, so that text the code page holds keeps its bytes; then
    // with accents joined to their letters: text pasted from a Mac or a web
    // page may hold "e" and U+0301 for the "é" the code page has.
    int made = SpellWith(WC_NO_BEST_FIT_CHARS, text, out, size);
    return made > 0 ? made : SpellWith(WC_NO_BEST_FIT_CHARS | WC_COMPOSITECHECK, text, out, size);
}

}  // namespace

uint32_t SystemCodePageNumber()
{
    return GetACP();
}

bool IsNonSpacingMark(wchar_t unit)
{
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE3, &unit, 1, &type) && (type & C3_NONSPACING) != 0;
}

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
