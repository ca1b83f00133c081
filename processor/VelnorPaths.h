#pragma once

// Moved to the state layer; kept so that existing includes keep building.
#include "state/VelnorPaths.h"
