// trigtool: what the plug-in will do with each trigger file of a folder and
// why, one trigger file shown, and trigger files written from scripts
// through the same trigger file and folder code the deliverables run.
#include "trigtool.h"

// wmain: folder and file names reach the tool as they are, also those the
// 8-bit code page cannot write.
int wmain(int argc, wchar_t** argv)
{
    return RunTrigtool(argc, argv);
}
