/*
 * Plans a trigger write from its path and body, then judges what the path opens now, and only then
 * lets the write calls run.
 */
#include "trigger_file_writer.h"

#include "trigger_file_platform.h"

WriteTriggerResult WriteTriggerFileWith(const TriggerWriteCalls& calls, const char* path, const TriggerHeader& header,
                                        std::string_view body)
{
    TriggerWritePlan plan = PlanTriggerWrite(path, body, PathTextUnits);
    if (plan.refusal != WriteTriggerResult::Success)
        return plan.refusal;
    // A refusal set here needs no test: CarryOutTriggerWrite returns it before its first call.
    JudgeWriteTarget(LookAtWriteTarget(path), plan);
    return CarryOutTriggerWrite(calls, plan, path, header, body);
}

WriteTriggerResult WriteTriggerFile(const char* path, const TriggerHeader& header, std::string_view body)
{
    return WriteTriggerFileWith(PLATFORM_TRIGGER_WRITE_CALLS, path, header, body);
}
