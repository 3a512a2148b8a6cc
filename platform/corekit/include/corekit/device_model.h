#pragma once
#include <string>

// The machine's hardware model text (the DMI product name where the system
// gives one), empty when it gives none.
std::string zeq_get_devicemodel();
