#include "trigger_entry_check.h"

#include "win32_handles.h"

#include <cstring>

namespace {

// Whether Windows takes the path for a device: it then resolves to the
// device's own path ("\\.\NUL"), whatever folder it names (a folder given
// as "\\.\C:\..." resolves to itself, with its folders).
bool NamesADevice(const char* path)
{
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH && std::strncmp(full, "\\\\.\\", 4) == 0 &&
           std::strchr(full + 4, '\\') == nullptr;
}

// Looked at again after the reader refused it, with the reader's own kind
// of open, to tell the operator which step failed.
TriggerEntryCheck WhyNotRead(const TriggerFolderEntry& entry)
{
    TriggerEntryCheck check{TriggerVerdict::CannotOpen, 0, entry.size};
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        check.verdict = TriggerVerdict::IsFolder;
        return check;
    }
    if (NamesADevice(entry.path)) {
        check.verdict = TriggerVerdict::DeviceName;
        return check;
    }
    UniqueHandle file(CreateFileA(entry.path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        check.error = GetLastError();
        check.verdict = OpenFailureVerdict(check.error, entry.naming);
        return check;
    }
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.Get(), &size))
        check.size = static_cast<unsigned long long>(size.QuadPart);
    check.verdict = check.size == 0                    ? TriggerVerdict::Empty
                    : check.size < TRIGGER_HEADER_SIZE ? TriggerVerdict::ShorterThanHead
                                                       : TriggerVerdict::CannotReadWhole;
    if (check.verdict == TriggerVerdict::ShorterThanHead) {
        char bytes[TRIGGER_HEADER_SIZE];
        DWORD got = 0;
        if (ReadFile(file.Get(), bytes, sizeof bytes, &got, nullptr))
            check.plainText = LooksLikePlainText(std::string_view(bytes, got));
    }
    return check;
}

// The character in the ANSI code page exactly, or empty.
std::string SpellInSystemCodePage(char32_t character)
{
    std::wstring wide;
    if (character > 0xFFFF) {
        character -= 0x10000;
        wide += static_cast<wchar_t>(0xD800 + (character >> 10));
        wide += static_cast<wchar_t>(0xDC00 + (character & 0x3FF));
    } else {
        wide += static_cast<wchar_t>(character);
    }
    std::string spelt;
    return ExactEightBitText(wide, spelt) ? spelt : std::string();
}

}  // namespace

TriggerEntryCheck CheckTriggerEntry(const TriggerFolderEntry& entry, TriggerFile& file)
{
    if (!entry.path)
        return TriggerEntryCheck{TriggerVerdict::NameUnspelt, 0, entry.size};
    if (ReadTriggerFile(entry.path, file))
        return TriggerEntryCheck{TriggerVerdict::Loads, 0, entry.size};
    return WhyNotRead(entry);
}

EntryNaming NamingOf(const TriggerFolderEntry& entry, std::string& shortName)
{
    shortName = EntryNameText(entry.shortName);
    return EntryNaming{entry.naming, entry.shortNameProblem, entry.fullPathLength, shortName};
}

HubCodePage SystemCodePage()
{
    return HubCodePage{GetACP(), SpellInSystemCodePage};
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
