/*
 * Tests the error log: the first line of a run replaces ERRORLOG.txt and later lines append with
 * CRLF endings. Each line is also kept in memory, and the raised flag is set even when the folder
 * cannot be written.
 */
#include "base/error_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(ErrorLog, FirstLineOfARunReplacesTheFileAndLaterLinesAppend) {
  test::TTempDir dir;
  dir.Write("ERRORLOG.txt", "old run\r\n");
  SetErrorLogFolder(dir.Path());
  ResetErrorLog();
  ErrorRaised = false;

  LogError("first");
  EXPECT_TRUE(ErrorRaised);
  EXPECT_EQ(dir.Read("ERRORLOG.txt"), "[ERROR]:first\r\n");
  // Lines written this way carry no "[ERROR]:" prefix.
  WriteErrorLog("second");
  EXPECT_EQ(dir.Read("ERRORLOG.txt"), "[ERROR]:first\r\nsecond\r\n");
  EXPECT_EQ(ErrorLogLines().size(), 2u);

  ResetErrorLog();
  LogError("fresh");
  EXPECT_EQ(dir.Read("ERRORLOG.txt"), "[ERROR]:fresh\r\n");
}

TEST(ErrorLog, UnwritableFolderKeepsTheLineAndRaisesTheFlag) {
  SetErrorLogFolder("/nonexistent/folder");
  ResetErrorLog();
  ErrorRaised = false;
  LogError("lost");
  EXPECT_TRUE(ErrorRaised);
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{"[ERROR]:lost"});
  SetErrorLogFolder({});
  ResetErrorLog();
}

} // namespace
} // namespace vel
