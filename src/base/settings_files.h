#pragma once
#include "base/system_data.h"

#include <string_view>

namespace vel {

class TStream;

// The settings files are name=value lines. Each reader does nothing when the
// stream is absent; a missing key or an unparsable number takes the reader's
// own default, which is not always the record default, and a player setting
// is held to its legal range (base/setting_ranges.h).

// The game description "System\etc\Game.dat".
void ReadGameDat(TSystemData& config, TStream* stream);
// The player settings ("System\etc\Config.txt" and "GameData\System\config.txt");
// every key of the player settings is assigned.
void ReadConfig(TSystemData& config, TStream* stream);
// Rewrites the stream's lines with the player settings: existing lines of the
// keys are updated in place, missing ones appended, and all other lines and
// comments kept. ActorVolume[i] lines are removed when the volume is 255 and
// ActorMute[i] lines when the value is 0. Empty texts are written as "none",
// and a text ends at its first line break. False, the stream as it was, when
// there is no stream or the data budget cannot hold its lines.
bool WriteConfig(const TSystemData& config, TStream* stream);
// The actor name lists "system\voice\voicedata.dat".
void ReadVoiceData(TSystemData& config, TStream* stream);

// Reads the player settings file on disk (a relative path is taken from the
// current folder); a missing file leaves the record unchanged. A file that
// cannot be read or is not settings text (binary bytes, or not one line that
// sets a setting) is passed over for fileName + ".bak", else the record is left
// unchanged, and one line on standard error says so.
void LoadConfigFile(TSystemData& config, std::string_view fileName);
// Writes the player settings into the file, keeping its other lines; the
// previous file is kept as fileName + ".bak". A previous file that is not
// settings text is never kept: the backup stays, and the new file keeps the
// backup's other lines instead. Both are written to a temporary file that then
// replaces the old one, so a failed write never loses a file. Missing folders
// are made. False when the file could not be written; a file that cannot be
// read is left as it is, which the first time in a run is said on standard
// error.
bool SaveConfigFile(const TSystemData& config, std::string_view fileName);

} // namespace vel
