#include "Model.h"

// Placeholder translation unit until the model's operations land; keeps the library linkable.
