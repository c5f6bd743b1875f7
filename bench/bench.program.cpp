#include "bench.program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The benchmark's own Wine prefix, under the temporary folder, made on first use. Its server
// stays up from the first start to the benchmark's end, and a console command starts Wine's
// services before the program does. The desktop comes with the program's first window, and now
// and then takes a wrong display mode there: a run whose window lacks the size asked for is
// refused.
class TWinePrefix {
 public:
  static const std::string& Path() {
    static TWinePrefix prefix;
    return prefix._path;
  }

  ~TWinePrefix() {
    Run("wineserver -k; wineserver -w");
    fs::remove_all(_path);
  }

 private:
  TWinePrefix()
      : _path((fs::temp_directory_path() / ("vornix-wine-" + std::to_string(getpid()))).string()) {
    fs::remove_all(_path);
    if (!Run("wineboot -i && wineserver -w && wineserver -p && wine cmd /c exit")) {
      throw std::runtime_error("the Wine prefix " + _path + " could not be made (package wine)");
    }
  }

  bool Run(const std::string& commands) const {
    const std::string line = "export WINEPREFIX='" + _path + "' WINEDEBUG=-all; (" + commands +
                             ") >/dev/null 2>&1 </dev/null";
    return std::system(line.c_str()) == 0;
  }

  std::string _path;
};

}  // namespace

std::string ProgramToMeasure(int argc, char** argv) {
  std::string program = VORNIX_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--program=", 10) == 0) {
      // Runs start in their own working folders: a relative path would not be found there.
      program = fs::absolute(argv[i] + 10).string();
    }
  }
  return program;
}

fs::path FreshRunFolder(const std::string& name) {
  const fs::path repo = VORNIX_SOURCE_DIR;
  fs::path folder = fs::temp_directory_path() / ("vornix-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::create_directory_symlink(repo / "assets", folder / "assets");
  fs::copy(repo / "config", folder / "config", fs::copy_options::recursive);
  return folder;
}

bool IsWindowsProgram(const std::string& program) {
  return fs::path(program).extension() == ".exe";
}

TProgramRun::TProgramRun(const std::string& program, const fs::path& folder,
                         const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {program};
  const std::string winePrefix = IsWindowsProgram(program) ? TWinePrefix::Path() : "";
  if (!winePrefix.empty()) {
    command.insert(command.begin(), "wine");
    // The kernel keeps 15 characters of a process's name.
    _wineName = fs::path(program).filename().string().substr(0, 15);
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (std::string& word : command) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    setenv("VORNIX_UNATTENDED", "1", 1);
    if (!winePrefix.empty()) {
      setenv("WINEPREFIX", winePrefix.c_str(), 1);
      setenv("WINEDEBUG", "-all", 1);
    }
    if (FILE* console = std::freopen("console.txt", "w", stdout)) {
      (void)console;
      dup2(STDOUT_FILENO, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  _pid = pid;
}

TProgramRun::~TProgramRun() {
  Stop();
}

bool TProgramRun::HasEnded(int* status) {
  if (_pid < 0) {
    return true;
  }
  int waited = 0;
  if (waitpid(_pid, &waited, WNOHANG) != _pid) {
    return false;
  }
  _pid = -1;
  if (status) {
    *status = waited;
  }
  return true;
}

int TProgramRun::Measured() {
  if (_wineName.empty() || _measured >= 0) {
    return _wineName.empty() ? _pid : _measured;
  }
  // Wine names the process it runs the program in after the program; of this prefix, since
  // other Wine sessions may run the same program beside the benchmark.
  const std::string prefix = std::string("WINEPREFIX=") + TWinePrefix::Path() + '\0';
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos ||
        FileText(entry.path() / "comm") != _wineName + "\n") {
      continue;
    }
    if (('\0' + FileText(entry.path() / "environ")).find('\0' + prefix) != std::string::npos) {
      _measured = std::stoi(pid);
      return _measured;
    }
  }
  throw std::runtime_error("no process " + _wineName + " of the Wine prefix " +
                           TWinePrefix::Path());
}

double TProgramRun::CpuSeconds() {
  const std::string text = FileText("/proc/" + std::to_string(Measured()) + "/stat");
  // The fields after the command name, which is in parentheses and may hold blanks.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) {
    throw std::runtime_error("no /proc stat for the program");
  }
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // State is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n >= 14) {
      ticks += std::stod(field);
    }
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double TProgramRun::Sleeps() {
  const fs::path tasks = "/proc/" + std::to_string(Measured()) + "/task";
  const std::string key = "\nvoluntary_ctxt_switches:";
  double sleeps = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    const std::string text = FileText(task.path() / "status");
    const size_t at = text.find(key);
    if (at != std::string::npos) {
      sleeps += std::stod(text.substr(at + key.size()));
    }
  }
  return sleeps;
}

void TProgramRun::Send(int signal) const {
  if (_pid >= 0) {
    kill(_pid, signal);
  }
}

void TProgramRun::Stop() {
  if (_pid < 0) {
    return;
  }
  if (_wineName.empty()) {
    kill(_pid, SIGTERM);
  } else {
    // Only the end matters here, not a clean one: the Windows program takes no SIGTERM.
    try {
      kill(Measured(), SIGKILL);
    } catch (const std::runtime_error&) {
      // It never started, or has ended already.
    }
    kill(_pid, SIGKILL);
  }
  waitpid(_pid, nullptr, 0);
  _pid = -1;
}

namespace {

// Starts `command` with its output and errors dropped; it inherits the open descriptors.
pid_t StartQuietly(const std::vector<std::string>& command) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  return pid;
}

void StopAndWait(int& pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

bool Ended(int pid) {
  return waitpid(pid, nullptr, WNOHANG) == pid;
}

}  // namespace

TOwnDisplay::TOwnDisplay(int width, int height, bool windowManager) {
  if (const char* display = std::getenv("DISPLAY")) {
    _hadDisplay = true;
    _display = display;
  }
  int ends[2];
  if (pipe(ends) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Xvfb writes the display's number to the descriptor once it takes clients. -noreset: by
  // default it starts over as its last client leaves and drops one that connects in that moment
  // (openbox or the program, right after a probe of xdotool's).
  _server = StartQuietly({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0",
                          std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                          "tcp", "-noreset"});
  close(ends[1]);
  std::string number;
  char c = 0;
  while (read(ends[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(ends[0]);
  if (number.empty()) {
    End();
    throw std::runtime_error("Xvfb did not start (package xvfb)");
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  if (!windowManager) {
    return;
  }
  _manager = StartQuietly({"openbox"});
  const auto start = std::chrono::steady_clock::now();
  while (std::system("xdotool get_desktop >/dev/null 2>&1") != 0) {
    if (Ended(_manager) || std::chrono::steady_clock::now() - start > std::chrono::minutes(2)) {
      _manager = -1;
      End();
      throw std::runtime_error("openbox did not come up (package openbox)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TOwnDisplay::~TOwnDisplay() {
  End();
}

void TOwnDisplay::End() {
  StopAndWait(_manager);
  StopAndWait(_server);
  if (_hadDisplay) {
    setenv("DISPLAY", _display.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}
