/*
 * Writes a numbered pack file into a folder through TPackWriter, adding the map's entries in key
 * order and finishing the writer once all of them are in.
 */
#include "support/pack_builder.h"

#include <stdexcept>

namespace vel::test {

std::filesystem::path BuildPack(const std::filesystem::path& folder, int number,
                                const std::map<std::string, std::string>& entries, TPackWriteOptions options) {
  std::filesystem::create_directories(folder);
  const auto packFile = folder / ("data" + std::to_string(number) + ".pack");
  TPackWriter writer(packFile, options);
  for (const auto& [name, bytes] : entries)
    if (!writer.Add(name, std::vector<uint8_t>(bytes.begin(), bytes.end())))
      throw std::runtime_error("cannot add pack entry " + name);
  writer.Finish();
  return packFile;
}

} // namespace vel::test
