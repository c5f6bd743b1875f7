#pragma once
// The real program as the startup and idle benchmarks run it: started in a working folder of its
// own beside the repository's assets and config, unattended, its console lines kept in the file
// console.txt of that folder (they would mix with the benchmark's table). It runs as a child
// process, so these benchmarks run on Linux only. A Windows program (a path ending in ".exe")
// runs under Wine, in a Wine prefix of this benchmark's own, made on its first start and removed
// at the benchmark's end.

#include <filesystem>
#include <string>
#include <vector>

// VORNIX_PROGRAM, or the argument --program=<path>.
std::string ProgramToMeasure(int argc, char** argv);

// An empty working folder named after the benchmark and this process, under the temporary
// folder, with a link to the repository's assets and a copy of its config.
std::filesystem::path FreshRunFolder(const std::string& name);

// Whether `program` is a Windows program, which runs under Wine.
bool IsWindowsProgram(const std::string& program);

// One start of the program with `arguments`; ended at the latest when it goes (as the close
// request does; under Wine the Windows process is killed).
class TProgramRun {
 public:
  TProgramRun(const std::string& program, const std::filesystem::path& folder,
              const std::vector<std::string>& arguments = {});
  ~TProgramRun();
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  // Whether the program has ended by itself; `status` gets the wait status then.
  bool HasEnded(int* status = nullptr);
  // User plus system time of the program's process so far, in seconds: under Wine that of the
  // Windows program's own process, not of Wine's server.
  double CpuSeconds();
  // How often the threads of that process have gone to sleep so far (their voluntary context
  // switches): each is a wake-up once its sleep ends. Threads that have ended are not counted.
  double Sleeps();
  // Sends the process that signal.
  void Send(int signal) const;
  // SIGTERM (under Wine SIGKILL to the Windows process), then waits for the end.
  void Stop();

 private:
  // The process that runs the program: the child, or the one Wine runs the program in.
  int Measured();

  int _pid = -1;
  std::string _wineName;  // the Windows process's name; empty outside Wine
  int _measured = -1;
};

// An X server of the benchmark's own (Xvfb) with a screen of width x height, and the window
// manager openbox on it where asked (ready once it names the current desktop); DISPLAY names
// that server for the programs and commands started meanwhile, and the one before again at the
// end, when the server goes.
class TOwnDisplay {
 public:
  TOwnDisplay(int width, int height, bool windowManager);
  ~TOwnDisplay();
  TOwnDisplay(const TOwnDisplay&) = delete;
  TOwnDisplay& operator=(const TOwnDisplay&) = delete;

 private:
  void End();

  int _server = -1, _manager = -1;
  bool _hadDisplay = false;
  std::string _display;  // DISPLAY before
};
