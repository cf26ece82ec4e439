// The form as the running program shows it: frame, controls, tab order,
// focus and text limits; and the program file: manifest, no icon.
#include "editor_ids.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cwchar>

namespace {

using EditorForm = EditorTest;

enum class Kind { GroupBox, LineEdit, TextEdit, PushButton, Notice };

struct ExpectedControl {
    int id;  // -1: none
    Kind kind;
    const char* text;         // null: any one-line text
    int x, y, width, height;  // dialog units
};

// The form's controls in their order, which is also the order of the
// window list (z-order) the dialog manager builds from the template.
const ExpectedControl FORM_CONTROLS[] = {
    {-1, Kind::GroupBox, "Trigger name", 4, 2, 156, 25},
    {-1, Kind::GroupBox, "Description", 163, 2, 156, 25},
    {-1, Kind::GroupBox, "User command menu/title (empty=disabled)", 323, 2, 156, 25},
    {IDC_TRIGGER_NAME, Kind::LineEdit, "", 8, 10, 147, 13},
    {IDC_DESCRIPTION, Kind::LineEdit, "", 167, 10, 147, 13},
    {IDC_USER_COMMAND_TITLE, Kind::LineEdit, "", 328, 10, 147, 13},
    {-1, Kind::GroupBox, "Text to send on trigger", 4, 28, 476, 178},
    {IDC_TRIGGER_TEXT, Kind::TextEdit, "", 8, 37, 467, 165},
    {IDC_LOAD, Kind::PushButton, "Load", 376, 209, 50, 14},
    {IDC_SAVE, Kind::PushButton, "Save", 430, 209, 50, 14},
    {-1, Kind::Notice, nullptr, 5, 211, 191, 8},
};

const char* ClassFor(Kind kind)
{
    switch (kind) {
    case Kind::GroupBox:
    case Kind::PushButton:
        return "Button";
    case Kind::LineEdit:
    case Kind::TextEdit:
        return "Edit";
    case Kind::Notice:
        return "Static";
    }
    return "";
}

std::string ClassName(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Dialog units to pixels as the platform converts them for a form in
// "MS Shell Dlg" 8: a dialog of that font made here, in the test, measures
// them. Each of x, y, width and height is converted on its own, as the
// dialog manager does when it places a control.
class DialogUnits {
public:
    DialogUnits()
    {
        struct alignas(4) {
            DLGTEMPLATE head;
            WORD menu, windowClass, title;
            WORD pointSize;
            wchar_t font[13];
        } probe = {};
        probe.head.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION;
        probe.head.cx = 100;
        probe.head.cy = 100;
        probe.pointSize = 8;
        std::wcscpy(probe.font, L"MS Shell Dlg");
        dialog_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &probe.head, nullptr, ProbeProc, 0);
    }
    ~DialogUnits()
    {
        if (dialog_)
            DestroyWindow(dialog_);
    }
    bool Valid() const { return dialog_ != nullptr; }
    RECT ToPixels(int x, int y, int width, int height) const
    {
        RECT rect = {x, y, width, height};
        MapDialogRect(dialog_, &rect);
        return rect;  // left, top, width, height in pixels
    }

private:
    static INT_PTR CALLBACK ProbeProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    HWND dialog_ = nullptr;
};

std::string RectText(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right) + "x" +
           std::to_string(rect.bottom);
}

// A control's place in the form's client area: left, top, width, height.
RECT PlaceInForm(HWND form, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

bool HasBorder(HWND control)
{
    return (GetWindowLongA(control, GWL_STYLE) & WS_BORDER) ||
           (GetWindowLongA(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

// What each kind of control must and must not have.
void ExpectStyleOfKind(HWND control, Kind kind, const std::string& what)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_DISABLED), static_cast<DWORD>(WS_CHILD | WS_VISIBLE)) << what;
    const DWORD editScrolling = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL;
    switch (kind) {
    case Kind::GroupBox:
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_GROUPBOX)) << what;
        EXPECT_FALSE(style & WS_TABSTOP) << what;
        break;
    case Kind::LineEdit:
        EXPECT_TRUE(style & ES_AUTOHSCROLL) << what << ": scrolls sideways as one types";
        EXPECT_TRUE(style & WS_TABSTOP) << what;
        EXPECT_TRUE(HasBorder(control)) << what;
        EXPECT_EQ(style & editScrolling, 0u) << what << ": one line, no scroll bars";
        EXPECT_EQ(style & (ES_READONLY | ES_PASSWORD | ES_NUMBER), 0u) << what;
        break;
    case Kind::TextEdit:
        EXPECT_EQ(style & (editScrolling | ES_AUTOHSCROLL), editScrolling | ES_AUTOHSCROLL)
            << what << ": multi-line, both scroll bars, Enter inserts a line break";
        EXPECT_TRUE(style & WS_TABSTOP) << what;
        EXPECT_TRUE(HasBorder(control)) << what;
        EXPECT_EQ(style & (ES_READONLY | ES_PASSWORD | ES_NUMBER), 0u) << what;
        break;
    case Kind::PushButton:
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON)) << what << ": not a default button";
        EXPECT_TRUE(style & WS_TABSTOP) << what;
        break;
    case Kind::Notice:
        EXPECT_EQ(style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT)) << what;
        EXPECT_FALSE(style & WS_TABSTOP) << what;
        break;
    }
}

TEST_F(EditorForm, HasAFixedFrameWithCaptionAndCloseBoxAtTheTopLeft)
{
    HWND form = editor.form;
    EXPECT_EQ(WindowText(form), "Quillet");
    EXPECT_EQ(GetWindow(form, GW_OWNER), nullptr) << "the form has no owner window";

    DWORD style = static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(form, GWL_EXSTYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU))
        << std::hex << style;
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u)
        << std::hex << style << ": no resizing, no minimise or maximise box";
    EXPECT_TRUE(style & DS_MODALFRAME) << std::hex << style;
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME) << std::hex << exStyle;
    EXPECT_FALSE(style & DS_CENTER) << std::hex << style;

    RECT frame;
    ASSERT_TRUE(GetWindowRect(form, &frame));
    EXPECT_EQ(frame.left, 0) << "opens at the left edge of the screen, not centred";
    EXPECT_EQ(frame.top, 0) << "opens at the top edge of the screen, not centred";

    DialogUnits units;
    ASSERT_TRUE(units.Valid());
    RECT client;
    ASSERT_TRUE(GetClientRect(form, &client));
    EXPECT_EQ(RectText({0, 0, client.right, client.bottom}), RectText(units.ToPixels(0, 0, 485, 227)))
        << "485 x 227 dialog units of MS Shell Dlg 8";
}

TEST_F(EditorForm, ControlsMatchTheLayoutInOrder)
{
    DialogUnits units;
    ASSERT_TRUE(units.Valid());

    HWND control = GetWindow(editor.form, GW_CHILD);
    for (const ExpectedControl& expected : FORM_CONTROLS) {
        std::string what = std::string(ClassFor(expected.kind)) + " " + std::to_string(expected.id) + " \"" +
                           (expected.text ? expected.text : "(notice)") + "\"";
        ASSERT_NE(control, nullptr) << what << " missing";
        EXPECT_EQ(GetDlgCtrlID(control), expected.id) << what;
        EXPECT_EQ(ClassName(control), ClassFor(expected.kind)) << what;
        std::string text = WindowText(control);
        if (expected.text) {
            EXPECT_EQ(text, expected.text) << what;
        } else {
            EXPECT_FALSE(text.empty()) << what << ": the maker's notice";
            EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << what << ": one line";
        }
        EXPECT_EQ(RectText(PlaceInForm(editor.form, control)),
                  RectText(units.ToPixels(expected.x, expected.y, expected.width, expected.height)))
            << what << " at " << expected.x << "," << expected.y << " size " << expected.width << "x" << expected.height
            << " dialog units";
        ExpectStyleOfKind(control, expected.kind, what);
        control = GetWindow(control, GW_HWNDNEXT);
    }
    EXPECT_EQ(control, nullptr) << "a control beyond the listed ones: " << ClassName(control) << " "
                                << GetDlgCtrlID(control);
    EXPECT_EQ(GetDlgItem(editor.form, IDOK), nullptr) << "no OK button";
    EXPECT_EQ(GetDlgItem(editor.form, IDCANCEL), nullptr) << "no Cancel button";
}

TEST_F(EditorForm, TabOrderRunsThroughTheFieldsAndButtons)
{
    const int order[] = {IDC_TRIGGER_NAME, IDC_DESCRIPTION, IDC_USER_COMMAND_TITLE, IDC_TRIGGER_TEXT,
                         IDC_LOAD,         IDC_SAVE,        IDC_TRIGGER_NAME};
    HWND at = GetDlgItem(editor.form, order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        HWND next = GetNextDlgTabItem(editor.form, at, FALSE);
        EXPECT_EQ(GetDlgCtrlID(next), order[i]) << "Tab after " << order[i - 1];
        at = GetDlgItem(editor.form, order[i]);
    }
    HWND back = GetNextDlgTabItem(editor.form, GetDlgItem(editor.form, IDC_TRIGGER_NAME), TRUE);
    EXPECT_EQ(GetDlgCtrlID(back), IDC_SAVE) << "Shift+Tab from the name field";
}

TEST_F(EditorForm, OpensWithTheFocusInTheNameField)
{
    // Under a window manager the form is activated, and its first field
    // focused, a moment after it appears; and with other tests' windows on
    // the same desktop another program may take the foreground first. The
    // form keeps its focus control and gives it back when it is active
    // again, so it is asked to the foreground until it is.
    GUITHREADINFO input = {};
    input.cbSize = sizeof input;
    bool read = false;
    bool settled = WaitUntil([&] {
        read = GetGUIThreadInfo(editor.threadId, &input) != FALSE;
        if (read && input.hwndActive != editor.form)
            SetForegroundWindow(editor.form);
        return read && input.hwndActive == editor.form && GetDlgCtrlID(input.hwndFocus) == IDC_TRIGGER_NAME;
    });
    ASSERT_TRUE(read) << "GetGUIThreadInfo failed: " << GetLastError();
    EXPECT_TRUE(settled) << "the form did not become active with the focus in the name field";
    EXPECT_EQ(input.hwndActive, editor.form);
    EXPECT_EQ(GetDlgCtrlID(input.hwndFocus), IDC_TRIGGER_NAME) << "focus is in " << ClassName(input.hwndFocus);
}

TEST_F(EditorForm, LineFieldsTake255CharactersAndTheTextFieldAsMuchAsAnEditFieldCan)
{
    for (int id : {IDC_TRIGGER_NAME, IDC_DESCRIPTION, IDC_USER_COMMAND_TITLE})
        EXPECT_EQ(SendToWindow(GetDlgItem(editor.form, id), EM_GETLIMITTEXT, 0, 0), LRESULT{255}) << "field " << id;

    // The default limit of a multi-line edit field, and its largest, from
    // one made here.
    HWND sample = CreateWindowExA(0, "Edit", "",
                                  WS_POPUP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN |
                                      WS_VSCROLL | WS_HSCROLL,
                                  0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample, nullptr);
    auto platformLimit = static_cast<DWORD>(SendMessageA(sample, EM_GETLIMITTEXT, 0, 0));
    SendMessageA(sample, EM_SETLIMITTEXT, 0, 0);
    auto largestLimit = static_cast<DWORD>(SendMessageA(sample, EM_GETLIMITTEXT, 0, 0));
    DestroyWindow(sample);
    ASSERT_GT(largestLimit, platformLimit);
    auto limit =
        static_cast<DWORD>(SendToWindow(GetDlgItem(editor.form, IDC_TRIGGER_TEXT), EM_GETLIMITTEXT, 0, 0).value_or(0));
    EXPECT_EQ(limit, largestLimit) << "the platform's default is " << platformLimit;
}

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST_F(EditorForm, RunsWithVersion6OfTheCommonControls)
{
    // Wine, like Windows, loads the version 6 library from the side-by-side
    // store (winsxs) for a program whose manifest asks for it; a program
    // without one gets system32's version 5.
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, editor.processId));
    ASSERT_TRUE(snapshot.Valid());
    MODULEENTRY32 module = {};
    module.dwSize = sizeof module;
    std::vector<std::string> commonControls;
    for (BOOL more = Module32First(snapshot.Get(), &module); more; more = Module32Next(snapshot.Get(), &module)) {
        if (Lowercase(module.szModule) == "comctl32.dll")
            commonControls.push_back(Lowercase(module.szExePath));
    }
    ASSERT_EQ(commonControls.size(), 1u) << "comctl32.dll loaded " << commonControls.size() << " times";
    EXPECT_NE(commonControls[0].find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::string::npos)
        << commonControls[0];
}

// The program's resources, read from the file without running it.
class SornakResources : public ::testing::Test {
protected:
    HMODULE program = nullptr;
    void SetUp() override
    {
        program =
            LoadLibraryExA(SornakPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(program, nullptr) << SornakPath() << " error " << GetLastError();
    }
    void TearDown() override
    {
        if (program)
            FreeLibrary(program);
    }
    // The manifest, resource type 24 and id 1, as text.
    void ReadManifest(std::string& manifest)
    {
        HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
        ASSERT_NE(found, nullptr) << "no manifest (type 24, id 1)";
        const char* data = static_cast<const char*>(LockResource(LoadResource(program, found)));
        ASSERT_NE(data, nullptr);
        manifest.assign(data, SizeofResource(program, found));
    }
};

TEST_F(SornakResources, ManifestAsksForCommonControlsVersion6)
{
    std::string manifest;
    ASSERT_NO_FATAL_FAILURE(ReadManifest(manifest));

    // The dependency names the assembly and its version in one element.
    std::size_t name = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(name, std::string::npos) << manifest;
    std::size_t start = manifest.rfind('<', name);
    std::size_t end = manifest.find('>', name);
    ASSERT_NE(end, std::string::npos) << manifest;
    std::string identity = manifest.substr(start, end - start + 1);
    EXPECT_NE(identity.find("<assemblyIdentity"), std::string::npos) << identity;
    EXPECT_NE(identity.find("version=\"6.0.0.0\""), std::string::npos) << identity;
    EXPECT_NE(identity.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << identity;
    EXPECT_NE(manifest.rfind("<dependentAssembly>", start), std::string::npos) << manifest;
}

// The manifest's own identity carries the project's version; it asks for
// the user's own rights (so Windows applies no file virtualization, and a
// save where the user may not write fails instead of going elsewhere),
// names Windows 7 to 11 and asks for system DPI awareness.
TEST_F(SornakResources, ManifestRunsAsInvokerOnWindows7To11WithSystemDpiAwareness)
{
    std::string manifest;
    ASSERT_NO_FATAL_FAILURE(ReadManifest(manifest));

    const char* wanted[] = {
        "name=\"Lumbrel.Sornak\" version=\"" LUMBREL_VERSION ".0\"",
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // 7
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
    };
    for (const char* text : wanted)
        EXPECT_NE(manifest.find(text), std::string::npos) << text << " not in\n" << manifest;
}

BOOL CALLBACK CollectResourceType(HMODULE, LPSTR type, LONG_PTR context)
{
    auto& list = *reinterpret_cast<std::vector<std::string>*>(context);
    list.push_back(IS_INTRESOURCE(type) ? std::to_string(reinterpret_cast<ULONG_PTR>(type)) : type);
    return TRUE;
}

TEST_F(SornakResources, HasOneDialogAndNoIcon)
{
    std::vector<std::string> types;
    EnumResourceTypesA(program, CollectResourceType, reinterpret_cast<LONG_PTR>(&types));
    std::sort(types.begin(), types.end());
    std::string listed;
    for (const std::string& type : types)
        listed += type + " ";
    // 5 = dialog, 16 = version, 24 = manifest; no 3/14 (icons) or anything
    // else. (The form's own icon cannot be read from here: Wine answers
    // WM_GETICON from another process with 0 even for a window that has one.)
    EXPECT_EQ(listed, "16 24 5 ");
    EXPECT_NE(FindResourceA(program, MAKEINTRESOURCEA(IDD_EDITOR_FORM), RT_DIALOG), nullptr);
}

// The program file's PE headers, read as bytes.
struct ProgramImage {
    std::string bytes;
    const IMAGE_NT_HEADERS32* headers = nullptr;

    bool Load(const std::string& path)
    {
        if (!ReadBytesFromFile(path, bytes) || bytes.size() < sizeof(IMAGE_DOS_HEADER))
            return false;
        auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
        if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0 ||
            bytes.size() < static_cast<std::size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32))
            return false;
        headers = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
        return headers->Signature == IMAGE_NT_SIGNATURE;
    }

    // The text at a relative virtual address, or null outside every section.
    const char* At(DWORD rva) const
    {
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
        for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
            DWORD size = std::max(section->Misc.VirtualSize, section->SizeOfRawData);
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size) {
                std::size_t offset = rva - section->VirtualAddress + section->PointerToRawData;
                return offset < bytes.size() ? bytes.data() + offset : nullptr;
            }
        }
        return nullptr;
    }

    std::vector<std::string> ImportedLibraries() const
    {
        std::vector<std::string> names;
        const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        auto entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(At(directory.VirtualAddress));
        for (; entry && entry->Name != 0; ++entry) {
            const char* name = At(entry->Name);
            names.push_back(name ? Lowercase(name) : "(name outside the file)");
        }
        return names;
    }
};

TEST(SornakProgram, IsAWindowsProgramThatNeedsOnlySystemLibraries)
{
    ProgramImage image;
    ASSERT_TRUE(image.Load(SornakPath())) << SornakPath();
    EXPECT_EQ(image.headers->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(image.headers->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << "no console window";

    // Linked statically: no compiler runtime (libgcc, libstdc++, winpthread).
    // advapi32.dll: the stack protector's random canary (CryptGenRandom).
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",   "comctl32.dll",
                                             "comdlg32.dll", "msvcrt.dll", "advapi32.dll"};
    std::vector<std::string> imports = image.ImportedLibraries();
    EXPECT_FALSE(imports.empty());
    for (const std::string& name : imports)
        EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << "imports " << name;
}

}  // namespace
