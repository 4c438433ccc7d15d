// Sanitizer builds: leaks through the Ogg decoder are reported although the
// leak checker passes over the libraries' own known leaks, whether its
// stacks are taken quickly or in full.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vel {
namespace {

#if defined(__SANITIZE_ADDRESS__)
struct TProbeRun {
  int status = -1;
  std::string output;
};

TProbeRun RunProbe(const std::string& mode, bool fullStacks) {
  const std::string command = std::string("cd '") + VEL_BINARY_DIR + "' && LSAN_OPTIONS=fast_unwind_on_malloc=" +
                              (fullStacks ? "0" : "1") + " ./ogg_leak_probe " + mode + " 2>&1";
  TProbeRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  run.status = pclose(pipe);
  return run;
}

TEST(OggLeakCheck, LeaksInAReadCallbackAndFilesNeverClearedAreReported) {
  for (const bool fullStacks : {false, true}) {
    for (const char* mode : {"callback", "unclosed"}) {
      SCOPED_TRACE(testing::Message() << mode << (fullStacks ? ", full stacks" : ", quick stacks"));
      const TProbeRun run = RunProbe(mode, fullStacks);
      EXPECT_NE(run.status, 0) << run.output;
      EXPECT_NE(run.output.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("usage:"), std::string::npos) << run.output;
    }
  }
}
#else
TEST(OggLeakCheck, LeaksInAReadCallbackAndFilesNeverClearedAreReported) {
  GTEST_SKIP() << "a sanitizer build checks leaks";
}
#endif

} // namespace
} // namespace vel
