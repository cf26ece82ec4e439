#include "eight_bit_text.h"

#include "common_platform.h"
#include "shown_text.h"
#include "utf16_units.h"

#include <algorithm>
#include <utility>

namespace {

// 2 for a surrogate pair at text[at], else 1.
std::size_t BaseUnits(std::wstring_view text, std::size_t at)
{
    return IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]) ? 2 : 1;
}

// The units of the character at text[at] as the code page may spell it: a
// letter with the accents that follow it ("e" and U+0301 can be "é").
std::size_t CharacterUnits(std::wstring_view text, std::size_t at)
{
    std::size_t units = BaseUnits(text, at);
    while (at + units < text.size() && IsNonSpacingMark(text[at + units]))
        ++units;
    return units;
}

}  // namespace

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
        // A pair, and a letter with its accents, stay whole.
        while (end < text.size() && (IsHighSurrogate(text[end - 1]) || IsNonSpacingMark(text[end])))
            ++end;
        std::wstring_view piece = text.substr(start, end - start);
        if (!ExactEightBitLength(piece, unused)) {
            for (std::size_t at = 0; at < piece.size();) {
                std::size_t units = CharacterUnits(piece, at);
                if (!ExactEightBitLength(piece.substr(at, units), unused)) {
                    // A letter the code page has, with an accent it cannot join:
                    // the accent is what is missing.
                    std::size_t base = BaseUnits(piece, at);
                    return start + at +
                           (base < units && ExactEightBitLength(piece.substr(at, base), unused) ? base : 0);
                }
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
        bool spelt = ExactEightBitText(all.substr(at, units), eightBit);
        if (!spelt && units > BaseUnits(all, at)) {
            units = BaseUnits(all, at);  // the accents are then shown one by one
            spelt = ExactEightBitText(all.substr(at, units), eightBit);
        }
        if (spelt)
            AppendShownText(shown, eightBit, false);
        else
            for (std::size_t unit = 0; unit < units; ++unit)
                AppendHexEscape(shown, "\\u", static_cast<unsigned>(all[at + unit]), 4);
        at += units;
    }
    return shown;
}
