#pragma once
// System services: millisecond counter, delay, the platform's integer generator, the console,
// local date and time. The counter, delay, generator and console are seams that tests replace.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <array>
#include <csignal>
#endif

// The platform's 32-bit signed millisecond counter; it wraps around after about 49.7 days.
int32_t MilliSecs();
void Delay(int32_t milliseconds);

// Replace the counter or the delay (an empty function restores the real one).
void SetMilliSecsSource(std::function<int32_t()> source);
void SetDelayHandler(std::function<void(int32_t)> handler);
// Whether a handler replaces the delay: waits that would sleep otherwise call it instead.
bool DelayReplaced();

// The platform's integer generator: uniform in [min, max], both included (bounds swapped when
// min > max). It is never seeded, so every run repeats the same sequence.
int32_t Rand(int32_t min, int32_t max);
// Back to the start of the sequence, as in a fresh process (for tests).
void ResetRand();

// The Windows program has no console of its own (no console window opens beside the game when
// it is started from Explorer). Started from a console, it attaches to that console: its output
// goes there unless it was redirected (a file, a pipe), which it keeps, and Ctrl-C there reaches
// it. main() calls it first; elsewhere it does nothing.
void AttachParentConsole();

// Makes the process's surroundings harmless; main() calls it before anything opens a file or a
// connection. Standard input, output and error that the starter left closed are opened on the
// null device: otherwise the first file or display connection opened takes their numbers, and
// console lines would be written into it. A write to a pipe whose reader is gone (`| head`) or
// past the file size limit (`ulimit -f`) then fails as that write, with its error, instead of
// ending the program by a signal. Standard output and error, when pipes or terminals, are made not
// to wait for a reader that stops reading: a line that cannot be written at once is lost. A
// standard output that cannot be made so (a socket, another user's pipe) gets its lines through a
// thread of their own (see Print). Does nothing on Windows, which has none of this.
void PrepareProcess();

// Makes as many threads at once as the graphics driver and the sound output will (one a core, and
// two), and throws std::runtime_error with a line for the player when the system refuses one (a
// limit of processes, `ulimit -u`, or a container's): a driver that cannot make its threads
// would wait for them for ever. main() calls it before anything starts.
void RequireThreads();

// A request to end from outside (SIGTERM, SIGINT or SIGHUP; PrepareProcess sets them up; nothing
// on Windows, where Ctrl-C comes as the close request). EndRequested says whether one came: the
// loop and a long task ask between their steps, and each such question answers the request. The
// end that follows says that it goes on with EndProceeds between its steps. Once a request came, a
// program that answers neither way for about three seconds (a driver or a device that stalls at
// the start, a display that does not respond in a frame or at the end) ends at once with status 1
// and a line on standard error, until DisarmEndBackstop.
[[nodiscard]] bool EndRequested();
#ifndef _WIN32
// The signals that are a request to end: a session's or a service's end, Ctrl-C, the terminal
// closed.
inline constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};
// The signals the end relies on: the requests to end (kEndSignals) and the backstop's tick
// (SIGALRM). PrepareProcess unblocks them, as a starter may hand them on blocked; a process that
// the program starts, which must not run the program's handlers, drops its handlers of these.
sigset_t EndSignalsAndTick();
#endif
void EndProceeds();
// The end has passed everything that can wait on the display or a device.
void DisarmEndBackstop();
// The backstop's tick, a second (tests shorten it; 0 restores it). Three silent ticks end the
// program.
void SetEndBackstopTick(int32_t milliseconds);
// One tick of the backstop, as the timer gives it (tests give them by hand, with a tick too long
// to come by itself).
void TickEndBackstopForTests();
// Thrown by a long task that stops for a request to end; the program then takes its normal end.
struct TEndRequest {};
// The last line of a program that ends at once, to standard error, from a signal handler too: a
// standard error that would wait (a socket whose reader stopped reading, another user's pipe)
// loses the line instead of holding the end. POSIX only.
void WriteLastLine(const char* text, size_t size);

// A seam for the end-to-end tests: when the environment's VORNIX_TEST_STOP_AT names `point`, the
// process stops itself there (SIGSTOP) until it is continued, so that a test acts at that point
// of a long task (sends a request to end during the load) on a fast machine as on a slow one.
// Nothing on Windows.
void StopHereForTest(std::string_view point);

// One line to standard output (a line break is added); false when it is lost: it could not be
// written now (a closed or full pipe, a full disk), or the output can wait (a socket, another
// user's pipe: one thread writes those) and its reader is gone or its queue is full. The console
// is never waited for. Lines lost from a full queue are counted, and the console reads how many
// before the next line.
bool Print(std::string_view line);
// Gives the console's thread up to a second to write what is queued (the program's end).
void FlushConsole();
// Send console lines somewhere else (an empty function restores standard output).
void SetConsoleSink(std::function<void(const std::string&)> sink);

// Local date and time through strftime; results are cut to 255 characters.
std::string CurrentDateTime(const char* format);

// The program's command line, first element (the program) included; main() stores it once.
void SetAppArgs(int argc, const char* const* argv);
void SetAppArgs(std::vector<std::string> args);
const std::vector<std::string>& AppArgs();
