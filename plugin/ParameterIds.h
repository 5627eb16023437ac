// The parameter indexes live with the engine, which acts on them.
#pragma once

#include "engine/ParameterIds.h"
