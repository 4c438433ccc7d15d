// veltutorial: writes the pictures of the tutorial's game (examples/tutorial)
// as PNG files into a folder, in place of a game maker's own drawings. The
// build turns the interface pictures into buttons and windows with velskin,
// as the tutorial (docs/tutorial.md) shows.
//
//   veltutorial <folder>

#include "../tool_arguments.h"
#include "../output_folder.h"
#include "art.h"

#include "platform/icon_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: veltutorial <folder>\n"
      "Writes the tutorial game's pictures (PNG) under the folder: bg/, rule/ and ui/.\n",
      {1});
  const std::filesystem::path folder = arguments.names[0];
  for (const veltutorial::TArt& art : {veltutorial::Scenes(), veltutorial::Interface()})
    for (const auto& [name, canvas] : art) {
      vel::tool::MakeFolderOf(folder / name);
      // The pictures keep their alpha, as a maker's own PNGs would.
      if (!vel::WriteIconPng(folder / name, {canvas.Width(), canvas.Height(), canvas.Pixels()})) {
        std::fprintf(stderr, "veltutorial: cannot write %s\n", (folder / name).c_str());
        return EXIT_FAILURE;
      }
    }
  return EXIT_SUCCESS;
}
