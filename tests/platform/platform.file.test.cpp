#include "platform/platform.file.h"

#include <gtest/gtest.h>

#include "platform/platform.build.h"
#include "platform/platform.ownfiles.h"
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

#ifndef _WIN32
#include <sys/stat.h>

// Whatever lies under a name, reading and writing return at once: a pipe without a reader (or a
// writer) would otherwise block the program for ever, /dev/zero would never end.
TEST(Files, OnlyRegularFilesAreReadOrWrittenAndNothingBlocks) {
  TTempWorkingFolder folder;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("dir");
  std::string text = "stale";
  struct TCase {
    const char* path;
    TFileResult read;
    TFileResult written;
  };
  const TCase cases[] = {
      {"pipe", TFileResult::NotRegular, TFileResult::NotRegular},
      {"dir", TFileResult::NotRegular, TFileResult::NotRegular},
      {"/dev/zero", TFileResult::NotRegular, TFileResult::NotRegular},
      {"missing", TFileResult::Missing, TFileResult::Ok},
      {"no/folder/file", TFileResult::Missing, TFileResult::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReadFileLimited(c.path, text, 100), c.read);
    EXPECT_EQ(text, "");
    EXPECT_EQ(AppendFileBytes(c.path, "x"), c.written);
    if (c.written != TFileResult::Ok) {
      EXPECT_EQ(WriteFileBytes(c.path, "x"), c.written);
    }
  }
  EXPECT_EQ(ReadFileBytes("missing"), "x");
}
#endif

TEST(Files, ReadingStopsAtTheLimit) {
  TTempWorkingFolder folder;
  ASSERT_EQ(WriteFileBytes("ten", "0123456789"), TFileResult::Ok);
  std::string text;
  EXPECT_EQ(ReadFileLimited("ten", text, 10), TFileResult::Ok);
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(ReadFileLimited("ten", text, 9), TFileResult::TooLarge);
  EXPECT_EQ(text, "");
  ASSERT_EQ(AppendFileBytes("ten", "ab"), TFileResult::Ok);
  EXPECT_EQ(ReadFileBytes("ten"), "0123456789ab");
  ASSERT_EQ(WriteFileBytes("ten", "c"), TFileResult::Ok);  // replaces the contents
  EXPECT_EQ(ReadFileBytes("ten"), "c");
}

#ifdef __linux__
// Files under /proc state a size of 0. /proc/self/status gives its bytes all the same, and
// /proc/self/pagemap is a regular file that gives 8 bytes for every page of the address space
// (far more than any memory): the limit holds on the bytes read, not on the stated size.
TEST(Files, TheLimitHoldsOnTheBytesReadWhateverSizeIsStated) {
  ASSERT_EQ(FileSize("/proc/self/pagemap"), 0);
  std::string text;
  EXPECT_EQ(ReadFileLimited("/proc/self/status", text, 1 << 20), TFileResult::Ok);
  EXPECT_NE(text.find("Name:"), std::string::npos);
  EXPECT_EQ(ReadFileLimited("/proc/self/status", text, 4), TFileResult::TooLarge);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ReadFileLimited("/proc/self/pagemap", text, 1 << 20), TFileResult::TooLarge);
  EXPECT_EQ(text, "");
  EXPECT_LT(text.capacity(), 1024u) << "the bytes read past the limit are let go";
}
#endif

// The temporary copy is always a file made anew: whatever already lies under its name (left by
// a save that died, or put there by someone else) is neither opened nor changed.
TEST(Files, ReplacingWritesANewTemporaryFileBesideTheTarget) {
  TTempWorkingFolder folder;
  ASSERT_EQ(WriteFileBytes("settings.xml", "old"), TFileResult::Ok);
  ASSERT_EQ(WriteFileBytes("settings.xml.tmp", "left over"), TFileResult::Ok);
  std::filesystem::create_directory("settings.xml.tmp1");
#ifndef _WIN32
  ASSERT_EQ(mkfifo("settings.xml.tmp2", 0600), 0);
#endif
  ASSERT_EQ(ReplaceFileBytes("settings.xml", "new"), TFileResult::Ok);
  EXPECT_EQ(ReadFileBytes("settings.xml"), "new");
  EXPECT_EQ(ReadFileBytes("settings.xml.tmp"), "left over");
  EXPECT_EQ(FileType("settings.xml.tmp1"), FILETYPE_DIR);
  EXPECT_EQ(FileType("settings.xml.tmp3"), FILETYPE_NONE);  // the new copy became the file
  EXPECT_EQ(ReplaceFileBytes("missing/settings.xml", "x"), TFileResult::Missing);
}

// A link lies under a name when the system states a symbolic link there or a file with other
// names; only a file that is no link is written in place.
TEST(Files, WritingInPlaceNeedsAFileOfItsOwn) {
  struct TCase {
    bool symbolic;
    unsigned long long names;
    bool link;
  };
  const TCase cases[] = {
      {false, 1, false},  // a file of its own
      {false, 0, false},  // removed since it was opened: no one else's either
      {false, 2, true},   // a hard link: the other name's file is the same
      {true, 1, true},    // a reparse point opened itself (Windows)
      {true, 0, true},    // a symbolic link the open stopped at (POSIX): nothing was opened
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsLink(c.symbolic, c.names), c.link) << c.symbolic << " " << c.names;
  }
}

// Links under a name the program writes (left by an archive unpacked over its folder, or by
// another user of a shared install) lead to files that are someone else's: nothing is written
// through them, a dangling one makes no file, and their files keep every byte. A new file
// renamed over the name replaces the link itself. (Wine may make no symbolic links: only those
// the system makes are tried.)
TEST(Files, NothingIsWrittenThroughALink) {
  namespace fs = std::filesystem;
  TTempWorkingFolder folder;
  // Each link leads to a file of one name of its own, so that only the link itself can refuse.
  folder.Write("theirs.txt", "their own lines");
  folder.Write("other.txt", "their own lines");
  std::vector<std::string> links;
  std::error_code error;
  fs::create_symlink("theirs.txt", "symbolic", error);
  if (!error) links.emplace_back("symbolic");
  fs::create_hard_link("other.txt", "hard", error);
  if (!error) links.emplace_back("hard");
  fs::create_symlink("nowhere.txt", "dangling", error);
  if (!error) links.emplace_back("dangling");
  if (links.empty()) GTEST_SKIP() << "no links of the file system here";
  for (const std::string& name : links) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteFileBytes(name, "x"), TFileResult::Linked);
    EXPECT_EQ(AppendFileBytes(name, "x"), TFileResult::Linked);
    EXPECT_EQ(ReadFileBytes("theirs.txt"), "their own lines");
    EXPECT_EQ(ReadFileBytes("other.txt"), "their own lines");
    EXPECT_FALSE(fs::exists(fs::symlink_status("nowhere.txt")));
  }
  for (const std::string& name : links) {
    if (name == "dangling") continue;
    SCOPED_TRACE(name);
    ASSERT_EQ(ReplaceFileBytes(name, "new"), TFileResult::Ok);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
    EXPECT_EQ(ReadFileBytes(name), "new");
    // Once the name is the program's own file again, it is written in place.
    EXPECT_EQ(AppendFileBytes(name, "er"), TFileResult::Ok);
    EXPECT_EQ(ReadFileBytes(name), "newer");
  }
  EXPECT_EQ(ReadFileBytes("theirs.txt"), "their own lines");
  EXPECT_EQ(ReadFileBytes("other.txt"), "their own lines");
}

// The log's file is made anew at each start: a link under its name (a symbolic one, or the
// second name a hard-link backup leaves) is replaced by a new file of its own, and the file it
// led to keeps every byte. A name a copy of the program holds, or that is no file, is left
// as it is.
TEST(Files, RenewingALockedFileReplacesLinksAndNeverTakesAHeldOne) {
  namespace fs = std::filesystem;
  for (const auto& kind : kLinkKinds) {
    SCOPED_TRACE(kind.kind);
    TTempWorkingFolder folder;
    folder.Write("backup.txt", "the last session");
    try {
      kind.make("backup.txt", "log.txt");
    } catch (const fs::filesystem_error&) {
      continue;  // a file system without such links (Wine has no symbolic ones)
    }
    std::unique_ptr<TFileLock> lock;
    ASSERT_EQ(RenewLockedFile("log.txt", lock), TLockResult::Held);
    EXPECT_NE(lock, nullptr);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("log.txt")));
    EXPECT_EQ(ReadFileBytes("log.txt"), "");
    EXPECT_EQ(ReadFileBytes("backup.txt"), "the last session");
    EXPECT_EQ(AppendFileBytes("log.txt", "new"), TFileResult::Ok);
    EXPECT_EQ(ReadDir("."), (std::vector<std::string>{"backup.txt", "log.txt", "log.txt.lock"}));

    // Held now: a renewal does not take it.
    std::unique_ptr<TFileLock> other;
    EXPECT_EQ(RenewLockedFile("log.txt", other), TLockResult::HeldElsewhere);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(ReadFileBytes("log.txt"), "new");
    // A backup's link to the held file (as a hard link, a second name of it) leaves it held.
    kind.make("log.txt", "snapshot.txt");
    EXPECT_EQ(RenewLockedFile("log.txt", other), TLockResult::HeldElsewhere);
    EXPECT_EQ(ReadFileBytes("snapshot.txt"), "new");
    fs::remove("snapshot.txt");
    lock.reset();
    EXPECT_EQ(RenewLockedFile("log.txt", other), TLockResult::Held);
    EXPECT_EQ(ReadFileBytes("log.txt"), "");
  }
  TTempWorkingFolder folder;
  std::unique_ptr<TFileLock> lock;
  // A plain file is renewed too, and while held is never taken, on every system.
  folder.Write("plain.txt", "old");
  ASSERT_EQ(RenewLockedFile("plain.txt", lock), TLockResult::Held);
  EXPECT_EQ(ReadFileBytes("plain.txt"), "");
  std::unique_ptr<TFileLock> other;
  EXPECT_EQ(RenewLockedFile("plain.txt", other), TLockResult::HeldElsewhere);
  EXPECT_EQ(other, nullptr);
  // The file itself is locked, not only the claim beside its name: under a second name (a
  // hard-link backup made while it is held) it is not taken either.
  std::error_code noHardLinks;
  fs::create_hard_link("plain.txt", "backup.txt", noHardLinks);
  if (!noHardLinks) {
    folder.Write("plain.txt", "new");
    EXPECT_EQ(RenewLockedFile("backup.txt", other), TLockResult::HeldElsewhere);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(ReadFileBytes("backup.txt"), "new");
  }
  lock.reset();
  fs::create_directory("dir");
  EXPECT_EQ(RenewLockedFile("dir", lock), TLockResult::NotRegular);
  EXPECT_TRUE(fs::is_directory("dir"));
  EXPECT_EQ(RenewLockedFile("no/folder/log.txt", lock), TLockResult::Unavailable);
  // With no free name beside it the file cannot be replaced; it stays as it was.
  folder.Write("log.txt", "kept");
  for (int i = 0; i < 16; ++i) {
    fs::create_directory("log.txt.tmp" + (i == 0 ? std::string() : std::to_string(i)));
  }
  EXPECT_EQ(RenewLockedFile("log.txt", lock), TLockResult::Unreplaceable);
  EXPECT_EQ(lock, nullptr);
  EXPECT_EQ(ReadFileBytes("log.txt"), "kept");
}

namespace {

// Runs `step` at each step of the renewals in its scope (once: a renewal it makes itself runs
// through), as another copy of the program would act between them.
class TAtRenewalStep {
 public:
  TAtRenewalStep(TRenewalStep at, const std::function<void()>& act) {
    SetRenewalStepForTests([at, act](TRenewalStep step) {
      if (step == at) {
        SetRenewalStepForTests(nullptr);
        act();
      }
    });
  }
  ~TAtRenewalStep() { SetRenewalStepForTests(nullptr); }
};

}  // namespace

// Two copies starting at once both renew the log's name. Whatever lay under it (nothing yet, a
// stale log, a link) and wherever the second copy comes in between the first one's steps, exactly
// one holds the name: the other is told it is held, and the name is one new empty file of its own.
TEST(Files, OfTwoCopiesRenewingANameAtOnceExactlyOneHoldsIt) {
  namespace fs = std::filesystem;
  struct TStart {
    const char* name;
    std::function<void()> make;  // throws where the file system has no such links
  };
  const TStart starts[] = {
      {"no file yet", [] {}},
      {"a stale log", [] { ASSERT_EQ(WriteFileBytes("log.txt", "stale"), TFileResult::Ok); }},
      {"a symbolic link", [] { fs::create_symlink("backup.txt", "log.txt"); }},
      {"a dangling symbolic link", [] { fs::create_symlink("nowhere.txt", "log.txt"); }},
      {"a hard link", [] { fs::create_hard_link("backup.txt", "log.txt"); }},
  };
  for (const TStart& start : starts) {
    for (const TRenewalStep at :
         {TRenewalStep::Claimed, TRenewalStep::OldFileOpened, TRenewalStep::Replacing}) {
      SCOPED_TRACE(std::string(start.name) + ", the second copy at step " +
                   std::to_string(static_cast<int>(at)));
      TTempWorkingFolder folder;
      folder.Write("backup.txt", "the last session");
      try {
        start.make();
      } catch (const fs::filesystem_error&) {
        continue;  // Wine has no symbolic links
      }
      std::unique_ptr<TFileLock> first, second;
      TLockResult secondResult = TLockResult::Held;
      {
        TAtRenewalStep between(at, [&] { secondResult = RenewLockedFile("log.txt", second); });
        ASSERT_EQ(RenewLockedFile("log.txt", first), TLockResult::Held);
      }
      EXPECT_EQ(secondResult, TLockResult::HeldElsewhere);
      EXPECT_EQ(second, nullptr);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("log.txt")));
      EXPECT_EQ(ReadFileBytes("log.txt"), "");
      EXPECT_EQ(ReadFileBytes("backup.txt"), "the last session");
      EXPECT_FALSE(fs::exists(fs::symlink_status("nowhere.txt")));
      EXPECT_EQ(RenewLockedFile("log.txt", second), TLockResult::HeldElsewhere);
      first.reset();
      EXPECT_EQ(RenewLockedFile("log.txt", second), TLockResult::Held);
    }
  }
}

// A copy that finds, once it holds the old file's lock, that the file is no longer under the name
// (moved by whoever holds the name now) leaves the name to that one. (Windows renames over no open
// file, and a file removed while open there may keep its name until it is closed.)
TEST(Files, RenewingLeavesANameWhoseOldFileWasMovedMeanwhile) {
  if (WindowsBuild()) GTEST_SKIP() << "no other file comes under a name opened here meanwhile";
  struct TMove {
    const char* name;
    std::function<void(std::unique_ptr<TFileLock>&)> move;
  };
  const TMove moves[] = {
      {"removed", [](auto&) { ASSERT_TRUE(RemoveFile("log.txt")); }},
      // by a copy that found no claim beside the name (removed meanwhile)
      {"replaced by a held one",
       [](std::unique_ptr<TFileLock>& theirs) {
         ASSERT_TRUE(RemoveFile("log.txt.lock"));
         ASSERT_EQ(RenewLockedFile("log.txt", theirs), TLockResult::Held);
         ASSERT_EQ(AppendFileBytes("log.txt", "theirs"), TFileResult::Ok);
       }},
  };
  for (const TMove& move : moves) {
    SCOPED_TRACE(move.name);
    TTempWorkingFolder folder;
    folder.Write("log.txt", "stale");
    std::unique_ptr<TFileLock> theirs, lock;
    TAtRenewalStep between(TRenewalStep::OldFileOpened, [&] { move.move(theirs); });
    EXPECT_EQ(RenewLockedFile("log.txt", lock), TLockResult::HeldElsewhere);
    EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(ReadFileBytes("log.txt"), theirs ? "theirs" : "");
    EXPECT_EQ(FileType("log.txt"), theirs ? FILETYPE_FILE : FILETYPE_NONE);
  }
}

// The claim beside the name is only ever locked: a hard link there (a backup's) is locked as it
// is and its file keeps every byte; a folder, or a symbolic link (which a POSIX open could lock
// only by following it), leaves the name to another one, and a dangling link makes no file.
TEST(Files, TheClaimBesideANameIsNeverWrittenOrFollowed) {
  namespace fs = std::filesystem;
  struct TCase {
    const char* name;
    std::function<void()> make;
    TLockResult result;
  };
  const TCase cases[] = {
      {"a hard link", [] { fs::create_hard_link("backup.txt", "log.txt.lock"); },
       TLockResult::Held},
      {"a folder", [] { fs::create_directory("log.txt.lock"); }, TLockResult::NotRegular},
#ifndef _WIN32
      {"a symbolic link", [] { fs::create_symlink("backup.txt", "log.txt.lock"); },
       TLockResult::NotRegular},
      {"a dangling symbolic link", [] { fs::create_symlink("nowhere.txt", "log.txt.lock"); },
       TLockResult::NotRegular},
#endif
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempWorkingFolder folder;
    folder.Write("backup.txt", "the last session");
    folder.Write("log.txt", "stale");
    c.make();
    std::unique_ptr<TFileLock> lock;
    EXPECT_EQ(RenewLockedFile("log.txt", lock), c.result);
    EXPECT_EQ(ReadFileBytes("log.txt"), c.result == TLockResult::Held ? "" : "stale");
    EXPECT_EQ(ReadFileBytes("backup.txt"), "the last session");
    EXPECT_FALSE(fs::exists(fs::symlink_status("nowhere.txt")));
  }
}

// A copy of a file (the settings kept aside) is readable by no more users than the file: it takes
// the file's permission bits, not the ones every new file gets (0644 under the usual umask), and
// 0600 when the file cannot be examined. On Windows it takes the file's access list, and without
// one no copy is made.
TEST(Files, ACopyIsReadableByNoMoreUsersThanItsOriginal) {
  namespace fs = std::filesystem;
  TTempWorkingFolder folder;
  const struct {
    const char* name;
    fs::perms original;
    fs::perms copy;
  } cases[] = {
      {"private", fs::perms::owner_read | fs::perms::owner_write,
       fs::perms::owner_read | fs::perms::owner_write},
      {"for the group", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {"missing", fs::perms::none, fs::perms::owner_read | fs::perms::owner_write},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = std::string(c.name) + ".xml";
    if (c.original != fs::perms::none) {
      folder.Write(original, "the player's");
      fs::permissions(original, c.original);
    } else if (WindowsBuild()) {
      EXPECT_EQ(ReplaceFileBytes(original + ".bad", "the player's", original), TFileResult::Failed);
      EXPECT_TRUE(ReadDir(".").empty());
      continue;
    }
    ASSERT_EQ(ReplaceFileBytes(original + ".bad", "the player's", original), TFileResult::Ok);
    EXPECT_EQ(ReadFileBytes(original + ".bad"), "the player's");
    if (!WindowsBuild()) {
      EXPECT_EQ(fs::status(original + ".bad").permissions() & fs::perms::all, c.copy);
    }
    EXPECT_EQ(ReadDir(".").size(), c.original == fs::perms::none ? 1u : 2u) << "a file was left";
    std::error_code ignored;
    fs::remove(original, ignored);
    fs::remove(original + ".bad", ignored);
  }
}

// The user's data folder, from the variables a user may set or leave out.
TEST(Files, TheUserDataFolderFollowsThePlatformsRule) {
  struct TCase {
    const char* dataHome;
    const char* home;
    const char* appData;
    std::string onLinux;
    std::string onWindows;
  };
  const TCase cases[] = {
      {"/x/data", "/home/u", "C:/Users/u/AppData/Roaming", "/x/data/vornix",
       "C:/Users/u/AppData/Roaming/Vornix"},
      {nullptr, "/home/u", nullptr, "/home/u/.local/share/vornix", ""},
      {"", "/home/u", "", "/home/u/.local/share/vornix", ""},
      {"relative/data", "/home/u", nullptr, "/home/u/.local/share/vornix", ""},
      {nullptr, nullptr, nullptr, "", ""},
  };
  for (const TCase& testCase : cases) {
    const auto environment = [&](const char* name) -> const char* {
      const std::string variable = name;
      return variable == "XDG_DATA_HOME" ? testCase.dataHome
             : variable == "HOME"        ? testCase.home
             : variable == "APPDATA"     ? testCase.appData
                                         : nullptr;
    };
    EXPECT_EQ(UserDataFolder(environment), WindowsBuild() ? testCase.onWindows : testCase.onLinux)
        << (testCase.dataHome ? testCase.dataHome : "(unset)");
  }
}

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

// Root may replace anyone's file: the player, another user, is a child process here. In a shared
// folder (sticky, mode 1777) only a file's owner may replace it: another user's file stays as it
// is, and nothing but the claim on its name is left beside it.
TEST(Files, AnotherUsersFileInASharedFolderCannotBeReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TTempWorkingFolder folder;
  ASSERT_EQ(chmod(".", 01777), 0);
  folder.Write("log.txt", "theirs");
  ASSERT_EQ(chown("log.txt", 65533, 65533), 0);
  ASSERT_EQ(chmod("log.txt", 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<TFileLock> lock;
    const bool player = setgid(65534) == 0 && setuid(65534) == 0;
    _exit(player ? static_cast<int>(RenewLockedFile("log.txt", lock)) : 100);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(TLockResult::Unreplaceable));
  EXPECT_EQ(ReadFileBytes("log.txt"), "theirs");
  EXPECT_EQ(ReadDir("."), (std::vector<std::string>{"log.txt", "log.txt.lock"}));
}
#endif
