#pragma once
// Programs started by the tests (the demo, xdotool, import, Xvfb, weston).
//
// They are started with posix_spawn rather than fork(): the child runs none of
// the test's own code before it executes the program, so a multi-threaded
// test process stays as ThreadSanitizer knows it (after a fork() it loses
// track of the parent's mutexes and reports races that are not there).
// The child's standard output, and its standard error unless kept apart, go
// to a file of its own, read back with Output(); nothing can block on a full
// pipe. The test's thread owns the object; it is not shared between threads.
#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

struct SpawnOptions {
  std::vector<std::string> unsetEnv;  // names removed from the test's environment
  std::vector<std::string> setEnv;    // "NAME=value", added or replacing
  bool mergeStderr = true;            // false: standard error goes to /dev/null
};

class SpawnedProcess {
 public:
  SpawnedProcess() = default;
  // Kills the program if it still runs, reaps it and removes its output file.
  ~SpawnedProcess();
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  // Starts `program` (looked up in PATH when it has no slash) with `args`.
  // False, with the reason in Error(), when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options = {});
  // True once the program has ended (waits up to `ms` milliseconds for it).
  bool WaitForFinished(int ms);
  bool Running();
  // Sends `signal` (default SIGKILL); with SIGKILL also waits for the end.
  void Kill(int signal = 9);

  pid_t Pid() const { return pid_; }
  bool Exited() const { return ended_ && exited_; }        // ended by exit(), not a signal
  int ExitCode() const { return exitCode_; }                // valid when Exited()
  int TermSignal() const { return signal_; }                // valid when ended by a signal
  std::string Output() const;                               // what it wrote so far
  const std::string& Error() const { return error_; }

 private:
  bool Reap(bool block);

  int pid_ = -1;
  bool ended_ = false, exited_ = false;
  int exitCode_ = -1, signal_ = 0;
  std::string outputPath_;
  std::string error_;
};

struct RunResult {
  bool finished = false;  // false: killed after the time limit
  int exitCode = -1;
  std::string output;
};

// Runs a program to its end, at most `timeoutMs` milliseconds.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const SpawnOptions& options = {}, int timeoutMs = 20000);

// An Xvfb of the test's own: the server picks a free display number and
// reports it (-displayfd), so the test can end it without touching any other
// run's display.
class OwnXvfb {
 public:
  // Starts the server and waits until it accepts connections. False when it
  // could not be started (the reason in Error()).
  bool Start(const std::string& screen = "1280x1024x24");
  std::string Display() const { return display_; }  // ":N"
  SpawnedProcess& Process() { return server_; }
  const std::string& Error() const { return error_; }

 private:
  SpawnedProcess server_;
  std::string display_;
  std::string error_;
};

// A Wayland compositor of the test's own: weston with its headless backend
// and software rendering, on a runtime folder of its own (so its socket
// name is free), as tools/with_weston.sh starts it.
class OwnWeston {
 public:
  ~OwnWeston();  // ends the compositor if it still runs and removes its folder
  // Starts the compositor and waits until its socket is there. False when it
  // could not be started (the reason in Error()).
  bool Start();
  // What a client needs to use it: XDG_RUNTIME_DIR, WAYLAND_DISPLAY and
  // QT_QPA_PLATFORM=wayland, as "NAME=value".
  std::vector<std::string> ClientEnvironment() const;
  SpawnedProcess& Process() { return server_; }
  const std::string& Error() const { return error_; }

 private:
  SpawnedProcess server_;
  std::string runtimeDir_;
  std::string error_;
};

}  // namespace test_support
