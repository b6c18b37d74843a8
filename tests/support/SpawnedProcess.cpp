/*
 * Runs child programs through posix_spawnp with standard input from /dev/null and standard output
 * in a temporary file, and tracks their end with waitpid. Reap is the one place that collects the
 * exit status; WaitForFinished, Running and Kill all go through it, and once it succeeds the
 * status fields stay fixed. RunProgram chains start, timed wait and kill, and the server classes
 * start Xvfb or weston and poll until each is ready.
 */
#include "tests/support/SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Copies the test's environment, leaving out any name in unsetEnv or set by setEnv, then appends
// setEnv; with PATH=/bin inherited and PATH=/x in setEnv, the child sees only PATH=/x, at the end.
std::vector<std::string> ChildEnvironment(const SpawnOptions& options) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = nameOf(entry);
    bool drop = false;
    for (const auto& u : options.unsetEnv) drop = drop || u == name;
    for (const auto& s : options.setEnv) drop = drop || nameOf(s) == name;
    if (!drop) env.push_back(entry);
  }
  for (const auto& s : options.setEnv) env.push_back(s);
  return env;
}

// The pointers point into the strings themselves, so they stay valid only while that vector lives
// unchanged; the trailing null ends the list as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

SpawnedProcess::~SpawnedProcess() {
  if (pid_ > 0 && !ended_) Kill(SIGKILL);
  if (!outputPath_.empty()) ::unlink(outputPath_.c_str());
}

bool SpawnedProcess::Start(const std::string& program, const std::vector<std::string>& args,
                           const SpawnOptions& options) {
  // mkstemp fills in the X's and creates the file; it is closed here and the child reopens it by
  // path.
  char path[] = "/tmp/quarlen-spawn-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) {
    error_ = std::string("no output file: ") + std::strerror(errno);
    return false;
  }
  ::close(fd);
  outputPath_ = path;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, path, O_WRONLY | O_TRUNC, 0600);
  // File actions run in order, so the dup2 copies the already redirected standard output onto
  // standard error.
  if (options.mergeStderr)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(argStrings), envp = Pointers(envStrings);

  pid_t pid = -1;
  // posix_spawnp reports failure through its return value, not errno, hence strerror(rc).
  const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error_ = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  ended_ = false;
  return true;
}

// True when there is nothing to wait for or the child has been reaped; without block, waitpid
// returns 0 for a running child, which gives false. A wait interrupted by a signal is retried.
bool SpawnedProcess::Reap(bool block) {
  if (pid_ <= 0) return true;
  if (ended_) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  ended_ = true;
  exited_ = WIFEXITED(status);
  exitCode_ = exited_ ? WEXITSTATUS(status) : -1;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

// Polls every 20 ms; with ms at zero or below it checks once.
bool SpawnedProcess::WaitForFinished(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (Reap(false)) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool SpawnedProcess::Running() { return pid_ > 0 && !Reap(false); }

// Sends nothing to a process already reaped; after SIGKILL it blocks until the child is collected,
// while other signals return at once.
void SpawnedProcess::Kill(int signal) {
  if (pid_ <= 0 || Reap(false)) return;
  ::kill(pid_, signal);
  if (signal == SIGKILL) Reap(true);
}

std::string SpawnedProcess::Output() const {
  std::ifstream in(outputPath_, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// When the start fails, output carries the reason and exitCode stays -1; a run killed at the limit
// also gives -1, since it ended by a signal.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options,
                     int timeoutMs) {
  RunResult result;
  SpawnedProcess p;
  if (!p.Start(program, args, options)) {
    result.output = p.Error();
    return result;
  }
  result.finished = p.WaitForFinished(timeoutMs);
  if (!result.finished) p.Kill();
  result.exitCode = p.Exited() ? p.ExitCode() : -1;
  result.output = p.Output();
  return result;
}

bool OwnXvfb::Start(const std::string& screen) {
  SpawnOptions options;
  options.mergeStderr = false;
  // The display number comes on standard output once the server is ready.
  if (!server_.Start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, options)) {
    error_ = server_.Error();
    return false;
  }
  // Standard error goes to /dev/null, so the output file holds only the display number; a reply of
  // "99\n" becomes ":99". 300 polls of 100 ms make the 30 s limit.
  for (int i = 0; i < 300; ++i) {
    const std::string out = server_.Output();
    if (!out.empty() && out.back() == '\n') {
      display_ = ":" + out.substr(0, out.size() - 1);
      return true;
    }
    if (!server_.Running()) {
      error_ = "Xvfb ended before it was ready";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  error_ = "Xvfb reported no display within 30 s";
  return false;
}

namespace {
const char kWestonSocket[] = "wayland-quarlen-test";
}

// Kill waits after SIGKILL, so the compositor has ended before its folder is removed; removal
// errors are ignored rather than thrown.
OwnWeston::~OwnWeston() {
  server_.Kill();
  std::error_code ignored;
  if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, ignored);
}

bool OwnWeston::Start() {
  std::string dir = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                    "/quarlen-weston-test.XXXXXX";
  // mkdtemp replaces the X's inside dir's own buffer, so dir then names the folder it created.
  if (!::mkdtemp(dir.data())) {
    error_ = std::string("no runtime folder: ") + std::strerror(errno);
    return false;
  }
  runtimeDir_ = dir;
  SpawnOptions options;
  options.mergeStderr = false;
  options.unsetEnv = {"LD_PRELOAD"};  // not the program under test
  options.setEnv = {"XDG_RUNTIME_DIR=" + runtimeDir_};
  // --debug: weston-debug can read its scene graph.
  if (!server_.Start("weston", {"--backend=headless-backend.so", "--use-pixman", "--no-config", "--idle-time=0", "--debug",
                                std::string("--socket=") + kWestonSocket, "--width=1280", "--height=1024"},
                     options)) {
    error_ = server_.Error();
    return false;
  }
  // Readiness is the socket file appearing in the runtime folder.
  const std::string socket = runtimeDir_ + "/" + kWestonSocket;
  for (int i = 0; i < 300; ++i) {
    if (::access(socket.c_str(), F_OK) == 0) return true;
    if (!server_.Running()) {
      error_ = "weston ended before it was ready";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  error_ = "weston made no socket within 30 s";
  return false;
}

std::vector<std::string> OwnWeston::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + runtimeDir_, std::string("WAYLAND_DISPLAY=") + kWestonSocket,
          "QT_QPA_PLATFORM=wayland"};
}

}  // namespace test_support
