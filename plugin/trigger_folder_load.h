// The load of the whole trigger folder.
#pragma once

// Registers every "*.trig" file of the trigger folder, in the listing's
// order, skipping those that cannot be read or that the host refuses.
void LoadAllTriggers();
