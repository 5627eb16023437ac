// The values of the default program ("8 Bar Looper") and the order in which a program's values are
// applied.
#pragma once

#include <cstdint>

#include "engine/ParameterIds.h"

// By parameter index.
extern const float kDefaultParameterValues[kNumParameters];
// The record mode after the parameters it governs, the slope after the direction, the channel after
// the controller numbers.
extern const int32_t kParameterApplyOrder[kNumParameters];
