// Reads arbitrary bytes through every reader of name=value files: the game
// description, the player settings, the actor name lists, the font lists and
// the message table. Player settings read from a file, written back into it
// and read again must write the same file.
#include "base/font_settings.h"
#include "base/message_table.h"
#include "base/name_value_list.h"
#include "base/settings_files.h"
#include "base/stream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vel::TSystemData config;
  {
    vel::TMemoryStream stream(data, size);
    vel::ReadGameDat(config, &stream);
  }
  {
    vel::TMemoryStream stream(data, size);
    vel::ReadVoiceData(config, &stream);
  }
  {
    vel::TMemoryStream stream(data, size);
    vel::ReadFontData(config, &stream);
  }

  vel::TMemoryStream file(data, size);
  vel::ReadConfig(config, &file);
  vel::WriteConfig(config, &file);
  file.SetPosition(0);
  vel::TSystemData reread;
  vel::ReadConfig(reread, &file);
  vel::TMemoryStream again(file.Bytes());
  vel::WriteConfig(reread, &again);
  if (again.Bytes() != file.Bytes()) std::abort();

  vel::TNameValueList messages;
  {
    vel::TMemoryStream stream(data, size);
    vel::LoadMessageTable(messages, &stream);
  }
  for (const std::string& line : messages.Lines()) {
    const std::string name = line.substr(0, line.find('='));
    if (messages.IndexOfName(name) < 0 && line.find('=') != std::string::npos) std::abort();
    messages.Value(name);
  }
  messages.SetValue("OK", "");
  messages.SetValue("ReadSaveFileError", "x");
  vel::TMemoryStream saved;
  messages.SaveToStream(saved);
  return 0;
}
