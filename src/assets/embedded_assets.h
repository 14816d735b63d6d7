#pragma once

#include "assets/asset_table.h"

namespace lumeno::assets {

// The front end built into the executable. Defined by the code the build
// generates from frontend/dist (the library lumeno_embedded_assets).
const AssetTable& embedded_asset_table();

}  // namespace lumeno::assets
