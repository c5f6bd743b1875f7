/*
 * Builds small trees of files, links and folders and checks what ExamineOwnership reports for one
 * name in them: the verdict, whether the name is a link, where it leads and the reason for a
 * refusal. A single table holds the trees with their expected results, and one loop builds,
 * examines and compares each in a temporary working folder of its own. Cases that the user or the
 * system cannot set up are counted and reported as a skip at the end.
 */
#include "platform/platform.ownfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/platform.file.h"
#include "support/test.support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A relative `to` is resolved from the folder that holds the link, not from the working folder,
// hence the "../" in the cases below. Where links cannot be made this throws, which the loop takes
// as a skipped case.
void Link(const std::string& to, const std::string& at) {
  fs::create_symlink(to, at);
}

#ifndef _WIN32
// A user and group that are not the one running the tests (nobody, nogroup).
constexpr int kOtherUser = 65534;

// Unlike the mode given when a file is created, chmod is not cut by the umask, so 0777 really lets
// every user write.
void Mode(const std::string& path, mode_t mode) {
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The link itself, not what it leads to, changes hands.
void Owner(const std::string& path, int user, int group) {
  ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
}
#endif

// Who owns what lies under a name, from the files, links and folders a test leaves in the
// working folder. Each case examines "config/settings.xml"; `target` and `why` are relative to
// the working folder ("~" stands for its absolute path). Cases that give a file to another user
// need root; the rest run as anyone.
struct TCase {
  const char* name;
  bool root;
  // Runs inside the fresh working folder, where an empty "config" already exists.
  std::function<void(TTempWorkingFolder&)> make;
  TOwnership ownership;
  // True for a symbolic link only; a hard link is an ordinary file under a second name.
  bool link;
  std::string target;
  // Empty unless the verdict is NotOwn; otherwise the exact message, naming the file, link or
  // folder at fault.
  std::string why;
};

// Replaces the first "~" only, so a text may hold one at most: with `here` as "/tmp/t", "~/config"
// becomes "/tmp/t/config".
std::string Spelled(const std::string& text, const std::string& here) {
  std::string result = text;
  if (const auto at = result.find('~'); at != std::string::npos) {
    result.replace(at, 1, here);
  }
  return result;
}

}  // namespace

TEST(OwnFiles, OnlyWhatThePlayerAloneControlsIsOwn) {
  const std::string name = "config/settings.xml";
  const TCase cases[] = {
      {"missing", false, [](TTempWorkingFolder&) {}, TOwnership::Missing, false, "", ""},
      {"own file", false, [](TTempWorkingFolder& f) { f.Write("config/settings.xml", "x"); },
       TOwnership::Own, false, "", ""},
      {"own link to own file", false,
       [](TTempWorkingFolder& f) {
         f.Write("dotfiles/vornix.xml", "x");
         Link("../dotfiles/vornix.xml", "config/settings.xml");
       },
       TOwnership::Own, true, "~/dotfiles/vornix.xml", ""},
      {"link chain", false,
       [](TTempWorkingFolder& f) {
         f.Write("dotfiles/vornix.xml", "x");
         Link("vornix.xml", "dotfiles/current.xml");
         Link("../dotfiles/current.xml", "config/settings.xml");
       },
       TOwnership::Own, true, "~/dotfiles/vornix.xml", ""},
      {"dangling link", false,
       [](TTempWorkingFolder& f) {
         f.Write("config/readme.txt", "x");
         Link("../dotfiles/nowhere.xml", "config/settings.xml");
       },
       TOwnership::Dangling, true, "~/dotfiles/nowhere.xml", ""},
      {"loop of links", false,
       [](TTempWorkingFolder& f) {
         f.Write("config/readme.txt", "x");
         // The link names itself, so following it never reaches a file. The result is Dangling, as
         // for a missing target, and the target is the link's own path.
         Link("settings.xml", "config/settings.xml");
       },
       TOwnership::Dangling, true, "~/config/settings.xml", ""},
      {"hard link", false,
       [](TTempWorkingFolder& f) {
         f.Write("config/letter.txt", "x");
         fs::create_hard_link("config/letter.txt", "config/settings.xml");
       },
       TOwnership::Own, false, "", ""},
#ifndef _WIN32
      {"folder every user may write", false,
       [](TTempWorkingFolder& f) {
         f.Write("config/settings.xml", "x");
         // Whoever may write a folder can rename or replace the files in it, so owning the file
         // alone is not enough.
         Mode("config", 0777);
       },
       TOwnership::NotOwn, false, "", "the folder \"~/config\" may be written by every user"},
      {"folder around it every user may write", false,
       [](TTempWorkingFolder& f) {
         f.Write("config/settings.xml", "x");
         // The same holds one level up: here "config" itself could be swapped for another folder.
         Mode(".", 0777);
       },
       TOwnership::NotOwn, false, "", "the folder \"~\" may be written by every user"},
      {"sticky folder every user may write", false,
       [](TTempWorkingFolder& f) {
         f.Write("config/settings.xml", "x");
         // The sticky bit (01000) lets users remove or rename only their own entries in a shared
         // folder, so this one counts as own despite 0777.
         Mode("config", 01777);
       },
       TOwnership::Own, false, "", ""},
      {"own link to own file in a folder every user may write", false,
       [](TTempWorkingFolder& f) {
         f.Write("shared/vornix.xml", "x");
         Mode("shared", 0777);
         // The link lies in a folder of the user's own; the refusal comes from the folder of the
         // file it leads to, so both ends are examined.
         Link("../shared/vornix.xml", "config/settings.xml");
       },
       TOwnership::NotOwn, true, "~/shared/vornix.xml",
       "the folder \"~/shared\" may be written by every user"},
      {"folder its group may write", true,
       [](TTempWorkingFolder& f) {
         f.Write("config/settings.xml", "x");
         // Group write counts against the folder here because its group is not the user's own; the
         // next case differs only in the group.
         Owner("config", static_cast<int>(geteuid()), kOtherUser);
         Mode("config", 0775);
       },
       TOwnership::NotOwn, false, "",
       "the folder \"~/config\" may be written by the users of its group"},
      {"folder the user's private group may write", true,
       [](TTempWorkingFolder& f) {
         f.Write("config/settings.xml", "x");
         Owner("config", static_cast<int>(geteuid()), static_cast<int>(getegid()));
         Mode("config", 0775);
       },
       TOwnership::Own, false, "", ""},
      {"link of another user to own file", true,
       [](TTempWorkingFolder& f) {
         f.Write("home/.ssh/id_rsa", "key");
         Mode("home/.ssh/id_rsa", 0600);
         Link("../home/.ssh/id_rsa", "config/settings.xml");
         // The file is the user's own and closed to others, yet the name is refused: whoever owns
         // the link chose where it leads, and could point it at a private file.
         Owner("config/settings.xml", kOtherUser, kOtherUser);
       },
       TOwnership::NotOwn, true, "~/home/.ssh/id_rsa",
       "the link \"config/settings.xml\" belongs to another user"},
      {"own link to a file of another user", true,
       [](TTempWorkingFolder& f) {
         f.Write("theirs/app.resx", "<root/>");
         Owner("theirs/app.resx", kOtherUser, kOtherUser);
         Link("../theirs/app.resx", "config/settings.xml");
       },
       TOwnership::NotOwn, true, "~/theirs/app.resx",
       "the file \"~/theirs/app.resx\" belongs to another user"},
      {"file of another user", true,
       [](TTempWorkingFolder& f) {
         f.Write("config/settings.xml", "x");
         Owner("config/settings.xml", kOtherUser, kOtherUser);
       },
       TOwnership::NotOwn, false, "", "the file \"config/settings.xml\" belongs to another user"},
      {"sticky folder of another user", true,
       [](TTempWorkingFolder& f) {
         f.Write("config/settings.xml", "x");
         Owner("config", kOtherUser, kOtherUser);
         // The sticky bit does not bind the folder's owner, who can still replace what lies in it,
         // so the verdict differs from the sticky case above.
         Mode("config", 01777);
       },
       TOwnership::NotOwn, false, "", "the folder \"~/config\" belongs to another user"},
      {"own link in a chain through a link of another user", true,
       [](TTempWorkingFolder& f) {
         f.Write("dotfiles/vornix.xml", "x");
         Link("vornix.xml", "dotfiles/current.xml");
         // The first link is the user's own and so is the file; only the link between them belongs
         // to another, so each step of the chain must be checked.
         Owner("dotfiles/current.xml", kOtherUser, kOtherUser);
         Link("../dotfiles/current.xml", "config/settings.xml");
       },
       TOwnership::NotOwn, true, "~/dotfiles/vornix.xml",
       "the link \"~/dotfiles/current.xml\" belongs to another user"},
#endif
  };
#ifndef _WIN32
  const bool root = geteuid() == 0;
#else
  // No case that needs root is compiled on Windows, so the value skips nothing there.
  const bool root = false;
#endif
  int skipped = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.root && !root) {
      ++skipped;
      continue;
    }
    TTempWorkingFolder folder;
    // Made before the case runs because a link needs its parent folder to exist; the "missing"
    // case thus finds the folder but not the file.
    fs::create_directory("config");
    try {
      c.make(folder);
    } catch (const fs::filesystem_error&) {
      // Wine makes no symbolic links of the system's.
      ++skipped;
      continue;
    }
    // Read once the temporary folder is the working folder, since its path differs from case to
    // case.
    const std::string here = fs::current_path().string();
    const TOwnedFile found = ExamineOwnership(name);
    EXPECT_EQ(found.ownership, c.ownership);
    EXPECT_EQ(found.link, c.link);
    EXPECT_EQ(found.target, Spelled(c.target, here));
    EXPECT_EQ(found.why, Spelled(c.why, here));
    std::error_code ignored;
    // Takes back the 0777 that a case may have set on the working folder, before the folder object
    // goes at the end of the pass. A failure here is ignored, as it says nothing about ownership.
    fs::permissions(".", fs::perms::owner_all, ignored);
  }
  if (skipped != 0) {
    // Comes after the loop, so the cases that could run have been checked and their failures still
    // count.
    GTEST_SKIP() << skipped << " cases need root to give files to another user, or links that "
                 << "this system does not make";
  }
}
