#include "platform/platform.file.h"

#include <gtest/gtest.h>

#include "support/test.support.h"

TEST(Files, TypesSizesFoldersAndText) {
  TTempWorkingFolder folder;
  EXPECT_EQ(FileType("a.txt"), FILETYPE_NONE);
  EXPECT_EQ(FileSize("a.txt"), -1);
  ASSERT_TRUE(SaveText("a.txt", std::string("x\r\ny\0z", 6)));
  EXPECT_EQ(FileType("a.txt"), FILETYPE_FILE);
  EXPECT_EQ(FileSize("a.txt"), 6);
  std::string text;
  ASSERT_TRUE(LoadText("a.txt", text));
  EXPECT_EQ(text, std::string("x\r\ny\0z", 6));

  EXPECT_TRUE(CreateDir("sub"));
  EXPECT_TRUE(CreateDir("sub"));  // already there
  EXPECT_FALSE(CreateDir("missing/deeper"));
  EXPECT_EQ(FileType("sub"), FILETYPE_DIR);
  EXPECT_EQ(FileSize("sub"), -1);
  EXPECT_FALSE(LoadText("sub", text));
  EXPECT_FALSE(SaveText("missing/b.txt", "b"));
  EXPECT_EQ(ReadDir("."), (std::vector<std::string>{"a.txt", "sub"}));
  EXPECT_TRUE(ReadDir("nowhere").empty());

  EXPECT_FALSE(RemoveFile("sub"));
  EXPECT_TRUE(RemoveFile("a.txt"));
  EXPECT_EQ(FileType("a.txt"), FILETYPE_NONE);
}
