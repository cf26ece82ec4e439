#include "trigger_entry_check.h"

#include "common_platform.h"
#include "eight_bit_text.h"
#include "file_attributes.h"

namespace {

// The character in the ANSI code page exactly, or empty.
std::string SpellInSystemCodePage(char32_t character)
{
    std::wstring wide;
    if (character > 0xFFFF && sizeof(wchar_t) == 2) {
        character -= 0x10000;
        wide += static_cast<wchar_t>(0xD800 + (character >> 10));
        wide += static_cast<wchar_t>(0xDC00 + (character & 0x3FF));
    } else {
        wide += static_cast<wchar_t>(character);
    }
    std::string spelt;
    return ExactEightBitText(wide, spelt) ? spelt : std::string();
}

// Which verdict an open's error gives; any other error is CannotOpen.
struct ErrorVerdict {
    uint32_t error;
    TriggerVerdict verdict;
};
constexpr ErrorVerdict ERROR_VERDICTS[] = {
    {OPEN_SHARING_VIOLATION, TriggerVerdict::HeldOpen}, {OPEN_LOCK_VIOLATION, TriggerVerdict::HeldOpen},
    {OPEN_ACCESS_DENIED, TriggerVerdict::AccessDenied}, {OPEN_NAME_TOO_LONG, TriggerVerdict::PathTooLong},
    {OPEN_FILE_NOT_FOUND, TriggerVerdict::Gone},        {OPEN_PATH_NOT_FOUND, TriggerVerdict::Gone},
};

}  // namespace

bool ResolvesToADevice(std::string_view fullPath)
{
    constexpr std::string_view DEVICES = "\\\\.\\";
    return fullPath.substr(0, DEVICES.size()) == DEVICES &&
           fullPath.find('\\', DEVICES.size()) == std::string_view::npos;
}

SecondLook LookAgainAtEntry(const char* path)
{
    SecondLook look;
    char full[PLATFORM_PATH_SIZE];
    std::size_t length = ResolveEightBitPath(path, full, sizeof full);
    if (length > 0 && ResolvesToADevice(std::string_view(full, length))) {
        look.namesADevice = true;
        return look;
    }
    OpenEntryAgain(path, look);
    return look;
}

TriggerEntryCheck VerdictAfterRefusal(const TriggerFolderEntry& entry, const SecondLook& look)
{
    TriggerEntryCheck check{TriggerVerdict::CannotOpen, 0, entry.size};
    if (entry.attributes & ATTRIBUTE_FOLDER) {
        check.verdict = TriggerVerdict::IsFolder;
        return check;
    }
    if (look.namesADevice) {
        check.verdict = TriggerVerdict::DeviceName;
        return check;
    }
    if (!look.opened) {
        check.error = look.error;
        for (const ErrorVerdict& known : ERROR_VERDICTS)
            if (known.error == look.error)
                check.verdict = known.verdict;
        // Not found by a path that was too long to open: the length is why.
        if (check.verdict == TriggerVerdict::Gone && entry.naming == TriggerEntryNaming::OwnNameTooLong)
            check.verdict = TriggerVerdict::PathTooLong;
        return check;
    }
    if (look.sizeKnown)
        check.size = look.size;
    check.verdict = check.size == 0                    ? TriggerVerdict::Empty
                    : check.size < TRIGGER_HEADER_SIZE ? TriggerVerdict::ShorterThanHead
                                                       : TriggerVerdict::CannotReadWhole;
    check.plainText = check.verdict == TriggerVerdict::ShorterThanHead && LooksLikePlainText(look.head);
    // Without a mark, write takes a UTF-8 text byte for byte unless told.
    Utf8Character first{};
    check.plainTextUtf8 = check.plainText && !look.head.starts_with("\xef\xbb\xbf") && LooksLikeUtf8(look.head, first);
    return check;
}

TriggerEntryCheck CheckTriggerEntry(const TriggerFolderEntry& entry, TriggerFile& file)
{
    if (!entry.path)
        return TriggerEntryCheck{TriggerVerdict::NameUnspelt, 0, entry.size};
    if (ReadTriggerFile(entry.path, file))
        return TriggerEntryCheck{TriggerVerdict::Loads, 0, entry.size};
    // Looked at again after the reader refused it, to tell the operator
    // which step failed; a folder is not opened again.
    if (entry.attributes & ATTRIBUTE_FOLDER)
        return VerdictAfterRefusal(entry, SecondLook{});
    return VerdictAfterRefusal(entry, LookAgainAtEntry(entry.path));
}

EntryNaming NamingOf(const TriggerFolderEntry& entry, std::string& shortName)
{
    shortName = EntryNameText(entry.shortName);
    return EntryNaming{entry.naming, entry.shortNameProblem, entry.fullPathLength, shortName};
}

HubCodePage SystemCodePage()
{
    return HubCodePage{SystemCodePageNumber(), SpellInSystemCodePage};
}

std::string SkipReasonText(const TriggerFolderEntry& entry, const TriggerEntryCheck& check)
{
    std::string shortName;
    return SkipReasonText(NamingOf(entry, shortName), check);
}

std::vector<TriggerWarningNote> TriggerWarnings(const TriggerFolderEntry& entry, const TriggerFile& file)
{
    std::string shortName;
    return TriggerWarnings(NamingOf(entry, shortName), file.header, file.body, SystemCodePage());
}
