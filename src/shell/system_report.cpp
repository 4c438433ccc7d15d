/*
 * Builds the plain-text system report for the information tab. It draws program facts from the
 * clock, the application title and the executable link, adds the current settings, and fetches
 * machine values by key through a lookup. Every value is a string, and a missing value becomes
 * "N/A" through the lookup's fallback. Byte counts are shown as whole megabytes. Lines end with CR
 * LF, and each section opens with a marker line. GetSystemInfoValue is the lookup: it asks the
 * system-info library and falls back when the library gives no answer.
 */
#include "shell/system_report.h"

#include "base/message_dialog.h"
#include "base/system_data.h"
#include "base/system_info.h"
#include "platform/sjis.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace vel {

namespace {

constexpr std::string_view kNotAvailable = "N/A";

// A size in bytes as whole megabytes; "N/A" when the answer is not a number.
std::string Megabytes(const std::string& bytes) {
  int64_t value = 0;
  const char* end = bytes.data() + bytes.size();
  const auto [at, error] = std::from_chars(bytes.data(), end, value);
  // The whole string must parse, so "12 " or "" give "N/A"; 1073741824 gives 1073741824 / 1048576
  // = 1024.
  if (error != std::errc() || at != end || bytes.empty()) return std::string(kNotAvailable);
  return std::to_string(value / (1024 * 1024));
}

// Collects the report text and holds the lookup by reference, so it must not outlive the lookup.
class TReport {
public:
  explicit TReport(const TSystemInfoLookup& lookup) : lookup_(lookup) {}

  // Value falls back to "N/A"; ValueOrEmpty falls back to nothing, for keys whose absence should
  // add no lines.
  std::string Value(std::string_view key) const { return lookup_(key, kNotAvailable); }
  std::string ValueOrEmpty(std::string_view key) const { return lookup_(key, {}); }
  void Line(std::string_view text) {
    text_ += text;
    text_ += "\r\n";
  }
  void Line(std::string_view label, std::string_view value) { Line(std::string(label) + std::string(value)); }
  void Setting(std::string_view label, int32_t value) { Line(label, std::to_string(value)); }
  // Moves the text out, so it is called once, at the end.
  std::string Take() { return std::move(text_); }

private:
  const TSystemInfoLookup& lookup_;
  std::string text_;
};

// Each letter of the drives value becomes two lines: name and type, then free and total megabytes
// with the file system. Lower case is folded, so "cD" lists C and D, other characters are skipped,
// and a repeated letter is listed again.
void AddDrives(TReport& report) {
  for (char letter : report.ValueOrEmpty("DRIVE,drives")) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') continue;
    const std::string drive(1, letter);
    report.Line(drive + ":\\    :" + report.Value("DRIVE,Name," + drive) + " [" + report.Value("DRIVE,Type," + drive) +
                "]");
    report.Line(drive + "      :" + Megabytes(report.Value("DRIVE,Avail," + drive)) + "/" +
                Megabytes(report.Value("DRIVE,Total," + drive)) + "MB " + report.Value("DRIVE,FileSystem," + drive));
  }
}

} // namespace

std::string GetSystemInfoValue(std::string_view key, std::string_view fallback) {
  // An empty answer from the library counts as no answer; without the library the fallback is
  // always used.
  if (const TDllSystemInfo* library = SystemInfoDLL()) {
    std::string value = library->GetValue(key);
    if (!value.empty()) return value;
  }
  return std::string(fallback);
}

TReportProgram CurrentReportProgram() {
  TReportProgram program;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[48];
  // tm_year counts from 1900 and tm_mon from 0, hence the corrections; the output is zero-padded
  // year/month/day in local time.
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  program.date = date;
  program.title = ApplicationTitle();
  std::error_code ec;
  // When the link cannot be read, the path stays empty.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A path that does not convert is kept in its original bytes.
  if (!ec) program.path = Utf8ToSjis(exe.string()).value_or(exe.string());
  return program;
}

std::string MakeSystemInfo(const TSystemData& config, const TReportProgram& program,
                           const TSystemInfoLookup& lookup) {
  TReport report(lookup);
  const std::string& mark = Sjis("■");

  report.Line(mark + "APPLICATION");
  report.Line("Date   :", program.date);
  report.Line("Name   :", program.title);
  report.Line("Path   :", program.path);
  // The version key is built from the path, so an empty path still makes a lookup.
  report.Line("Version:", report.Value("File,FileVersion," + program.path));
  report.Line("Type   :Relese");

  report.Line(mark + "CONFIG");
  // Settings are printed as the raw stored numbers, not the menu's items: for example FPSLim 60
  // and SndLen 131072.
  report.Setting("Screen :", config.FullScreen);
  report.Setting("Color  :", config.ColorMode);
  report.Setting("FPSLim :", config.FPSLimit);
  report.Setting("IL     :", config.Interlace);
  report.Setting("SndLen :", config.StreamLength);
  report.Setting("GamePad:", config.UseGamePad);
  report.Setting("Movie  :", config.MovieDecoder);
  report.Setting("CRC    :", config.CRCCheck);
  report.Setting("Cache  :", config.CacheSize);

  report.Line(mark + "OS");
  report.Line("Name   :", report.Value("OS,Name"));
  report.Line("Version:Build " + report.Value("OS,Build") + " (" + report.Value("OS,CSDVersion") + ")");

  report.Line(mark + "DirectX");
  report.Line("Version:" + report.Value("DirectX,Version") + Sjis(" 以上"));
  report.Line("ddraw  :", report.Value("File,FileVersion,ddraw.dll"));
  report.Line("dsound :", report.Value("File,FileVersion,dsound.dll"));
  report.Line("dinput :", report.Value("File,FileVersion,dinput.dll"));
  report.Line("d3d8   :", report.Value("File,FileVersion,d3d8.dll"));
  report.Line("d3d9   :", report.Value("File,FileVersion,d3d9.dll"));

  report.Line(mark + "CPU");
  report.Line("Name   :" + report.Value("CPU,Name") + " (famiry" + report.Value("CPU,Famiry") + "/model" +
              report.Value("CPU,Model") + "/stepping" + report.Value("CPU,Stepping") + ")");
  report.Line("Vender :", report.Value("CPU,vender"));
  report.Line("Clock  :" + report.Value("CPU,clock") + "MHz");
  report.Line("L1Cache:" + report.Value("CPU,L1Cache") + "KB");
  report.Line("L2Cache:" + report.Value("CPU,L2Cache") + "KB");
  report.Line("MMX    :", report.Value("CPU,MMX"));
  report.Line("SSE    :", report.Value("CPU,SSE"));
  report.Line("SSE2   :", report.Value("CPU,SSE2"));
  report.Line("3DNow  :", report.Value("CPU,3DNow"));
  report.Line("HTT    :", report.Value("CPU,HTT"));
  report.Line("x8664  :", report.Value("CPU,X8664"));

  report.Line(mark + "MEMORY");
  // Memory is converted to megabytes, while the page values are printed as the lookup answers
  // them.
  report.Line("Memory :" + Megabytes(report.Value("MEM,AvailMemory")) + "/" +
              Megabytes(report.Value("MEM,TotalMemory")) + "MB");
  report.Line("Page   :" + report.Value("MEM,AvailPage") + "/" + report.Value("MEM,TotalPage"));

  report.Line(mark + "DISPLAY/VGA");
  report.Line("Name   :", report.Value("DISPLAY,Name,0"));
  report.Line("State  :" + report.Value("DISPLAY,Width") + "x" + report.Value("DISPLAY,Height") + " " +
              report.Value("DISPLAY,Color") + "bit " + report.Value("DISPLAY,Refresh") + "Hz");

  report.Line(mark + "SOUND");
  report.Line("Name   :", report.Value("SOUND,Name,0"));

  report.Line(mark + "DRIVE");
  AddDrives(report);
  // Sections always come in this fixed order, each value looked up separately.
  return report.Take();
}

} // namespace vel
