#pragma once
// The real program as the startup and idle benchmarks run it: started in a working folder of its
// own beside the repository's assets and config, unattended, its console lines kept in the file
// console.txt of that folder (they would mix with the benchmark's table). It runs as a child
// process, so these benchmarks run on Linux only.

#include <filesystem>
#include <string>

// VORNIX_PROGRAM, or the argument --program=<path>.
std::string ProgramToMeasure(int argc, char** argv);

// An empty working folder named after the benchmark and this process, under the temporary
// folder, with a link to the repository's assets and a copy of its config.
std::filesystem::path FreshRunFolder(const std::string& name);

// One start of the program; ended (as the close request does) at the latest when it goes.
class TProgramRun {
 public:
  TProgramRun(const std::string& program, const std::filesystem::path& folder);
  ~TProgramRun();
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  // Whether the program has ended by itself; `status` gets the wait status then.
  bool HasEnded(int* status = nullptr);
  // User plus system time of the process so far, in seconds.
  double CpuSeconds() const;
  // Sends the process that signal.
  void Send(int signal) const;
  // SIGTERM, then waits for the end.
  void Stop();

 private:
  int _pid = -1;
};
