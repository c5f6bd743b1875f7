#include "game/game.gameconfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "quorm/base.util.textfile.h"
#include "support/test.support.h"

namespace fs = std::filesystem;

namespace {

struct TStored {
  int32_t width, height, fullscreen, renderer;
};

void ExpectStored(const TGameConfig& config, const TStored& expected) {
  EXPECT_EQ(config.screenWidth, expected.width);
  EXPECT_EQ(config.screenHeight, expected.height);
  EXPECT_EQ(config.fullscreen, expected.fullscreen);
  EXPECT_EQ(config.renderer, expected.renderer);
}

// Lines of the captured console that carry the folder notice.
int CountFolderNotices(const TCapturedConsole& console, const std::string& folder) {
  int count = 0;
  for (const std::string& line : console.Lines()) {
    if (line.find("config path contains missing directories. Creating \"" + folder + "\".") !=
        std::string::npos) {
      ++count;
    }
  }
  return count;
}

TEST(GameConfigTest, GlobalStartsWithTheDefaults) {
  EXPECT_EQ(GameConfig.settings, nullptr);
  ExpectStored(GameConfig, {0, 0, 0, 0});
  EXPECT_EQ(GameConfig.clickMode, TGameConfig::CLICKMODE_CLICK);
  EXPECT_EQ(GameConfig.languageCode, "en");
  EXPECT_EQ(GameConfig.worldTimeSpeedPresets, (std::array<int32_t, 4>{180, 540, 1620, 4860}));
  EXPECT_EQ(GameConfig.globalEntityWorldSpeedFactor, 1.0f);
}

TEST(GameConfigTest, SaveCreatesTheMissingFolderAndLoadReadsTheFourKeysBack) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  TGameConfig saved;
  saved.screenWidth = 960;
  saved.screenHeight = -5;
  saved.fullscreen = 1;
  saved.renderer = 4;
  EXPECT_EQ(&saved.SaveToFile("config/settings.xml"), &saved);

  EXPECT_TRUE(fs::is_directory("config"));
  EXPECT_EQ(CountFolderNotices(console, "config"), 1);
  const std::string text = ReadFileBytes("config/settings.xml");
  for (const char* key : {"screen_width", "screen_height", "fullscreen", "renderer"}) {
    EXPECT_NE(text.find(std::string("<") + key + " value="), std::string::npos) << key;
  }

  TGameConfig loaded;
  loaded.languageCode = "de";
  loaded.clickMode = TGameConfig::CLICKMODE_DRAGGING;
  EXPECT_EQ(&loaded.LoadFromFile("config/settings.xml"), &loaded);
  ExpectStored(loaded, {960, -5, 1, 4});
  // Settings that are not stored stay as they were.
  EXPECT_EQ(loaded.languageCode, "de");
  EXPECT_EQ(loaded.clickMode, TGameConfig::CLICKMODE_DRAGGING);

  // Saving what was read writes the same values back, with no folder notice now.
  console.Clear();
  loaded.SaveToFile("config/settings.xml");
  EXPECT_EQ(CountFolderNotices(console, "config"), 0);
  TGameConfig again;
  ExpectStored(again.LoadFromFile("config/settings.xml"), {960, -5, 1, 4});
}

TEST(GameConfigTest, EveryMissingFolderOnTheWayIsCreatedAndNamed) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  TGameConfig config;
  config.screenWidth = 1280;
  config.SaveToFile("a/b/settings.xml");
  EXPECT_TRUE(fs::is_directory("a/b"));
  EXPECT_EQ(CountFolderNotices(console, "a"), 1);
  EXPECT_EQ(CountFolderNotices(console, "a/b"), 1);
  TGameConfig loaded;
  EXPECT_EQ(loaded.LoadFromFile("a/b/settings.xml").screenWidth, 1280);

  console.Clear();
  config.SaveToFile("plain.xml");
  EXPECT_TRUE(fs::is_regular_file("plain.xml"));
  EXPECT_TRUE(console.Lines().empty());
}

// A file that exists but cannot be read is also logged and kept beside as "settings.xml.bad",
// since the end of the program writes the settings over it. A document that reads but is not
// this game's settings is logged and never written over (below).
TEST(GameConfigTest, MissingOrBadContentGivesZeros) {
  struct TCase {
    const char* name;
    const char* content;  // null: no file
    TStored expected;
    bool kept;
  };
  const TCase cases[] = {
      {"missing file", nullptr, {0, 0, 0, 0}, false},
      {"not XML", "<data><screen_width value='960'></data>", {0, 0, 0, 0}, true},
      {"cut short", "<data><screen_width value='9", {0, 0, 0, 0}, true},
      {"only the width", "<data><screen_width value='960'/></data>", {960, 0, 0, 0}, false},
      {"no settings at all", "<data saved='01.01.2000 00:00'/>", {0, 0, 0, 0}, false},
      {"keys in any case",
       "<DATA><Screen_Width value='800'/><FULLSCREEN value='1'/></DATA>",
       {800, 0, 1, 0},
       false},
      {"text that is no number",
       "<data><screen_height value='wide'/><renderer value='2x'/></data>",
       {0, 0, 0, 0},
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempWorkingFolder folder;
    TCapturedConsole console;
    if (c.content) {
      folder.Write("settings.xml", c.content);
    }
    TGameConfig config;
    config.screenWidth = 111;
    config.screenHeight = 222;
    config.fullscreen = 1;
    config.renderer = 3;
    ExpectStored(config.LoadFromFile("settings.xml"), c.expected);
    ASSERT_EQ(fs::exists("settings.xml.bad"), c.kept);
    bool logged = false;
    for (const std::string& line : console.Lines()) {
      logged =
          logged || line.find(
                        "Settings file \"settings.xml\" cannot be read, the defaults "
                        "are used; the file is kept as \"settings.xml.bad\".") != std::string::npos;
    }
    EXPECT_EQ(logged, c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadFileBytes("settings.xml.bad"), c.content);
      // Writing the settings afterwards leaves the kept file alone.
      config.SaveToFile("settings.xml");
      EXPECT_EQ(ReadFileBytes("settings.xml.bad"), c.content);
    }
  }
}

TEST(GameConfigTest, FromNullDataIsEmptyAndToDataHoldsDecimalTexts) {
  TGameConfig config;
  config.screenWidth = 7;
  ExpectStored(config.FromData(nullptr), {0, 0, 0, 0});

  config.screenWidth = 1920;
  config.screenHeight = 1080;
  const TDataPtr data = config.ToData();
  EXPECT_EQ(data->GetString("screen_width"), "1920");
  EXPECT_EQ(data->GetString("screen_height"), "1080");
  EXPECT_EQ(data->GetString("fullscreen"), "0");
  EXPECT_EQ(data->GetString("renderer"), "0");
}

// A number too large for its field is reported and read as the default, never cut to 32 bits;
// writing the settings back keeps the user's text rather than a made-up value.
TEST(GameConfigTest, NumbersThatDoNotFitAreReportedAndKept) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  folder.Write("settings.xml",
               "<data><screen_width value='99999999999'/><screen_height value='-2147483649'/>"
               "<fullscreen value='1'/><renderer value='2147483647'/></data>");
  TGameConfig config;
  ExpectStored(config.LoadFromFile("settings.xml"), {0, 0, 1, 2147483647});
  int reported = 0;
  for (const std::string& line : console.Lines()) {
    reported += line.find(
                    "Setting \"screen_width\" = \"99999999999\" does not fit a 32-bit "
                    "number; the default 0 is used.") != std::string::npos;
    reported += line.find("Setting \"screen_height\" = \"-2147483649\"") != std::string::npos;
  }
  EXPECT_EQ(reported, 2);

  config.SaveToFile("settings.xml");
  const std::string saved = ReadFileBytes("settings.xml");
  EXPECT_NE(saved.find("<screen_width value=\"99999999999\"/>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<screen_height value=\"-2147483649\"/>"), std::string::npos) << saved;
  // A value the program sets itself replaces the kept text.
  config.screenWidth = 800;
  EXPECT_EQ(config.ToData()->GetString("screen_width"), "800");
}

// A setting is a number only as a whole text: anything else is reported with the setting's name
// and text, read as the default and written back exactly as the user wrote it.
TEST(GameConfigTest, TextsThatAreNotWholeNumbersAreReportedAndKept) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  folder.Write("settings.xml",
               "<data><screen_width value='1e3'/><screen_height value='0x2D0'/>"
               "<fullscreen value=' 1 '/><renderer value='1280.9'/></data>");
  TGameConfig config;
  ExpectStored(config.LoadFromFile("settings.xml"), {0, 0, 1, 0});
  std::string logged;
  for (const std::string& line : console.Lines()) {
    logged += line + "\n";
  }
  for (const char* line :
       {"Setting \"screen_width\" = \"1e3\" is not a whole number; the default 0 is used.",
        "Setting \"screen_height\" = \"0x2D0\" is not a whole number; the default 0 is used.",
        "Setting \"renderer\" = \"1280.9\" is not a whole number; the default 0 is used."}) {
    EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
  }
  EXPECT_EQ(logged.find("\"fullscreen\""), std::string::npos) << logged;

  config.SaveToFile("settings.xml");
  const std::string saved = ReadFileBytes("settings.xml");
  for (const char* kept : {"<screen_width value=\"1e3\"/>", "<screen_height value=\"0x2D0\"/>",
                           "<renderer value=\"1280.9\"/>", "<fullscreen value=\"1\"/>"}) {
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
  }
}

// A settings file above the text-file budget is not read (the log names the file and the
// limit): the defaults are used and the file is moved aside, not copied.
TEST(GameConfigTest, SettingsFileAboveTheBudgetIsMovedAside) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  const std::string big =
      "<data><screen_width value='960'/>" + std::string(kTextFileByteLimit, ' ') + "</data>";
  folder.Write("settings.xml", big);
  TGameConfig config;
  config.screenWidth = 5;
  ExpectStored(config.LoadFromFile("settings.xml"), {0, 0, 0, 0});
  EXPECT_FALSE(fs::exists("settings.xml"));
  EXPECT_EQ(fs::file_size("settings.xml.bad"), big.size());
  bool limit = false, moved = false;
  for (const std::string& line : console.Lines()) {
    limit = limit || line.find("File \"settings.xml\" is larger than the limit of " +
                               std::to_string(kTextFileByteLimit)) != std::string::npos;
    moved = moved || line.find("the file is moved to \"settings.xml.bad\".") != std::string::npos;
  }
  EXPECT_TRUE(limit);
  EXPECT_TRUE(moved);
}

// A file at the limit whose setting is a long text the program keeps for the user: written back
// as it was, the markup around it would pass the limit and the next start would move the file
// aside. The long text gives way (with a line), the short one stays, and the file reads again.
TEST(GameConfigTest, SavingNeverWritesWhatTheNextStartRefuses) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  const std::string head = "<data><renderer value='1e3'/><screen_height value='";
  const std::string tail = "'/></data>";
  const std::string text(kTextFileByteLimit - head.size() - tail.size(), 'x');
  folder.Write("settings.xml", head + text + tail);
  ASSERT_EQ(fs::file_size("settings.xml"), kTextFileByteLimit);
  TGameConfig config;
  ExpectStored(config.LoadFromFile("settings.xml"), {0, 0, 0, 0});
  ASSERT_FALSE(fs::exists("settings.xml.bad"));

  console.Clear();
  config.SaveToFile("settings.xml");
  EXPECT_LE(fs::file_size("settings.xml"), kTextFileByteLimit);
  std::string logged;
  for (const std::string& line : console.Lines()) logged += line + "\n";
  const std::string line =
      "Setting \"screen_height\": its text of " + std::to_string(text.size()) +
      " bytes is not written back, the settings file would pass the limit of " +
      std::to_string(kTextFileByteLimit) + " bytes; the default 0 is written.";
  EXPECT_NE(logged.find(line), std::string::npos) << logged;
  const std::string saved = ReadFileBytes("settings.xml");
  EXPECT_NE(saved.find("<screen_height value=\"0\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<renderer value=\"1e3\"/>"), std::string::npos);
  TGameConfig again;
  again.LoadFromFile("settings.xml");
  EXPECT_FALSE(fs::exists("settings.xml.bad"));
}

// Where the unreadable file cannot be kept aside whole (a folder under the ".bad" name, a disk that
// takes only part of the copy, a file above the budget that cannot be moved), it is the player's
// only copy: the log says where it is, the end's save leaves it as it is and no part of a copy
// is left. Another file is still written, and a load that reads its file lets go of the hold.
TEST(GameConfigTest, AFileThatCannotBeKeptAsideWholeIsNotWrittenOver) {
  const std::string bad = "<data><screen_width value='960'>";  // a tag left open
  const std::string large = bad + std::string(kTextFileByteLimit, ' ');
  const struct {
    const char* name;
    std::string content;
    bool folderUnderTheName;
    long long fileSizeLimit;  // 0: none
    const char* why;
  } cases[] = {
      {"a folder under the name", bad, true, 0,
       "it could not be kept as \"settings.xml.bad\" (a folder or another file that is no regular "
       "file lies under that name)"},
      {"a file above the budget, a folder under the name", large, true, 0,
       "it could not be moved to \"settings.xml.bad\" (a folder or another file that is no "
       "regular file lies under that name)"},
      {"a full disk", bad + std::string(100124 - bad.size(), ' '), false, 16384,
       "it could not be kept as \"settings.xml.bad\" (the disk is full, the file size limit is "
       "reached or writing is not allowed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fileSizeLimit != 0 && !TFileSizeLimit::Available()) continue;
    TTempWorkingFolder folder;
    TCapturedConsole console;
    folder.Write("settings.xml", c.content);
    if (c.folderUnderTheName) fs::create_directory("settings.xml.bad");
    TGameConfig config;
    {
      std::optional<TFileSizeLimit> limit;
      if (c.fileSizeLimit != 0) limit.emplace(c.fileSizeLimit);
      ExpectStored(config.LoadFromFile("settings.xml"), {0, 0, 0, 0});
    }
    const std::string where = fs::canonical("settings.xml").string();
    std::string logged;
    for (const std::string& line : console.Lines()) logged += line + "\n";
    EXPECT_NE(logged.find("Settings file \"settings.xml\" cannot be read, the defaults are used; " +
                          std::string(c.why) +
                          ", so the settings are not written at the end: the file stays as it "
                          "is, at \"" +
                          where + "\"."),
              std::string::npos)
        << logged;
    EXPECT_EQ(fs::is_directory("settings.xml.bad"), c.folderUnderTheName);
    EXPECT_EQ(fs::exists("settings.xml.bad"), c.folderUnderTheName) << "part of a copy is left";
    EXPECT_FALSE(fs::exists("settings.xml.bad.tmp"));

    console.Clear();
    config.screenWidth = 1280;
    config.SaveToFile("settings.xml");
    config.SaveToFile("./settings.xml");
    EXPECT_EQ(ReadFileBytes("settings.xml"), c.content);
    ASSERT_EQ(console.Lines().size(), 2u);
    EXPECT_NE(console.Lines()[0].find("The settings are not written to \"settings.xml\": the file "
                                      "there could not be read nor kept aside whole, and stays "
                                      "as it is."),
              std::string::npos)
        << console.Lines()[0];
    config.SaveToFile("other.xml");
    EXPECT_EQ(TGameConfig().LoadFromFile("other.xml").screenWidth, 1280);

    folder.Write("settings.xml", "<data><screen_width value='800'/></data>");
    config.LoadFromFile("settings.xml");
    config.SaveToFile("settings.xml");
    EXPECT_EQ(TGameConfig().LoadFromFile("settings.xml").screenWidth, 800);
    EXPECT_NE(ReadFileBytes("settings.xml").find("<screen_width value=\"800\"/>"),
              std::string::npos);
  }
}

// A link under the ".bad" name leads to another file of the player's: the copy replaces the link
// and leaves that file as it was; kept whole, the settings are written at the end as always.
TEST(GameConfigTest, TheCopyAsideReplacesALinkAndLeavesItsFile) {
  const std::string bad = "<data><screen_width value='960'>";
  for (const auto& kind : kLinkKinds) {
    SCOPED_TRACE(kind.kind);
    TTempWorkingFolder folder;
    TCapturedConsole console;
    folder.Write("settings.xml", bad);
    folder.Write("notes.txt", "the player's notes");
    kind.make("notes.txt", "settings.xml.bad");
    TGameConfig config;
    config.LoadFromFile("settings.xml");
    EXPECT_EQ(ReadFileBytes("notes.txt"), "the player's notes");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("settings.xml.bad")));
    EXPECT_EQ(ReadFileBytes("settings.xml.bad"), bad);
    config.screenWidth = 1280;
    config.SaveToFile("settings.xml");
    EXPECT_EQ(TGameConfig().LoadFromFile("settings.xml").screenWidth, 1280);
  }
}

// Settings kept through a symbolic link into the player's dotfiles: the link stays and the file
// it leads to is written, as a new file in its own folder. A link to a file that holds no
// settings of this game is replaced as any other file, and that file stays as it was. The log
// names the file written.
TEST(GameConfigTest, ASymbolicLinkToTheSettingsStaysAndItsFileIsWritten) {
  const struct {
    const char* what;
    const char* content;
    bool linkStays;
    const char* line;
  } cases[] = {
      {"settings", "<data><screen_width value='960'/></data>", true,
       "\", the file that the link \"config/settings.xml\" leads to; the link stays."},
      {"no settings", "<notes>the player's</notes>", false,
       "Settings written to \"config/settings.xml\" as a file of its own in place of the link "
       "to \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTempWorkingFolder folder;
    TCapturedConsole console;
    folder.Write("dotfiles/settings.xml", c.content);
    fs::create_directory("config");
    std::error_code made;
    fs::create_symlink("../dotfiles/settings.xml", "config/settings.xml", made);
    if (made) GTEST_SKIP() << "no symbolic links of the file system here";
    TGameConfig config;
    config.LoadFromFile("config/settings.xml");
    config.screenWidth = 1280;
    config.SaveToFile("config/settings.xml");
    EXPECT_EQ(fs::is_symlink("config/settings.xml"), c.linkStays);
    EXPECT_EQ(ReadFileBytes("dotfiles/settings.xml") == c.content, !c.linkStays);
    EXPECT_EQ(TGameConfig().LoadFromFile("config/settings.xml").screenWidth, 1280);
    EXPECT_EQ(fs::directory_iterator("dotfiles")->path().filename(), "settings.xml");
    std::string logged;
    for (const std::string& line : console.Lines()) logged += line + "\n";
    EXPECT_NE(logged.find(c.line), std::string::npos) << logged;
    if (c.linkStays) {
      EXPECT_NE(logged.find("Settings written to \"" + FileIdentity("dotfiles/settings.xml") +
                            "\", the file"),
                std::string::npos)
          << logged;
    }
  }
}

// A folder or a loop of links under the settings file's name is no file to read: the defaults are
// used and the log says why, naming the file. The loop stands for any file that cannot be read
// (no permission, a read error), which the end does not write over.
TEST(GameConfigTest, SettingsThatAreAFolderOrALinkLoopAreLogged) {
  const struct {
    const char* what;
    const char* line;
  } cases[] = {
      {"folder", "\"settings.xml\" is a folder; it is not read."},
      {"loop",
       "File \"settings.xml\" cannot be read (no permission, a loop of links or a read "
       "error)."},
  };
  for (const auto& c : cases) {
    TTempWorkingFolder folder;
    TCapturedConsole console;
    std::error_code made;
    if (std::string(c.what) == "folder") {
      fs::create_directory("settings.xml", made);
    } else {
      fs::create_symlink("settings.xml", "settings.xml", made);
    }
    if (made) GTEST_SKIP() << "no links of the file system here";
    TGameConfig config;
    config.screenWidth = 5;
    ExpectStored(config.LoadFromFile("settings.xml"), {0, 0, 0, 0});
    std::string logged;
    for (const std::string& line : console.Lines()) logged += line + "\n";
    EXPECT_NE(logged.find(c.line), std::string::npos) << c.what << "\n" << logged;
    // A file that cannot be read cannot be copied aside either: it is not written over.
    config.SaveToFile("settings.xml");
    EXPECT_EQ(fs::is_symlink("settings.xml"), std::string(c.what) == "loop");
  }
}

// Another program's document under the settings' name (a link the player made by mistake, a file
// copied over it) is not this game's settings, though parts of it look alike: a "data" element
// deep inside it, the settings' root holding more. It gives the defaults, is logged with what it
// holds, and is never written over: a file stays as it is at the end, a link is replaced by a
// file of its own and the file it leads to keeps every byte. A damaged file of the game's own
// (it does not parse) is still kept aside and written anew.
TEST(GameConfigTest, AnotherProgramsDocumentIsNeverWrittenOver) {
  const struct {
    const char* name;
    const char* content;
    const char* what;
  } cases[] = {
      {"foreign root", "<config><screen_width value='960'/></config>",
       "its root element is <config>, not <data>"},
      {"resource file",
       "<root><data name=\"title\"><value>Vornix</value></data>"
       "<data name=\"screen_width\"><value>960</value></data></root>",
       "its root element is <root>, not <data>"},
      {"settings with more", "<data><screen_width value='960'/><password value='x'/></data>",
       "it holds an element <password> that the settings do not have"},
      {"a setting with elements",
       "<data><screen_width value='960'><data><screen_width value='1'/></data></screen_width>"
       "</data>",
       "its element <screen_width> holds elements of its own"},
  };
  for (const auto& c : cases) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (linked ? ", linked" : ""));
      TTempWorkingFolder folder;
      TCapturedConsole console;
      fs::create_directory("config");
      const std::string file = linked ? "other/app.resx" : "config/settings.xml";
      folder.Write(file, c.content);
      if (linked) {
        std::error_code made;
        fs::create_symlink("../other/app.resx", "config/settings.xml", made);
        if (made) GTEST_SKIP() << "no symbolic links of the file system here";
      }
      TGameConfig config;
      config.screenWidth = 5;
      ExpectStored(config.LoadFromFile("config/settings.xml"), {0, 0, 0, 0});
      config.screenWidth = 1280;
      config.SaveToFile("config/settings.xml");
      EXPECT_EQ(ReadFileBytes(file), c.content);
      EXPECT_FALSE(fs::exists("config/settings.xml.bad"));
      std::string logged;
      for (const std::string& line : console.Lines()) logged += line + "\n";
      const std::string where =
          linked ? ", a link to \"" + FileIdentity(file) + "\"," : std::string();
      EXPECT_NE(logged.find("Settings file \"config/settings.xml\"" + where +
                            " holds no settings of this game (" + c.what +
                            "); the defaults are used, and "),
                std::string::npos)
          << logged;
      if (linked) {
        EXPECT_FALSE(fs::is_symlink("config/settings.xml"));
        EXPECT_EQ(TGameConfig().LoadFromFile("config/settings.xml").screenWidth, 1280);
        EXPECT_NE(logged.find("in place of the link to \"" + FileIdentity(file) +
                              "\", which held no settings of this game and stays as it is."),
                  std::string::npos)
            << logged;
      } else {
        EXPECT_NE(logged.find("The settings are not written to \"config/settings.xml\": the file "
                              "there holds no settings of this game, and stays as it is."),
                  std::string::npos)
            << logged;
      }
    }
  }
}

// What another user may have put under the settings' name is not followed, copied or written:
// a link in a folder that every user may write (made there by another user, to the player's
// private key), and the player's own damaged file in such a folder (it might be a hard link that
// another user made there). Each stays as it is, nothing is kept aside, the defaults are used and
// the log says what was found. The player's own damaged file elsewhere is kept aside readable by
// no more users than the file itself, and a dangling link is named with where it leads.
TEST(GameConfigTest, WhatIsNotThePlayersOwnIsLeftAsItIs) {
  if (WindowsBuild()) GTEST_SKIP() << "POSIX permission bits and folders";
  const std::string key = "-----BEGIN OPENSSH PRIVATE KEY-----";
  const std::string bad = "<data><screen_width value='960'>";
  TTempWorkingFolder folder;
  TCapturedConsole console;
  const std::string here = fs::current_path().string();
  folder.Write("home/.ssh/id_rsa", key);
  fs::permissions("home/.ssh/id_rsa", fs::perms::owner_read | fs::perms::owner_write);
  folder.Write("shared/config/readme.txt", "x");
  fs::permissions("shared/config", fs::perms::all);
  fs::create_symlink("../../home/.ssh/id_rsa", "shared/config/settings.xml");
  folder.Write("shared/config/damaged.xml", bad);
  folder.Write("own/config/damaged.xml", bad);
  fs::permissions("own/config/damaged.xml", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("../nowhere.xml", "own/config/dangling.xml");

  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"shared/config/settings.xml",
       "Settings file \"shared/config/settings.xml\", a link to \"~/home/.ssh/id_rsa\", is not "
       "the player's own to follow (the folder \"~/shared/config\" may be written by every "
       "user): the defaults are used, nothing is copied from it, and the settings are not "
       "written at the end; the link stays as it is."},
      {"shared/config/damaged.xml",
       "Settings file \"shared/config/damaged.xml\" cannot be read, the defaults are used; it is "
       "not kept aside, since it is not the player's own (the folder \"~/shared/config\" may be "
       "written by every user), so the settings are not written at the end: the file stays as it "
       "is, at \"~/shared/config/damaged.xml\"."},
      {"own/config/damaged.xml",
       "Settings file \"own/config/damaged.xml\" cannot be read, the defaults are used; the file "
       "is kept as \"own/config/damaged.xml.bad\"."},
      {"own/config/dangling.xml",
       "Settings written to \"own/config/dangling.xml\" as a file of its own in place of the link "
       "to \"~/own/nowhere.xml\", where nothing lies."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    console.Clear();
    const std::string path = c.path;
    TGameConfig config;
    config.screenWidth = 5;
    ExpectStored(config.LoadFromFile(path), {0, 0, 0, 0});
    config.screenWidth = 1280;
    config.SaveToFile(path);
    std::string logged;
    for (const std::string& line : console.Lines()) logged += line + "\n";
    std::string line = c.line;
    for (std::size_t at; (at = line.find('~')) != std::string::npos;) line.replace(at, 1, here);
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
  }
  EXPECT_EQ(ReadFileBytes("home/.ssh/id_rsa"), key);
  EXPECT_EQ(fs::read_symlink("shared/config/settings.xml"), "../../home/.ssh/id_rsa");
  EXPECT_EQ(ReadFileBytes("shared/config/damaged.xml"), bad);
  EXPECT_EQ(ReadDir("shared/config"),
            (std::vector<std::string>{"damaged.xml", "readme.txt", "settings.xml"}));
  EXPECT_EQ(ReadFileBytes("own/config/damaged.xml.bad"), bad);
  EXPECT_EQ(fs::status("own/config/damaged.xml.bad").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(TGameConfig().LoadFromFile("own/config/damaged.xml").screenWidth, 1280);
  EXPECT_EQ(TGameConfig().LoadFromFile("own/config/dangling.xml").screenWidth, 1280);
  EXPECT_FALSE(fs::exists("own/nowhere.xml"));
  fs::permissions("shared/config", fs::perms::owner_all);
}

}  // namespace
