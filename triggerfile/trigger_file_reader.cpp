// ReadTriggerFile: the file opened through the platform, its bytes read by
// ReadTrigger, the file closed.
#include "trigger_file_platform.h"
#include "trigger_reading.h"

bool ReadTriggerFile(const char* path, TriggerFile& out)
{
    unsigned long long size = 0;
    void* file = OpenTriggerFile(path, size);
    if (!file)
        return false;
    bool read = ReadTrigger(TriggerByteSource{size, ReadTriggerFileBytes, file}, out);
    CloseTriggerFile(file);
    return read;
}
