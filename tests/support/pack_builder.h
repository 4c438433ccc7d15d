#pragma once
#include "base/pack_writer.h"

#include <filesystem>
#include <map>
#include <string>

namespace vel::test {

// Writes "data<number>.pack" and "data<number>.hash" into `folder` (made as
// needed) holding `entries` (name -> bytes) in name order; returns the pack's path.
std::filesystem::path BuildPack(const std::filesystem::path& folder, int number,
                                const std::map<std::string, std::string>& entries, TPackWriteOptions options = {});

} // namespace vel::test
