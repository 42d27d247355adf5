// One running instance per user, with real processes of the program on one X server (Xvfb) and one
// runtime folder: a second start hands its command line to the running one and ends, two starts at the
// same moment give one window, and a first instance killed outright does not stop the next start.
//
// The instances that must record what reached their main page are this test program started again in
// the role of TarvikChild.DISABLED_Runs, which runs the program's entry with the recording application
// object; the second starts are the program itself.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/program_entry.h"
#include "app/shell/tarvik_app.h"
#include "engine/facade/config.h"
#include "platform/command_line.h"
#include "platform/window_class.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/test_env.h"
#include "tests/uiengine/pantalla_x.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The child's role: runs the entry with the recording application object and writes what happened,
// one event a line and the exit status last, to the file QUORV_TARVIK_OUT names.
TEST(TarvikChild, DISABLED_Runs) {
  char const* out = std::getenv("QUORV_TARVIK_OUT");
  ASSERT_NE(out, nullptr);
  std::string const mode = std::getenv("QUORV_TARVIK_MODE") != nullptr ? std::getenv("QUORV_TARVIK_MODE") : "";
  std::string const bytes = std::getenv("QUORV_TARVIK_LINE") != nullptr ? std::getenv("QUORV_TARVIK_LINE") : "";
  std::u16string const line = plat::Utf16FromUtf8(bytes.data(), bytes.size());
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  quorv_test::Lay_Program_Folder();
  TConfig& c = TConfig::Global();
  c.WindowsMaximizeMode = 2;
  c.WindowsForcedWidth = 320;
  c.WindowsForcedHeight = 240;
  c.WindowsForcedPosX = -1;
  c.WindowsForcedPosY = -1;
  quorv_test::TarvikLife life;
  quorv_test::TestTarvikFactory::life = &life;
  std::string const ready = std::string(out) + ".ready";
  quorv_test::TestTarvikFactory::configure = [mode, ready](quorv_test::TestTarvikApp& a) {
    a.quitOnMainLoad = mode == "quit-on-load";
    a.quitOnCommand = mode == "quit-on-command";
    a.onMainLoad = [ready] { quorv_test::WriteFileBytes(ready, "main"); };
  };
  int const status = Tarvik_Program_Entry(nullptr, line.c_str(), &quorv_test::TestTarvikFactory::Make);
  std::ofstream f(std::string(out) + ".part");
  for (std::string const& e : life.events) f << e << "\n";
  f << "status " << status << "\n";
  f.close();
  fs::rename(std::string(out) + ".part", out);
}

struct Child {
  pid_t pid = -1;
  std::string out;
};

class TarvikInstance : public quorv_test::PantallaX {
 protected:
  TarvikInstance() { herramientas_ = {"Xvfb", "xdotool"}; }
  void SetUp() override {
    PantallaX::SetUp();
    runtime_ = quorv_test::NewTempSubdir("instance_runtime");
    fs::permissions(runtime_, fs::perms::owner_all);
    char const* antes = std::getenv("XDG_RUNTIME_DIR");
    if (antes != nullptr) xdg_antes_ = antes;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    for (Child& c : children_) {
      if (c.pid > 0) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
      }
    }
    if (xdg_antes_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", xdg_antes_.c_str(), 1);
    }
    PantallaX::TearDown();
  }

  // This test program again in the child's role.
  Child& StartChild(std::string const& mode, std::string const& line) {
    Child c;
    c.out = quorv_test::TempDir() + "/child" + std::to_string(children_.size()) + ".txt";
    fs::remove(c.out);
    fs::remove(c.out + ".ready");
    c.pid = fork();
    if (c.pid == 0) {
      setenv("QUORV_TARVIK_OUT", c.out.c_str(), 1);
      setenv("QUORV_TARVIK_MODE", mode.c_str(), 1);
      setenv("QUORV_TARVIK_LINE", line.c_str(), 1);
      execl("/proc/self/exe", "test_shell", "--gtest_filter=TarvikChild.DISABLED_Runs",
            "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
      _exit(127);
    }
    children_.push_back(c);
    return children_.back();
  }

  // The program itself; its exit status.
  static int RunProgram(std::vector<std::string> const& args) {
    std::string const program = std::string(QUORV_BIN_DIR) + "/TarvikApp";
    pid_t const pid = fork();
    if (pid == 0) {
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>("TarvikApp"));
      for (std::string const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Waits for the child to end; its lines (empty when it wrote none).
  static std::vector<std::string> Finish(Child& c, Clock::duration limit = std::chrono::seconds(60)) {
    auto const end = Clock::now() + limit;
    int status = 0;
    while (waitpid(c.pid, &status, WNOHANG) == 0) {
      if (Clock::now() > end) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    c.pid = -1;
    std::vector<std::string> lines;
    std::istringstream in(quorv_test::ReadFileBytes(c.out));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  static bool Has(std::vector<std::string> const& lines, std::string const& text) {
    for (std::string const& l : lines) {
      if (l == text) return true;
    }
    return false;
  }

  // Until the child shows its main page (a start under the sanitizers is slow) and its window is
  // published.
  static bool WaitForMainPage(Child const& c) {
    auto const end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      if (fs::exists(c.out + ".ready") && plat::FindWindowClass(TTarvikApp::kWindowClass)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  int WindowsTitledTarvik() const {
    std::string const out = quorv_test::TempDir() + "/windows.txt";
    quorv_test::RunCommand(Tool("xdotool search --name '^Tarvik$' > " + out + " 2>/dev/null"));
    std::istringstream in(quorv_test::ReadFileBytes(out));
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  }

  std::string runtime_;
  std::string xdg_antes_;
  std::deque<Child> children_;
};

// A second start while the first runs creates no window and ends with 0 within 2 s; the first receives
// its "/reloadmenu" as the main page's command.
TEST_F(TarvikInstance, ASecondStartHandsItsCommandLineOverAndEnds) {
  Child& first = StartChild("quit-on-command", "");
  ASSERT_TRUE(WaitForMainPage(first));
  EXPECT_EQ(WindowsTitledTarvik(), 1);
  auto const start = Clock::now();
  EXPECT_EQ(RunProgram({"/reloadmenu"}), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  std::vector<std::string> const lines = Finish(first);
  EXPECT_TRUE(Has(lines, "main load"));
  EXPECT_TRUE(Has(lines, "main command WM_ZKV_RELOADMENU"));
  EXPECT_TRUE(Has(lines, "status 0"));
}

// Two starts at the same moment: one runs, the other waits for its window, hands over and ends.
TEST_F(TarvikInstance, TwoStartsAtTheSameMomentGiveOneInstance) {
  Child& a = StartChild("quit-on-command", "/reloadmenu");
  Child& b = StartChild("quit-on-command", "/reloadmenu");
  std::vector<std::string> const la = Finish(a);
  std::vector<std::string> const lb = Finish(b);
  EXPECT_TRUE(Has(la, "status 0"));
  EXPECT_TRUE(Has(lb, "status 0"));
  // The hand-over may reach the winner while its splash page still runs; it reaches its main page all
  // the same, which quits.
  std::string const made = "toolkit deleted closed engine";
  EXPECT_EQ((Has(la, made) ? 1 : 0) + (Has(lb, made) ? 1 : 0), 1);
  std::vector<std::string> const& winner = Has(la, made) ? la : lb;
  std::vector<std::string> const& other = Has(la, made) ? lb : la;
  EXPECT_TRUE(Has(winner, "main command WM_ZKV_RELOADMENU"));
  std::vector<std::string> const nothing = {"status 0"};
  EXPECT_EQ(other, nothing) << "the other start made nothing";
}

// A first instance killed with SIGKILL leaves neither its claim nor its published window in the way.
TEST_F(TarvikInstance, AKilledInstanceDoesNotStopTheNextStart) {
  Child& first = StartChild("stay", "");
  ASSERT_TRUE(WaitForMainPage(first));
  kill(first.pid, SIGKILL);
  waitpid(first.pid, nullptr, 0);
  first.pid = -1;
  Child& next = StartChild("quit-on-load", "/reloadmenu");
  std::vector<std::string> const lines = Finish(next);
  EXPECT_TRUE(Has(lines, "main load"));
  EXPECT_TRUE(Has(lines, "status 0"));
}

// The program as `make run` starts it, from the build's program folder: its window shows the default
// skin's splash page, then its main page; a request to end (SIGTERM, as the desktop's close) shuts it
// down in order with status 0.
TEST_F(TarvikInstance, TheProgramStartsOnItsFolderAndShowsTheMainPage) {
  herramientas_ = {"import", "convert", "xdotool"};
  for (char const* tool : herramientas_) ASSERT_TRUE(quorv_test::HavePeer(tool));
  std::string const bin = QUORV_BIN_DIR;
  // Settings of its own: none the other tests stored.
  std::string const config = quorv_test::NewTempSubdir("program_config");
  pid_t const pid = fork();
  if (pid == 0) {
    unsetenv("QUORV_PROGRAM_DIR");
    setenv("QUORV_CONFIG_DIR", config.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    if (chdir(bin.c_str()) != 0) _exit(126);
    execl("./TarvikApp", "TarvikApp", static_cast<char*>(nullptr));
    _exit(127);
  }
  children_.push_back({pid, ""});
  // The splash page's own background, and the map's ground that the main page's map gadget paints
  // over the page's background, as the 16-bit drawing gives them back.
  std::string const splash = "srgb(32,36,41)";
  std::string const main = "srgb(205,206,156)";
  std::string const shot = quorv_test::TempDir() + "/screen.png";
  std::string const pixel = quorv_test::TempDir() + "/pixel.txt";
  std::vector<std::string> seen;
  auto const end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end && (seen.empty() || seen.back() != main)) {
    quorv_test::RunCommand(Tool("import -window root " + shot + " 2>/dev/null"));
    quorv_test::RunCommand("convert " + shot + " -format '%[pixel:p{10,10}]' info: > " + pixel + " 2>/dev/null");
    std::string const p = quorv_test::ReadFileBytes(pixel);
    if (seen.empty() || seen.back() != p) seen.push_back(p);
    // A fresh start asks about its missing data folders in a box over the darkened splash page; the
    // user declines (Escape), and then dismisses the notice that follows the same way.
    if (!p.empty() && p != splash && p != main) {
      quorv_test::RunCommand(Tool("xdotool search --name '^Tarvik$' key Escape > /dev/null 2>&1"));
    }
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), main);
  // The splash lasts about a tenth of a second; a screenshot catches it when the machine is not slower.
  RecordProperty("splash_seen", std::find(seen.begin(), seen.end(), splash) != seen.end() ? "yes" : "no");
  EXPECT_EQ(WindowsTitledTarvik(), 1);
  kill(pid, SIGTERM);
  int status = -1;
  waitpid(pid, &status, 0);
  children_.back().pid = -1;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
