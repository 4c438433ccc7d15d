/*
 * Turns the program's arguments into run options, reporting the first problem through `error`.
 */
#include "shell/command_line.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace vel {

const char* const kUsage =
    "usage: vel [--allow-plugins] [--headless] [--frames N] [--png FILE] [--frame-hashes FILE] [--input FILE] "
    "[--wav FILE] [GAMEFOLDER]\n";

std::optional<TRunOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
  TRunOptions options;
  // --help is looked for first, so it wins anywhere, even as the value of another option: "--png
  // --help" prints the usage.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      options.help = true;
      return options;
    }
  }
  bool folderGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the value whatever it looks like, so "--png -x" names a file
    // "-x".
    const auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--allow-plugins") {
      options.allowPlugIns = true;
    } else if (arg == "--frames") {
      const char* text = value();
      if (!text) return std::nullopt;
      const char* end = text + std::strlen(text);
      const auto [ptr, ec] = std::from_chars(text, end, options.frames);
      // The whole text must be a number above zero: "10x" and "0" are refused.
      if (ec != std::errc() || ptr != end || options.frames <= 0) {
        error = "--frames needs a positive number";
        return std::nullopt;
      }
    } else if (arg == "--png" || arg == "--frame-hashes" || arg == "--input" || arg == "--wav") {
      const char* text = value();
      if (!text) return std::nullopt;
      std::filesystem::path& target = arg == "--png"            ? options.png
                                      : arg == "--frame-hashes" ? options.frameHashes
                                      : arg == "--input"        ? options.input
                                                                : options.wav;
      // A repeated option keeps its last value.
      target = text;
    } else if (arg.starts_with("-") && arg != "-") {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    } else if (folderGiven) {
      error = "only one game folder";
      return std::nullopt;
    } else {
      options.gameFolder = std::string(arg);
      folderGiven = true;
    }
  }
  return options;
}

} // namespace vel
