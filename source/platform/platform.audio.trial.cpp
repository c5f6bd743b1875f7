// Starting the output within a time limit, on systems other than Windows (whose engines read no
// files that the environment names): a run's first start as a trial in a child process, and a
// start on a thread of its own as the backstop.

#include <RtAudio.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#ifdef __linux__
#include <alsa/error.h>
#include <sys/prctl.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/platform.audio.h"
#include "platform/platform.audio.internal.h"
#include "platform/platform.system.h"

namespace AudioDetail {

namespace {

// A start of the output on its own thread. The audio libraries read files that the environment
// names (ALSA_CONFIG_PATH, ~/.asoundrc, PULSE_CLIENTCONFIG and whatever they include) and connect
// to servers, on the thread that opens a device: a named pipe there, or a file that never ends,
// would hold that thread for ever. No list of names can be complete, so the start gets a time
// limit instead. A start past it is left to itself: its thread is detached, holds nothing of
// the kit's (only this shared state), and closes what it opened should it ever return. Since it
// may hold the library's own locks, no output starts again in this run. At the process's end the
// thread is simply cut off with the rest. As for a trial, the limit counts from when the thread
// begins the start.
struct TOutputStart {
  std::mutex lock;
  std::condition_variable done;
  bool began = false;
  bool finished = false;
  bool abandoned = false;
  bool started = false;
  std::unique_ptr<RtAudio> output;
};

std::string Seconds(int32_t milliseconds) {
  const int32_t tenths = (milliseconds + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") +
         (tenths == 10 ? " second" : " seconds");
}

// The first start of a run, while the program has not used the audio libraries, runs first as a
// trial in a child process: a library held there on a file that never ends (a huge sparse
// ~/.asoundrc, which libasound reads and grows on by about 30 MB a second) or on a server that
// does not answer is killed with the child at the limit, and costs the game nothing after it. A
// thread held so could only be left to itself, growing for the rest of the run. Only after a
// trial that started does the program start the output itself (on a thread, with the same limit
// as a backstop). PulseAudio's client refuses to work in a child of a process that used it, so
// there is no trial once the program has started an output of its own.
//
// The child has only the thread that forked: whatever lock another thread held at the fork (the
// console writer's, the logger's) stays held there. So it logs nothing and writes nothing to the
// console; what it does goes back through a pipe, as records: first "b\0" as it begins the start,
// then the library's messages "m<message>\0", and at the end "v1\0" (started) or "v0\0".
//
// The limit is the library's: it counts from the child's "b", not from the fork, so that a machine
// too busy to run the child at once does not end a start that never had its time. A child that
// does not even begin within the usual limit is ended all the same.

// The library's messages a trial passes back, at most this many bytes (the rest is dropped),
// then its verdict.
constexpr size_t kTrialRecordLimit = size_t{64} << 10;

// A trial that cannot tell the program has nothing more to do.
void WriteTrialRecords(int into, const std::string& records) {
  for (size_t done = 0; done < records.size();) {
    const ssize_t wrote = write(into, records.data() + done, records.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      _exit(1);
    }
    done += static_cast<size_t>(wrote);
  }
}

[[noreturn]] void RunTrial(const TStartRequest& request, int into, pid_t parent) {
#ifdef __linux__
  // The program ended at once (a request to end, a backstop): the trial goes with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != parent) {
    _exit(1);
  }
  // The program's handlers belong to its threads (the end's backstop, the frame counts).
  const auto dropHandler = [](int number) {
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      std::signal(number, SIG_DFL);
    }
  };
  const sigset_t relied = EndSignalsAndTick();
  for (int number = 1; number < NSIG; ++number) {
    if (sigismember(&relied, number) == 1) {
      dropHandler(number);
    }
  }
  dropHandler(SIGUSR1);
  // What the libraries write by themselves (RtAudio's warnings, libpulse's) is not the console's.
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (quiet >= 0) {
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
  }
  TAudioMessages& messages = Messages();
  // What the program had queued is its own to pass on.
  messages.queue.clear();
#ifdef __linux__
  snd_lib_error_set_handler(&QueueAlsaMessage);
#endif
  WriteTrialRecords(into, std::string(1, 'b') + '\0');
  std::unique_ptr<RtAudio> opened;
  const bool started = StartOutput(request, opened);
  std::string records;
  {
    const std::lock_guard<std::mutex> guard(messages.lock);
    for (const std::string& message : messages.queue) {
      if (records.size() + message.size() >= kTrialRecordLimit) {
        break;
      }
      records += 'm' + message + '\0';
    }
  }
  records += started ? "v1" : "v0";
  records += '\0';
  WriteTrialRecords(into, records);
  // The output stays as it is: closing it could wait on the library once more.
  static_cast<void>(opened.release());
  _exit(0);
}

// Steps of 10 ms.
constexpr int kTrialReapSteps = 100;

// Forks the trial; the end of the pipe its records come through, or -1 when it could not start.
int ForkTrial(const TStartRequest& request, pid_t& child) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return -1;
  }
  const pid_t parent = getpid();
  child = fork();
  if (child == 0) {
    close(ends[0]);
    RunTrial(request, ends[1], parent);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return -1;
  }
  return ends[0];
}

// Reads the trial's records until it closes its end; false when it ran out of time first.
bool ReadTrialRecords(int from, int32_t startLimit, std::string& records) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kAudioStartLimitMilliseconds);
  bool began = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd wait{from, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    if (ready <= 0) {
      continue;
    }
    char chunk[4096];
    const ssize_t got = read(from, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return true;
    }
    if (records.size() < kTrialRecordLimit * 2) {
      records.append(chunk, static_cast<size_t>(got));
    }
    if (!began && records.size() >= 2) {
      began = true;
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startLimit);
    }
  }
}

// A child that SIGKILL does not end at once (held in the kernel, on a file system that does not
// answer) is waited for a second at most, and then left: it must not hold the game either.
int ReapTrial(pid_t child) {
  int status = 0;
  for (int waited = 0; waited < kTrialReapSteps; ++waited) {
    const pid_t reaped = waitpid(child, &status, WNOHANG);
    if (reaped == child || (reaped < 0 && errno != EINTR)) {
      break;
    }
    const timespec step{0, 10'000'000L};
    nanosleep(&step, nullptr);
  }
  return status;
}

// Queues the library's messages the trial passed back; whether its verdict was a start.
bool PassTrialRecords(const std::string& records) {
  bool started = false;
  for (size_t at = 0; at < records.size();) {
    const size_t end = std::min(records.find('\0', at), records.size());
    const std::string record = records.substr(at, end - at);
    if (record.size() > 0 && record[0] == 'm') {
      QueueAudioMessage(record.substr(1));
    }
    started = record == "v1";
    at = end + 1;
  }
  return started;
}
}  // namespace

TTrial StartOnTrial(TAudioKit& kit, const TStartRequest& request) {
  pid_t child = 0;
  const int from = ForkTrial(request, child);
  if (from < 0) {
    return TTrial::NotRun;
  }
  std::string records;
  const bool ended = !ReadTrialRecords(from, kit.startLimit, records);
  close(from);
  if (ended) {
    kill(child, SIGKILL);
  }
  const int status = ReapTrial(child);
  if (ended) {
    kit.unavailable = "The sound output did not start within " + Seconds(kit.startLimit) +
                      ": the audio library waits on something (a file it reads that does not "
                      "end, as one that ALSA_CONFIG_PATH, ~/.asoundrc or PULSE_CLIENTCONFIG may "
                      "name, or a sound server that does not answer); its trial start was ended, "
                      "and the game plays without sound.";
    return TTrial::Ended;
  }
  const bool started = PassTrialRecords(records);
  return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TTrial::Started
                                                                  : TTrial::Failed;
}

bool StartWithinLimit(TAudioKit& kit, const TStartRequest& request) {
  auto start = std::make_shared<TOutputStart>();
  try {
    std::thread([start, request] {
      {
        const std::lock_guard<std::mutex> guard(start->lock);
        start->began = true;
        start->done.notify_all();
      }
      std::unique_ptr<RtAudio> opened;
      const bool started = StartOutput(request, opened);
      std::unique_lock<std::mutex> guard(start->lock);
      if (start->abandoned) {
        guard.unlock();
        opened.reset();
        return;
      }
      start->started = started;
      start->output = std::move(opened);
      start->finished = true;
      start->done.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    kit.unavailable = std::string("The sound output has no thread to start on (") + error.what() +
                      "); the game plays without sound.";
    return false;
  }
  std::unique_lock<std::mutex> guard(start->lock);
  const bool began =
      start->done.wait_for(guard, std::chrono::milliseconds(kAudioStartLimitMilliseconds),
                           [&start] { return start->began; });
  if (!began || !start->done.wait_for(guard, std::chrono::milliseconds(kit.startLimit),
                                      [&start] { return start->finished; })) {
    start->abandoned = true;
    kit.unavailable = "The sound output did not start within " + Seconds(kit.startLimit) +
                      ": the audio library waits on something (a file it reads that does not "
                      "end, as one that ALSA_CONFIG_PATH, ~/.asoundrc or PULSE_CLIENTCONFIG may "
                      "name, or a sound server that does not answer); the game plays without "
                      "sound.";
    return false;
  }
  kit.output = std::move(start->output);
  return start->started;
}

}  // namespace AudioDetail
