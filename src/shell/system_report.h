#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vel {

struct TSystemData;

// The system-information library's answer for `key` when it is loaded and
// gives a non-empty text, else `fallback`.
std::string GetSystemInfoValue(std::string_view key, std::string_view fallback);

// What the report says about the running program.
struct TReportProgram {
  std::string date;  // today, "yyyy/mm/dd"
  std::string title; // the application title
  std::string path;  // the executable's path
};

// Today's date, the application title and /proc/self/exe.
TReportProgram CurrentReportProgram();

// The system report of the start-up menu and the configuration dialog: the
// program, the settings, then the machine as the system-information library
// describes it ("N/A" for what it cannot tell), lines ended by "\r\n", in
// Shift-JIS. `lookup` answers keys as GetSystemInfoValue does.
using TSystemInfoLookup = std::function<std::string(std::string_view key, std::string_view fallback)>;
std::string MakeSystemInfo(const TSystemData& config, const TReportProgram& program,
                           const TSystemInfoLookup& lookup = GetSystemInfoValue);

} // namespace vel
