#pragma once
#include <filesystem>
#include <vector>

namespace vel {

// The mount points of optical media (iso9660 and udf file systems), in the order
// the mounts file lists them. Stands in for the search of CD-ROM drive letters.
std::vector<std::filesystem::path> OpticalMountPoints();

// The mounts file read by OpticalMountPoints (default "/proc/self/mounts").
void SetMountsFile(const std::filesystem::path& path);

} // namespace vel
