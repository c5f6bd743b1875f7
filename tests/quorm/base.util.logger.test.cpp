#include "quorm/base.util.logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/test.support.h"

namespace {

// Lines without their "[hh:mm:ss] " time stamp, which is checked once on its own.
std::vector<std::string> WithoutTime(const std::vector<std::string>& lines) {
  std::vector<std::string> result;
  result.reserve(lines.size());
  for (const auto& line : lines) result.push_back(line.substr(11));
  return result;
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override { InitLogger(); }

  std::vector<std::string> FileLines() const { return WithoutTime(AppLog->Strings); }
  std::vector<std::string> ConsoleLines() const { return WithoutTime(console.Lines()); }

  TTempWorkingFolder folder;
  TCapturedConsole console;
};

}  // namespace

TEST_F(LoggerTest, LineStartsWithTheLocalTime) {
  TLogger::Log("Main", "started", LOG_INFO);
  ASSERT_EQ(AppLog->Strings.size(), 1u);
  ASSERT_EQ(console.Lines().size(), 1u);
  const std::regex stamp(R"(\[\d\d:\d\d:\d\d\] INFO     \| MAIN: started)");
  EXPECT_TRUE(std::regex_match(AppLog->Strings[0], stamp)) << AppLog->Strings[0];
  EXPECT_TRUE(std::regex_match(console.Lines()[0], stamp)) << console.Lines()[0];
}

TEST_F(LoggerTest, TagColumnIsEightCharactersWide) {
  const std::pair<int, const char*> cases[] = {
      {LOG_INFO, "INFO     | "},
      {LOG_DBG | LOG_WRN, "DBG WRN  | "},
      {LOG_LOAD | LOG_INFO, "LOAD INF | "},
      {32, "         | "},
      {LOG_ERR | LOG_WRN | LOG_INFO, "ERR      | "},
      {LOG_SAVE | LOG_DEV, "SAVE DEV | "},
      {LOG_DBG | LOG_LOAD | LOG_AI | LOG_NET, "LOAD AI  | "},
  };
  for (const auto& [type, tags] : cases) {
    TLogger::Log("f", "m", type);
    EXPECT_EQ(ConsoleLines().back(), std::string(tags) + "F: m") << type;
  }
}

TEST_F(LoggerTest, RepeatedNameIsBlanked) {
  TLogger::Log("TApp.Run", "a", LOG_INFO);
  TLogger::Log("TApp.Run", "b", LOG_INFO);
  TLogger::Log("TApp.Run", "c", LOG_WRN);
  TLogger::Log("Other", "d", LOG_WRN);
  TLogger::Log("TApp.Run", "e", LOG_WRN);
  TLogger::Log("TApp.run", "f", LOG_WRN);  // letter case counts
  TLogger::Log("größe", "g", LOG_WRN);
  TLogger::Log("größe", "h", LOG_WRN);  // one blank per character
  const std::vector<std::string> expected = {
      "INFO     | TAPP.RUN: a", "INFO     |         : b", "WRN      | TAPP.RUN: c",
      "WRN      | OTHER: d",    "WRN      | TAPP.RUN: e", "WRN      | TAPP.RUN: f",
      "WRN      | GRÖßE: g",    "WRN      |      : h",
  };
  EXPECT_EQ(FileLines(), expected);
  EXPECT_EQ(ConsoleLines(), expected);
}

TEST_F(LoggerTest, FileAndConsoleRememberSeparately) {
  TLogger::setPrintMode(0);
  TLogger::Log("Load", "file only", LOG_INFO);
  TLogger::setPrintMode(LOG_ALL);
  TLogger::changeLogMode(LOG_INFO, 0);
  TLogger::Log("Load", "console only", LOG_INFO);
  TLogger::changeLogMode(LOG_INFO, 1);
  TLogger::Log("Load", "both", LOG_INFO);

  EXPECT_EQ(FileLines(),
            (std::vector<std::string>{"INFO     | LOAD: file only", "INFO     |     : both"}));
  EXPECT_EQ(ConsoleLines(),
            (std::vector<std::string>{"INFO     | LOAD: console only", "INFO     |     : both"}));
}

TEST_F(LoggerTest, MasksAndExactFlag) {
  TLogger::setLogMode(LOG_INFO);
  TLogger::setPrintMode(0);
  struct Case {
    int type, exact;
    bool reachesFile;
  };
  const Case cases[] = {{LOG_WRN | LOG_INFO, 0, true},
                        {LOG_WRN | LOG_INFO, 1, false},
                        {LOG_INFO, 1, true},
                        {LOG_WRN, 0, false},
                        {0, 0, false},
                        {0, 1, true}};
  for (const auto& c : cases) {
    const size_t before = AppLog->Strings.size();
    TLogger::Log("f", "m", c.type, c.exact);
    EXPECT_EQ(AppLog->Strings.size() - before, c.reachesFile ? 1u : 0u)
        << c.type << " exact " << c.exact;
  }
  // Even a console mask of 0 holds every bit of type 0.
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"         | F: m"});
}

TEST_F(LoggerTest, FileGetsEightBitTextConsoleGetsPlainLetters) {
  TLogger::Log("Save", "Größe „ä“", LOG_INFO);
  EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"INFO     | SAVE: Groesse \"ae\""});

  const std::string bytes = ReadFileBytes("log.app.txt");
  const std::string title = "App Log v1.0\r\n";
  ASSERT_EQ(bytes.substr(0, title.size()), title);
  // The time stamp sits between the title and the tag column.
  const std::string rest = bytes.substr(title.size() + 11);
  EXPECT_EQ(rest,
            "INFO     | SAVE: Gr\xF6\xDF"
            "e \x1E\xE4\x1C\r\n");
}

TEST(LogFile, WritesTitleFirstAndAppendsLines) {
  TTempWorkingFolder folder;
  {
    std::FILE* old = std::fopen("own.txt", "wb");
    std::fputs("old content", old);
    std::fclose(old);
  }
  auto log = TLogFile::Create("Title", "own.txt", 1);
  EXPECT_EQ(ReadFileBytes("own.txt"), "");  // an existing file is emptied

  EXPECT_EQ(log->AddLog("one"), 1);
  EXPECT_EQ(ReadFileBytes("own.txt"), "Title\r\none\r\n");
  log->AddLog("two", 1);
  const std::string bytes = ReadFileBytes("own.txt");
  EXPECT_TRUE(
      std::regex_match(bytes, std::regex("Title\r\none\r\n\\[\\d\\d:\\d\\d:\\d\\d\\] two\r\n")))
      << bytes;
  ASSERT_EQ(log->Strings.size(), 2u);
  EXPECT_EQ(log->Strings[0], "one");
  EXPECT_EQ(log->Strings[1].substr(11), "two");
  EXPECT_EQ(log->Strings[1],
            bytes.substr(bytes.size() - 2 - log->Strings[1].size(), log->Strings[1].size()));

  // A file removed in between is created again and gets the line.
  std::filesystem::remove("own.txt");
  log->AddLog("three");
  EXPECT_EQ(ReadFileBytes("own.txt"), "three\r\n");
}

TEST(LogFile, DelayedWritingAndDump) {
  TTempWorkingFolder folder;
  auto log = TLogFile::Create("Later", "later.txt", 0);
  log->AddLog("kept");
  EXPECT_EQ(ReadFileBytes("later.txt"), "");
  EXPECT_EQ(log->Strings, std::vector<std::string>{"kept"});

  EXPECT_EQ(TLogFile::DumpLogs(), 0);
  EXPECT_EQ(ReadFileBytes("later.txt"), "Later\r\nkept\r\n");
  TLogFile::logs.clear();
}

// A log that cannot be written ends nothing: the lines stay in memory, the console hears of it
// once, and the file takes the lines again as soon as it can.
TEST(LogFile, FileThatCannotBeWritten) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  auto missing = TLogFile::Create("T", "gone/log.txt", 1);
  EXPECT_EQ(missing->AddLog("one"), 1);
  EXPECT_EQ(missing->AddLog("two"), 1);
  EXPECT_EQ(missing->Strings, (std::vector<std::string>{"one", "two"}));
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0].substr(11),
            "The log file \"gone/log.txt\" cannot be written (its folder is gone); its lines go "
            "to the console only.");

  std::filesystem::create_directory("gone");
  missing->AddLog("three");
  EXPECT_EQ(ReadFileBytes("gone/log.txt"), "T\r\nthree\r\n");
  std::filesystem::remove_all("gone");
  missing->AddLog("four");
  EXPECT_EQ(console.Lines().size(), 2u);

  // A folder where the file should be exists but cannot be opened as a file.
  std::filesystem::create_directory("taken");
  auto blocked = TLogFile::Create("T", "taken", 1);
  EXPECT_EQ(blocked->AddLog("line"), 1);
  EXPECT_EQ(blocked->Strings, std::vector<std::string>{"line"});
  TLogFile::logs.clear();
}

TEST(LogFile, FileSizeLimitReached) {
  if (!TFileSizeLimit::Available()) GTEST_SKIP() << "no file size limits here";
  TTempWorkingFolder folder;
  TCapturedConsole console;
  auto log = TLogFile::Create("T", "log.txt", 1);
  {
    TFileSizeLimit limit(64);
    log->AddLog(std::string(40, 'a'));
    log->AddLog(std::string(40, 'b'));
    log->AddLog(std::string(40, 'c'));
  }
  EXPECT_EQ(log->Strings.size(), 3u);
  EXPECT_EQ(ReadFileBytes("log.txt").substr(0, 45), "T\r\n" + std::string(40, 'a') + "\r\n");
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_NE(console.Lines()[0].find("\"log.txt\" cannot be written (the disk is full, the file "
                                    "size limit is reached or writing is not allowed)"),
            std::string::npos)
      << console.Lines()[0];
  TLogFile::logs.clear();
}

// A second copy of the program in the same folder finds the log file locked and writes its own
// file beside it; the first copy's lines stay as they were. A pipe under the name is passed by
// the same way, without waiting for a reader.
TEST(LogFile, ASecondCopyOfTheProgramLogsBesideTheFirst) {
  TTempWorkingFolder folder;
  TCapturedConsole console;
  std::unique_ptr<TFileLock> firstCopy;
  ASSERT_EQ(RenewLockedFile("log.app.txt", firstCopy), TLockResult::Held);
  ASSERT_EQ(WriteFileBytes("log.app.txt", "App Log v1.0\r\nfirst copy\r\n"), TFileResult::Ok);

  InitLogger();
  EXPECT_EQ(AppLog->filename, "log.app.2.txt");
  TLogger::Log("Main", "second copy", LOG_INFO);
  EXPECT_EQ(ReadFileBytes("log.app.txt"), "App Log v1.0\r\nfirst copy\r\n");
  const std::string second = ReadFileBytes("log.app.2.txt");
  EXPECT_NE(second.find("\"log.app.txt\" is in use by another copy of the program; this copy "
                        "logs to \"log.app.2.txt\"."),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("MAIN: second copy"), std::string::npos) << second;

  // Starting the log again in the same program keeps its own file.
  InitLogger();
  EXPECT_EQ(AppLog->filename, "log.app.2.txt");
  // Once the other copy has ended, the next start takes the usual name again.
  firstCopy.reset();
  InitLogger();
  EXPECT_EQ(AppLog->filename, "log.app.txt");

  if (NamedPipesAvailable()) {
    AppLog.reset();
    TLogFile::logs.clear();
    std::filesystem::remove("log.app.txt");
    ASSERT_TRUE(MakeNamedPipe("log.app.txt"));
    InitLogger();
    EXPECT_EQ(AppLog->filename, "log.app.2.txt");
    ASSERT_EQ(AppLog->Strings.size(), 1u);
    EXPECT_EQ(AppLog->Strings[0].substr(11),
              "WRN      | TLOGFILE.CREATE: \"log.app.txt\" is no regular file; this copy logs to "
              "\"log.app.2.txt\".");
  }
  AppLog.reset();
  TLogFile::logs.clear();
}

// A link under the log's name (a hard-link backup of the game's folder, an archive unpacked over
// it) leads to a file that is not the log's: the log replaces the link with a file of its own
// and the file it led to keeps its bytes. A link put there while the program runs takes no line.
TEST(LogFile, ALinkUnderTheLogsNameIsReplaced) {
  namespace fs = std::filesystem;
  for (const auto& kind : kLinkKinds) {
    SCOPED_TRACE(kind.kind);
    TTempWorkingFolder folder;
    TCapturedConsole console;
    folder.Write("backup.txt", "the last session");
    kind.make("backup.txt", "log.app.txt");
    InitLogger();
    EXPECT_EQ(AppLog->filename, "log.app.txt");
    EXPECT_EQ(AppLog->fallbackReason, "");
    TLogger::Log("Main", "started", LOG_INFO);
    EXPECT_EQ(ReadFileBytes("backup.txt"), "the last session");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("log.app.txt")));
    EXPECT_NE(ReadFileBytes("log.app.txt").find("MAIN: started"), std::string::npos);
    EXPECT_FALSE(fs::exists("log.app.2.txt"));

    // The log's own file swapped for a link in the middle of a run.
    fs::remove("log.app.txt");
    kind.make("backup.txt", "log.app.txt");
    console.Clear();
    TLogger::Log("Main", "later", LOG_INFO);
    EXPECT_EQ(ReadFileBytes("backup.txt"), "the last session");
    ASSERT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(console.Lines()[0].substr(11),
              "The log file \"log.app.txt\" cannot be written (a link to another file lies under "
              "its name: a symbolic link, or a file with other names); its lines go to the "
              "console only.");
    AppLog.reset();
    TLogFile::logs.clear();
  }
}

// A name that cannot be replaced (here: every name beside it for the new file is taken) is passed
// over as a held one is, and the first line says why.
TEST(LogFile, ANameThatCannotBeReplacedIsPassedOver) {
  namespace fs = std::filesystem;
  TTempWorkingFolder folder;
  TCapturedConsole console;
  folder.Write("log.app.txt", "another user's log");
  for (int i = 0; i < 16; ++i) {
    fs::create_directory("log.app.txt.tmp" + (i == 0 ? std::string() : std::to_string(i)));
  }
  InitLogger();
  EXPECT_EQ(AppLog->filename, "log.app.2.txt");
  EXPECT_EQ(ReadFileBytes("log.app.txt"), "another user's log");
  ASSERT_EQ(AppLog->Strings.size(), 1u);
  EXPECT_EQ(AppLog->Strings[0].substr(11),
            "WRN      | TLOGFILE.CREATE: \"log.app.txt\" cannot be replaced (another user's file "
            "in a shared folder, or a file that another program holds open); this copy logs to "
            "\"log.app.2.txt\".");
  EXPECT_NE(ReadFileBytes("log.app.2.txt").find("cannot be replaced"), std::string::npos);
  AppLog.reset();
  TLogFile::logs.clear();
}

// A console that is gone (`| head -1` once head ended) is noted in the log once for each run of
// failed lines; the lines themselves still reach the log.
TEST(LoggerConsole, ConsoleWhoseReaderIsGone) {
  if (!TConsoleReaderGone::Available()) GTEST_SKIP() << "no pipes and signals of that kind here";
  TTempWorkingFolder folder;
  InitLogger();
  {
    TConsoleReaderGone gone;
    TLogger::Log("Main", "a", LOG_INFO);
    TLogger::Log("Main", "b", LOG_INFO);
  }
  TLogger::Log("Main", "c", LOG_INFO);
  std::vector<std::string> lines = WithoutTime(AppLog->Strings);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "INFO     | MAIN: a",
                       "WRN      | TLOGGER.LOG: The console cannot be written to; its lines go to "
                       "the log file only.",
                       "INFO     | MAIN: b", "INFO     |     : c"}));
  TLogFile::logs.clear();
  AppLog.reset();
}
