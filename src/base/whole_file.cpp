#include "base/whole_file.h"

#include "base/setting_ranges.h"

#include <new>

namespace vel {

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kLargestScreenPixels = int64_t{kLargestScreenSide} * kLargestScreenSide;

} // namespace

int64_t WholeFileLimit(TWholeFileKind kind) {
  switch (kind) {
  case TWholeFileKind::Settings: return 4 * kMiB;
  case TWholeFileKind::SystemData: return 64 * kMiB;
  // A thumbnail of the whole screen at 2 bytes a pixel, the two screen
  // pictures a transition keeps (compressed, at most 4 bytes a pixel each),
  // and the rest of the game state.
  case TWholeFileKind::Save: return kLargestScreenPixels * (2 + 2 * 4) + 64 * kMiB;
  case TWholeFileKind::PackIndex: return 64 * kMiB;
  // The largest picture a decoder accepts, 2^28 pixels of 4 bytes, and its headers.
  case TWholeFileKind::GameData: return (int64_t{1} << 30) + kMiB;
  }
  return 0;
}

std::unique_ptr<TMemoryStream> ReadWhole(TStream& file, TWholeFileKind kind, bool* overBudget) {
  if (overBudget) *overBudget = false;
  try {
    const int64_t size = file.Size();
    if (size < 0 || size > WholeFileLimit(kind)) return nullptr;
    TBudgetTicket held(TBudgetKind::DataBytes);
    if (!held.Reset(size)) {
      if (overBudget) *overBudget = true;
      return nullptr;
    }
    file.SetPosition(0);
    auto memory = std::make_unique<TMemoryStream>();
    memory->HoldBudget(std::move(held));
    memory->SetSize(size);
    if (file.Read(memory->Memory(), static_cast<size_t>(size)) != static_cast<size_t>(size)) return nullptr;
    // A file that grew while it was read is not whole.
    uint8_t more = 0;
    if (file.Read(&more, 1) != 0) return nullptr;
    return memory;
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const EStreamError&) {
    return nullptr;
  }
}

std::unique_ptr<TMemoryStream> ReadWholeFileBeneath(std::string_view winPath, TWholeFileKind kind,
                                                    const std::filesystem::path& root, bool* overBudget) {
  if (overBudget) *overBudget = false;
  auto file = OpenFileBeneathForRead(winPath, root);
  return file ? ReadWhole(*file, kind, overBudget) : nullptr;
}

} // namespace vel
