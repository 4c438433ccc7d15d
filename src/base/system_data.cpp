/*
 * The two global settings records, each starting from the member defaults of TSystemData.
 */
#include "base/system_data.h"

namespace vel {

TSystemData SystemConfig;
TSystemData DefaultConfig;

} // namespace vel
