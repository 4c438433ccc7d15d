#pragma once
#include "base/stream.h"
#include "script/interpreter/label_log.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace vel {

// The system data file of the save folder and its copy.
inline constexpr std::string_view kSystemDataFileName = "SystemData.dat";
inline constexpr std::string_view kSystemDataBackupName = "SystemData.dat.bak";

// int32 size of the block, then all its bytes.
void WriteBlock(TStream& stream, const TMemoryStream& block);
// Reads an int32 size n and the next n bytes into a new stream at position 0;
// nothing at a short read, for a negative size or one beyond what remains.
std::unique_ptr<TMemoryStream> ReadBlock(TStream& stream);

// Saving and loading of the system variable space: write it to the stream, or
// clear it and read it back. False for failure.
using TSpaceWriter = std::function<bool(TStream&)>;
using TSpaceReader = std::function<bool(TStream&)>;

// The system data file is a checksummed stream of: a 304-byte header (magic
// "VELSYSDATA12", the check block scrambled with the key parameter), then
// three blocks: the system space (compressed, then scrambled), the read-file
// log and the read-line log. False, with `tooLarge` set when given, for a
// space larger than a load expands (kBpeMaxExpandedSize).
bool WriteSystemData(TStream& dest, int32_t codeKey, const TSpaceWriter& saveSystemSpace, const TLabelLog& fileLog,
                     const TLabelLog& lineLog, bool* tooLarge = nullptr);
// Reads what WriteSystemData wrote. The whole file is checked before anything
// changes: the logs are replaced and the space loaded only from a sound file.
bool ReadSystemData(TStream& source, int32_t codeKey, const TSpaceReader& loadSystemSpace, TLabelLog& fileLog,
                    TLabelLog& lineLog);

// The same on the file "SaveData\" + fileName. Saving replaces the file
// through a temporary file, so a failed write is reported and the old file
// stays whole; a file that holds the same bytes already is not written.
// System data a load could not take back is not written; the first time in a
// run that is said on standard error.
bool SaveSystemDataFile(std::string_view fileName, int32_t codeKey, const TSpaceWriter& saveSystemSpace,
                        const TLabelLog& fileLog, const TLabelLog& lineLog);
bool LoadSystemDataFile(std::string_view fileName, int32_t codeKey, const TSpaceReader& loadSystemSpace,
                        TLabelLog& fileLog, TLabelLog& lineLog);

} // namespace vel
