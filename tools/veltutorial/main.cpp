// veltutorial: writes the pictures of the tutorial's game (examples/tutorial)
// as PNG files into a folder, in place of a game maker's own drawings. The
// build turns the interface pictures into buttons and windows with velskin,
// as the tutorial (docs/tutorial.md) shows.
//
//   veltutorial <folder>

#include "../tool_arguments.h"
#include "art.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

// Pixels 0xAARRGGBB are the bytes B, G, R, A in memory.
bool WritePng(const std::filesystem::path& path, const vel::paint::TCanvas& canvas) {
  const std::vector<uint32_t> pixels = canvas.Pixels();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.Width());
  image.height = static_cast<png_uint_32>(canvas.Height());
  image.format = PNG_FORMAT_BGRA;
  const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: veltutorial <folder>\n"
      "Writes the tutorial game's pictures (PNG) under the folder: bg/, rule/ and ui/.\n",
      {1});
  const std::filesystem::path folder = arguments.names[0];
  for (const veltutorial::TArt& art : {veltutorial::Scenes(), veltutorial::Interface()})
    for (const auto& [name, canvas] : art) {
      std::error_code error;
      std::filesystem::create_directories((folder / name).parent_path(), error);
      if (!WritePng(folder / name, canvas)) {
        std::fprintf(stderr, "veltutorial: cannot write %s\n", (folder / name).c_str());
        return EXIT_FAILURE;
      }
    }
  return EXIT_SUCCESS;
}
