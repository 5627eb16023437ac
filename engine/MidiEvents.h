// Pieces of the MIDI mapping that tests reach directly.
#pragma once

#include <cstdint>

// The "Bars" value for a MIDI program change n (0 counts as 1): exactly n beats.
float programChangeBarsValue(int32_t programNumber);
