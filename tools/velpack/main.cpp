// velpack: packs a folder into "data<N>.pack" and its index "data<N>.hash".
//
//   velpack <folder> <output-dir> <number> [--no-compress] [--no-scramble]
//
// Every file under <folder> becomes one entry named by its path relative to the
// folder ("system\etc\config.txt"), converted to Shift-JIS. Entries are added in
// sorted order, compressed (when that makes them smaller) and scrambled unless
// switched off, each with its checksum. A run that fails leaves the output
// folder's older pack pair as it was.

#include "base/pack_writer.h"
#include "base/whole_file.h"
#include "platform/sjis.h"
#include "../tool_arguments.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsage =
    "usage: velpack <folder> <output-dir> <number 0-15> [--no-compress] [--no-scramble]\n"
    "Packs every file under the folder into data<number>.pack and its index data<number>.hash.\n";

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(argc, argv, kUsage, {3}, {"--no-compress", "--no-scramble"});
  vel::TPackWriteOptions options;
  options.Compress = !arguments.Has("--no-compress");
  options.Scramble = !arguments.Has("--no-scramble");
  const std::vector<std::string>& positional = arguments.names;
  const fs::path source = positional[0];
  const fs::path output = positional[1];
  int number = -1;
  try {
    size_t used = 0;
    number = std::stoi(positional[2], &used);
    if (used != positional[2].size()) number = -1;
  } catch (const std::exception&) {
  }
  if (number < 0 || number > 15) {
    std::fprintf(stderr, "%s", kUsage.data());
    return 2;
  }

  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    std::fprintf(stderr, "velpack: %s is not a folder\n", source.c_str());
    return 1;
  }
  try {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(source))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    fs::create_directories(output, ec);
    if (ec || !fs::is_directory(output)) {
      std::fprintf(stderr, "velpack: cannot make the folder %s: %s\n", output.c_str(),
                   ec ? ec.message().c_str() : "a file of that name is in the way");
      return 1;
    }
    const fs::path packFile = output / ("data" + std::to_string(number) + ".pack");
    vel::TPackWriter writer(packFile, options);
    for (const fs::path& file : files) {
      std::string relative = fs::relative(file, source).generic_string();
      std::replace(relative.begin(), relative.end(), '/', '\\');
      const auto name = vel::Utf8ToSjis(relative);
      if (!name) {
        std::fprintf(stderr, "velpack: %s has no Shift-JIS name\n", relative.c_str());
        return 1;
      }
      auto in = vel::OpenFileForRead(file);
      if (!in) {
        std::fprintf(stderr, "velpack: cannot read %s\n", file.c_str());
        return 1;
      }
      // The engine reads no entry larger than a loose file of game data.
      const auto bytes = vel::ReadWhole(*in, vel::TWholeFileKind::GameData);
      if (!bytes) {
        std::fprintf(stderr, "velpack: cannot read %s whole (the engine reads at most %lld MiB of one file)\n",
                     file.c_str(), static_cast<long long>(vel::WholeFileLimit(vel::TWholeFileKind::GameData) >> 20));
        return 1;
      }
      if (!writer.Add(*name, bytes->TakeBytes())) {
        std::fprintf(stderr, "velpack: cannot add %s (duplicate name or too many entries)\n", relative.c_str());
        return 1;
      }
    }
    writer.Finish();
    std::printf("velpack: %zu entries -> %s\n", writer.Count(), packFile.c_str());
  } catch (const fs::filesystem_error& e) {
    // Said as a plain line: the path and what went wrong with it.
    std::fprintf(stderr, "velpack: %s: %s\n", e.path1().c_str(), e.code().message().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
