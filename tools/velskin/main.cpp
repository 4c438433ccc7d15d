// velskin: makes a button or a message window animation (".b") from a game
// maker's own PNG pictures. A message window, or a button, shows text only
// through the text layer of its ".b" file; a plain picture shows none.

#include "skin.h"
#include "../output_folder.h"

#include "base/stream.h"
#include "imaging/image/argb_image.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: velskin button NORMAL.png HOVER.png PRESSED.png OUT.b [--text LEFT,TOP,RIGHT,BOTTOM]\n"
    "       velskin window FRAME.png OUT.b --text LEFT,TOP,RIGHT,BOTTOM\n"
    "       velskin --help\n"
    "\n"
    "Makes an animation (.b) from your PNG pictures and writes only OUT.b.\n"
    "\n"
    "  button  NORMAL is shown, HOVER while the pointer is over the button and\n"
    "          PRESSED when it is clicked. The three pictures have one size; the\n"
    "          whole picture is the button's hit area. With --text the button\n"
    "          shows the text a script gives it (\\t) in that area: a choice, or\n"
    "          a save slot of the save and load screens.\n"
    "  window  a message window: FRAME with the text area where the story's\n"
    "          text is drawn.\n"
    "\n"
    "  --text LEFT,TOP,RIGHT,BOTTOM\n"
    "          the text area in pixels of the picture (right and bottom\n"
    "          excluded). A script sets the same area on the object with \\ts,\n"
    "          e.g. \\ts,20,14,580,120.\n";

// Exit status 2 marks a mistake in the command line and repeats the usage; Failed returns 1 for a
// problem with the pictures or the output.
int WrongArguments(const std::string& why) {
  std::fprintf(stderr, "velskin: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int Failed(const std::string& why) {
  std::fprintf(stderr, "velskin: %s\n", why.c_str());
  return 1;
}

// Needs exactly four decimal numbers separated by commas. An empty field, fewer than four fields
// or a fifth field fails: the last field runs to the end, and strtol stops at the extra comma.
// "20,14,580,120" gives {20, 14, 580, 120}.
std::optional<velskin::TTextArea> ParseArea(std::string_view text) {
  velskin::TTextArea area{};
  size_t at = 0;
  for (size_t i = 0; i < area.size(); ++i) {
    const size_t end = i + 1 < area.size() ? text.find(',', at) : text.size();
    if (end == std::string_view::npos || end == at) return std::nullopt;
    const std::string number(text.substr(at, end - at));
    char* rest = nullptr;
    const long value = std::strtol(number.c_str(), &rest, 10);
    // Rejects trailing characters such as "120px", negative numbers and anything above 16384.
    if (*rest != 0 || value < 0 || value > 16384) return std::nullopt;
    area[i] = static_cast<int32_t>(value);
    at = end + 1;
  }
  // Right and bottom are excluded, so the area must be at least one pixel wide and high;
  // "20,14,20,120" fails.
  if (area[0] >= area[2] || area[1] >= area[3]) return std::nullopt;
  return area;
}

// The file's bytes and its size as the engine decodes it; nothing, with
// `why` set, when it is not a picture the engine reads.
std::optional<velskin::TPicture> ReadPicture(const std::string& name, std::string& why) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    why = "cannot read " + name;
    return std::nullopt;
  }
  // The bytes are kept exactly as read, and they are what goes into the ".b" file; decoding below
  // only checks them and finds the size.
  velskin::TPicture picture{name, vel::test::Bytes(std::istreambuf_iterator<char>(in), {})};
  vel::TMemoryStream stream(picture.png.data(), picture.png.size());
  vel::TARGB8888 image;
  bool decoded = false;
  // An exception from the decoder counts as a failed decode, so a damaged file gets the same
  // message as a file that is not a PNG.
  try {
    decoded = image.LoadPngStream(&stream);
  } catch (const std::exception&) {
  }
  if (!decoded || image.GetWidth() <= 0) {
    why = name + " is not a PNG picture";
    return std::nullopt;
  }
  picture.width = image.GetWidth();
  picture.height = image.GetHeight();
  return picture;
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The name must be longer than ".b", so the bare name ".b" is rejected and "x.b" is accepted.
  return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  std::optional<velskin::TTextArea> area;
  // Options and names may come in any order; names are collected in order and checked after the
  // loop.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return EXIT_SUCCESS;
    }
    if (arg == "--text") {
      // Fails when --text is the last argument or is given a second time.
      if (i + 1 == argc || area) return WrongArguments("--text needs one area LEFT,TOP,RIGHT,BOTTOM");
      area = ParseArea(argv[++i]);
      if (!area) return WrongArguments(std::string("not a text area: ") + argv[i]);
    } else if (arg.starts_with("-")) {
      return WrongArguments("unknown option " + std::string(arg));
    } else {
      names.emplace_back(arg);
    }
  }
  if (names.empty()) return WrongArguments("say what to make: button or window");
  // The first name is the kind, and the names after it are the pictures followed by OUT.b.
  const std::string mode = names.front();
  names.erase(names.begin());
  const size_t pictures = mode == "button" ? 3 : mode == "window" ? 1 : 0;
  if (pictures == 0) return WrongArguments("unknown kind " + mode + " (button or window)");
  // A button needs four names (NORMAL, HOVER, PRESSED, OUT.b) and a window needs two.
  if (names.size() != pictures + 1) return WrongArguments(mode + " takes " + std::to_string(pictures) +
                                                          (pictures == 1 ? " picture" : " pictures") + " and OUT.b");
  if (mode == "window" && !area) return WrongArguments("a window needs its text area (--text)");
  const std::string out = names.back();
  // The output name is checked before any picture is read.
  if (!EndsWith(out, ".b")) return WrongArguments("the output " + out + " must end in .b");

  std::vector<velskin::TPicture> read;
  for (size_t i = 0; i < pictures; ++i) {
    std::string why;
    auto picture = ReadPicture(names[i], why);
    if (!picture) return Failed(why);
    // Every picture is compared with the first one, so all three button pictures must match in
    // width and height.
    if (!read.empty() && (picture->width != read[0].width || picture->height != read[0].height))
      return Failed(names[i] + " is " + std::to_string(picture->width) + " x " + std::to_string(picture->height) +
                    ", not the size of " + read[0].name);
    read.push_back(std::move(*picture));
  }
  // Right and bottom may equal the picture's size because they are excluded, so a 600 x 130 frame
  // accepts "20,14,600,130".
  if (area && ((*area)[2] > read[0].width || (*area)[3] > read[0].height))
    return Failed("the text area does not fit in " + std::to_string(read[0].width) + " x " +
                  std::to_string(read[0].height));

  const vel::test::TABMPSpec spec =
      mode == "button" ? velskin::Button(read[0], read[1], read[2], area) : velskin::Window(read[0], *area);
  vel::tool::MakeFolderOf(out);
  if (!vel::test::WriteABMPFile(out, spec)) return Failed("cannot write " + out);
  return EXIT_SUCCESS;
}
