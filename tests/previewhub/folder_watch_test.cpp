// The trigger folder's watch on the system's own notices: a trigger's entry
// added, rewritten, renamed or removed is news, a text file beside it is
// none, and a watch whose folder is no longer there ends.
#include "folder_watch.h"

#include "scratch_directory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The news the watch has within a second (the system reports changes a
// moment after they are made), Changed as soon as it comes.
FolderNews NewsWithinASecond(FolderWatch& watch)
{
    FolderNews seen = FolderNews::None;
    for (int waited = 0; waited < 1000 && seen == FolderNews::None; waited += 20) {
        seen = TakeFolderNews(watch);
        if (seen == FolderNews::None)
            Sleep(20);
    }
    return seen;
}

const char* Named(FolderNews news)
{
    return news == FolderNews::None ? "none" : news == FolderNews::Changed ? "changed" : "lost";
}

TEST(FolderWatch, ATriggersEntryChangingIsNewsAndATextFileIsNone)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(CreateDirectoryW(L"watched", nullptr));
    FolderWatch watch;
    ASSERT_TRUE(OpenFolderWatch(watch, L"watched\\")) << watch.error;
    struct Case {
        const char* what;
        bool (*change)();
        FolderNews news;
    };
    const Case cases[] = {
        {"a text file written", [] { return WriteBytesToFile("watched\\notes.txt", "to do"); }, FolderNews::None},
        {"a trigger added", [] { return WriteBytesToFile("watched\\cafe.trig", "coffee"); }, FolderNews::Changed},
        {"a trigger rewritten", [] { return WriteBytesToFile("watched\\cafe.trig", "tea!!!"); }, FolderNews::Changed},
        {"a text file renamed to a trigger",
         [] { return MoveFileW(L"watched\\notes.txt", L"watched\\NOTES.TRIG") != 0; }, FolderNews::Changed},
        {"a trigger renamed to a backup", [] { return MoveFileW(L"watched\\cafe.trig", L"watched\\cafe.bak") != 0; },
         FolderNews::Changed},
        {"the backup removed", [] { return DeleteFileW(L"watched\\cafe.bak") != 0; }, FolderNews::None},
        {"a trigger removed", [] { return DeleteFileW(L"watched\\NOTES.TRIG") != 0; }, FolderNews::Changed},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.change()) << c.what << ": error " << GetLastError();
        const FolderNews news = NewsWithinASecond(watch);
        EXPECT_EQ(news, c.news) << c.what << ": " << Named(news);
        while (TakeFolderNews(watch) == FolderNews::Changed) {
        }
    }
    CloseFolderWatch(watch);
    EXPECT_EQ(watch.handle, nullptr);
}

TEST(FolderWatch, AFolderThatIsNotThereCannotBeWatchedAndOneMovedAwayEndsItsWatch)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    FolderWatch watch;
    EXPECT_FALSE(OpenFolderWatch(watch, L"missing\\"));
    EXPECT_NE(watch.error, 0u);
    EXPECT_EQ(watch.handle, nullptr);

    ASSERT_TRUE(CreateDirectoryW(L"watched", nullptr));
    ASSERT_TRUE(OpenFolderWatch(watch, L"watched\\")) << watch.error;
    // Moved away (removed, Windows keeps it pending while the watch holds
    // it, and Wine keeps it whole: a move is what both show).
    ASSERT_TRUE(MoveFileW(L"watched", L"moved")) << GetLastError();
    FolderNews news = FolderNews::None;
    for (int waited = 0; waited < 2000 && news != FolderNews::Lost; waited += 20) {
        news = TakeFolderNews(watch);
        Sleep(20);
    }
    EXPECT_EQ(news, FolderNews::Lost) << Named(news);
    EXPECT_EQ(watch.handle, nullptr);
    CloseFolderWatch(watch);
}

}  // namespace
