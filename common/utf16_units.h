// The two halves of a UTF-16 surrogate pair, as Windows' wide text holds a
// character beyond U+FFFF.
#pragma once

constexpr bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}

constexpr bool IsLowSurrogate(wchar_t unit)
{
    return unit >= 0xdc00 && unit < 0xe000;
}
