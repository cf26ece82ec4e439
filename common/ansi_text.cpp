#include "ansi_text.h"

#include <windows.h>

#include <climits>
#include <utility>

bool ExactEightBitText(std::wstring_view text, std::string& eightBit)
{
    eightBit.clear();
    if (text.empty())
        return true;
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    int length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return false;
    std::string spelt(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, spelt.data(), size, nullptr, nullptr) != size)
        return false;
    if (MultiByteToWideChar(CP_ACP, 0, spelt.data(), size, nullptr, 0) != length)
        return false;
    std::wstring back(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, spelt.data(), size, back.data(), length) != length || back != text)
        return false;
    eightBit = std::move(spelt);
    return true;
}

std::string EntryNameText(const wchar_t* name)
{
    std::string shown;
    for (const wchar_t* at = name; *at; ++at) {
        // A surrogate pair is one character.
        int length = (*at >= 0xd800 && *at < 0xdc00 && at[1] >= 0xdc00 && at[1] < 0xe000) ? 2 : 1;
        std::string eightBit;
        if (ExactEightBitText(std::wstring_view(at, static_cast<std::size_t>(length)), eightBit))
            AppendShownText(shown, eightBit, false);
        else
            for (int unit = 0; unit < length; ++unit)
                AppendHexEscape(shown, "\\u", static_cast<unsigned>(at[unit]), 4);
        at += length - 1;
    }
    return shown;
}
