#include "utils/StopWatch.h"

// StopWatch is header-only; this unit keeps the one-pair-per-class layout.
