// The texts of a hub that cannot start, by the error and what the disk
// showed: each names the code and, where one is known, the fix. The process
// tests (previewhub_start_up_test.cpp) show the ones Wine can make happen.
#include "start_up_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The address, port and code come first in each text, and the advice depends on the error. The
// port to try is the next one, 4112 after 4111, but 65534 after 65535, the highest there is.
TEST(PreviewHubStartUpTexts, TheListenFailureFollowsTheAddressPortAndError)
{
    struct Case {
        std::string address;
        uint16_t port;
        int error;
        std::string text;
    };
    const Case cases[] = {
        {"127.0.0.1", 4111, LISTEN_ADDRESS_IN_USE,
         "could not listen on 127.0.0.1:4111 (error 10048): port 4111 is already used by another program: start "
         "PreviewHub.exe --port 4112 from a Command Prompt"},
        {"127.0.0.1", 65535, LISTEN_ADDRESS_IN_USE,
         "could not listen on 127.0.0.1:65535 (error 10048): port 65535 is already used by another program: start "
         "PreviewHub.exe --port 65534 from a Command Prompt"},
        {"192.168.1.5", 4111, LISTEN_ADDRESS_IN_USE,
         "could not listen on 192.168.1.5:4111 (error 10048): port 4111 is already used by another program: start "
         "PreviewHub.exe --address 192.168.1.5 --port 4112 from a Command Prompt"},
        {"127.0.0.1", 4111, LISTEN_ACCESS_DENIED,
         "could not listen on 127.0.0.1:4111 (error 10013): port 4111 is reserved by Windows or held by another "
         "program: start PreviewHub.exe --port 4112 from a Command Prompt"},
        {"10.9.8.7", 4111, LISTEN_ADDRESS_NOT_AVAILABLE,
         "could not listen on 10.9.8.7:4111 (error 10049): 10.9.8.7 is not an address of this computer: start "
         "PreviewHub.exe without --address from a Command Prompt"},
        {"127.0.0.1", 4111, 10055, "could not listen on 127.0.0.1:4111 (error 10055)"},  // WSAENOBUFS
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListenFailureText(c.address, c.port, c.error), c.text) << c.error;
}

// Windows gives error 126 for a missing plug-in and for a missing library the plug-in needs, so
// the code alone cannot tell them apart; whether the file is on the disk decides it.
TEST(PreviewHubStartUpTexts, ALoadFailureTellsAMissingPlugInFromAMissingLibraryItNeeds)
{
    // The text quotes the path as it was given and then says where that leads, so that a reader
    // sees which folder was searched.
    const std::string full = "C:\\hub\\Plugins\\Lumbrel.dll";
    const std::string missing =
        "could not load the plug-in .\\Plugins\\Lumbrel.dll (error 126): there is no " + full +
        ": unpack the whole zip into a new folder of its own (Extract All...), so that Plugins\\Lumbrel.dll lies "
        "beside PreviewHub.exe, and start PreviewHub.exe there";
    struct Case {
        unsigned long error;
        bool there;
        std::string text;
    };
    // Errors 126 and 3 without the file give the advice to unpack; 126 and 2 with the file there
    // blame a library. 193 has advice of its own, and 5 gives the code alone.
    const Case cases[] = {
        {MODULE_NOT_FOUND_ERROR, false, missing},
        {MODULE_NOT_FOUND_ERROR, true,
         "could not load the plug-in .\\Plugins\\Lumbrel.dll (error 126): a library it needs is missing: use the "
         "Lumbrel.dll that came with PreviewHub.exe"},
        {FILE_NOT_FOUND_ERROR, true,
         "could not load the plug-in .\\Plugins\\Lumbrel.dll (error 2): a library it needs is missing: use the "
         "Lumbrel.dll that came with PreviewHub.exe"},
        {PATH_NOT_FOUND_ERROR, false,
         "could not load the plug-in .\\Plugins\\Lumbrel.dll (error 3): there is no " + full +
             ": unpack the whole zip into a new folder of its own (Extract All...), so that Plugins\\Lumbrel.dll lies "
             "beside PreviewHub.exe, "
             "and start PreviewHub.exe there"},
        {BAD_EXE_FORMAT_ERROR, true,
         "could not load the plug-in .\\Plugins\\Lumbrel.dll (error 193): it is not a 32-bit Windows library: use "
         "the Lumbrel.dll that came with PreviewHub.exe"},
        {5, true, "could not load the plug-in .\\Plugins\\Lumbrel.dll (error 5)"},  // ERROR_ACCESS_DENIED
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginLoadFailureText(".\\Plugins\\Lumbrel.dll", c.error, full, c.there), c.text)
            << c.error << (c.there ? " with the file there" : "");
}

// The causes are tried in order: withheld functions first, then the folder error, and with neither
// the advice to use the matching plug-in.
TEST(PreviewHubStartUpTexts, ARefusalNamesTheWithheldFunctionOrTheFolderItCouldNotMake)
{
    const std::string refused =
        "the plug-in C:\\hub\\Plugins\\Lumbrel.dll refused to start (InitPlugin returned no name): hub not started";
    const std::string folder = "C:\\hub\\Plugins\\Lumbrels\\";
    struct Case {
        std::vector<std::string> withheld;
        // Zero means that making the folder did not fail.
        unsigned long folderError;
        std::string text;
    };
    // The second case has both causes, and the text speaks of the withheld functions alone, naming
    // the first and adding "and others". For the folder, error 3 means its parent Plugins is
    // missing, so the advice is to start elsewhere; error 5 gets the general advice about making
    // the folder or finding a writable one.
    const Case cases[] = {
        {{"SendToAll"}, 0, refused + ": it needs every host function, and --withhold took SendToAll away"},
        {{"SendToAll", "SendToNick"},
         PATH_NOT_FOUND_ERROR,
         refused + ": it needs every host function, and --withhold took SendToAll and others away"},
        {{}, 0, refused + ": use the Lumbrel.dll that came with PreviewHub.exe"},
        {{},
         PATH_NOT_FOUND_ERROR,
         refused + ": it could not make its trigger folder " + folder +
             " (error 3): there is no Plugins folder here; start PreviewHub.exe in the hub's folder, which holds "
             "Plugins\\"},
        {{},
         5,  // ERROR_ACCESS_DENIED
         refused + ": it could not make its trigger folder " + folder +
             " (error 5): make that folder yourself, or start PreviewHub.exe in a folder you may write to"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginRefusalText("C:\\hub\\Plugins\\Lumbrel.dll", c.withheld, c.folderError, folder), c.text)
            << c.text;
}

}  // namespace
