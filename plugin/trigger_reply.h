// The answer to a trigger's command word.
#pragma once

#include <cstdint>

// The handler registered with every command: sends the trigger's text to
// the calling client, as a private message when privateFlag is 1.
void __stdcall OnTriggerCommand(int32_t commandId, int32_t clientId, int32_t, int32_t, uint8_t privateFlag);
