#pragma once

// Hands the search screens to the database-lookup fields (they live in a layer below the screens).
namespace DBSearchScreens {
void install();
}
