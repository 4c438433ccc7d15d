/*
 * Builds a save slot file for tests. A TVelSaveData with fixed texts, an 8x6 thumbnail of one
 * colour and a five-byte state is written to a checked stream. It is then unwrapped, patched with
 * the chosen date, wrapped again and made to replace the slot's file in the SaveData folder.
 */
#pragma once
#include "base/checked_stream.h"
#include "base/stream.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vel::test {

// Writes "SaveData\" + name: a save with the texts, a small thumbnail of one
// colour and the given save date (days since 30 December 1899).
inline void WriteSlot(const std::string& name, double date, int32_t key, const std::string& text1 = "first",
                      uint32_t thumbnailColour = 0xFF336699) {
  TVelSaveData save(key);
  save.SetHeader(text1, "second", "third", "fourth", "preview text");
  TThumbnailBitmap thumbnail(8, 6);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) thumbnail.Row(y)[x] = thumbnailColour;
  save.SetThumbnail(thumbnail);
  TMemoryStream state;
  state.Write("state", 5);
  state.SetPosition(0);
  save.SetData(state);
  TMemoryStream file;
  ASSERT_TRUE(save.SaveToStream(&file, true, false));
  file.SetPosition(0);
  auto payload = ReadCheckedStream(&file);
  ASSERT_TRUE(payload);
  std::string bytes(reinterpret_cast<const char*>(payload->Memory()), static_cast<size_t>(payload->Size()));
  uint64_t bits;
  // The date's raw bits go in lowest byte first at payload offsets 18 to 25. For example, a date
  // of 1.0 puts 0x3F at offset 25, 0xF0 at offset 24 and zeros before.
  std::memcpy(&bits, &date, sizeof bits);
  for (int i = 0; i < 8; ++i) bytes[18 + static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
  TMemoryStream changed(bytes.data(), bytes.size());
  TMemoryStream wrapped;
  ASSERT_TRUE(WriteCheckedStream(&changed, &wrapped));
  ASSERT_TRUE(SaveDirectoryReady("SaveData"));
  ASSERT_TRUE(ReplaceFileContents(SaveFilePath(name), wrapped));
}

} // namespace vel::test
