#include "bench.program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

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
  const fs::path folder =
      fs::temp_directory_path() / ("vornix-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::create_directory_symlink(repo / "assets", folder / "assets");
  fs::copy(repo / "config", folder / "config", fs::copy_options::recursive);
  return folder;
}

TProgramRun::TProgramRun(const std::string& program, const fs::path& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    setenv("VORNIX_UNATTENDED", "1", 1);
    if (FILE* console = std::freopen("console.txt", "w", stdout)) {
      (void)console;
      dup2(STDOUT_FILENO, STDERR_FILENO);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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

double TProgramRun::CpuSeconds() const {
  std::ifstream file("/proc/" + std::to_string(_pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

void TProgramRun::Send(int signal) const {
  if (_pid >= 0) {
    kill(_pid, signal);
  }
}

void TProgramRun::Stop() {
  if (_pid < 0) {
    return;
  }
  kill(_pid, SIGTERM);
  waitpid(_pid, nullptr, 0);
  _pid = -1;
}
