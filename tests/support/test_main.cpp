#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv_test {

namespace {
std::string g_temp_dir;
}

const std::string& TempDir() { return g_temp_dir; }

std::string NewTempSubdir(const std::string& name) {
  std::string path = g_temp_dir + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int RunCommand(const std::string& command_line) {
  int rc = std::system(command_line.c_str());
  if (rc == -1) return -1;
  return WEXITSTATUS(rc);
}

bool HaveProgram(const char* name) {
  return RunCommand(std::string("command -v '") + name + "' >/dev/null 2>&1") == 0;
}

bool HavePeer(const char* name) {
  if (HaveProgram(name)) return true;
  ADD_FAILURE() << "the peer program " << name << " is missing; scripts/install-deps installs it";
  return false;
}

}  // namespace quorv_test

// The leak check at exit must not trust the sanitizer runtime's guess at the bounds of a dynamic TLS
// block. GCC 12's and clang 14's runtimes take a block that starts 16 bytes into a page for one carrying
// a glibc 2.19 header and read the two words before it as its start and size; since glibc 2.25 the loader
// mallocs these blocks, so those words are the allocator's own header of the block, and the leak check
// then scans a made-up range and dies. Whether a block lands there is chance (one small slot in 128):
// libjpeg's 8-byte block, allocated when the JPEG plug-in first decodes, drew it in one test run alone.
// Nothing is lost by not tracking the blocks: they are heap blocks that the thread's DTV points to, so
// the leak check reaches what they hold all the same. LSAN_OPTIONS still overrides this. The runtime
// looks the function up in the program's dynamic symbols, hence the default visibility.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv) {
  // A death test's child must not be a fork of a process whose loader threads may hold locks at the
  // fork (the raster cache's global loader lives on between tests): the threadsafe style starts the
  // program again for the one test instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::InitGoogleTest(&argc, argv);
  char pattern[] = "/tmp/quorv-test-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) {
    perror("mkdtemp");
    return 2;
  }
  quorv_test::g_temp_dir = dir;
  setenv("QUORV_PROGRAM_DIR", dir, 1);
  setenv("QUORV_CONFIG_DIR", dir, 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  // The passwords of the system under test never reach the developer's own keyring: without a session
  // bus they go to the credential file in the test folder. The credential store's peer test starts a
  // session bus of its own for a child program.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Every engine started by a test listens on the program interface's socket in the runtime folder:
  // each test process gets a folder of its own, so that parallel runs and the developer's own session
  // never meet there. A child started by a test keeps the folder its parent gave it.
  std::string runtime;
  if (std::getenv("QUORV_TEST_RUNTIME_DIR") == nullptr) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    std::string base = xdg != nullptr && xdg[0] != 0 && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) &&
                               access(xdg, W_OK | X_OK) == 0
                           ? xdg
                           : "/tmp";
    std::string plantilla = base + "/quorv-run-XXXXXX";
    if (mkdtemp(plantilla.data()) == nullptr || chmod(plantilla.c_str(), 0700) != 0) {
      perror("mkdtemp runtime folder");
      return 2;
    }
    runtime = plantilla;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("QUORV_TEST_RUNTIME_DIR", runtime.c_str(), 1);
  }
  if (chdir(dir) != 0) {
    perror("chdir");
    return 2;
  }
  int rc = RUN_ALL_TESTS();
  if (std::getenv("QUORV_KEEP_TEST_DIR") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(quorv_test::g_temp_dir, ec);
  }
  if (!runtime.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
  }
  return rc;
}
