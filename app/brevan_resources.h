// The program's resource script: dialog templates 100 and 102, string 101
// and icon 128.
#pragma once

// Registers the resources; calling it again changes nothing.
void RegisterBrevanResources();
