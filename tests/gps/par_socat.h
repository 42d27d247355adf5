#pragma once

// A pseudo-terminal pair made by socat, standing for a receiver's serial line: one end linked as
// "COM<n>" into the folder "ports" of the test's configuration folder (what the engine opens), the
// other linked beside it as the peer that the test reads and writes. socat removes both links when it
// ends.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

extern char** environ;

namespace quorv_test {

inline std::string Carpeta_Puertos() {
  std::string carpeta = TempDir() + "/ports";
  std::filesystem::create_directories(carpeta);
  return carpeta;
}

class ParSocat {
 public:
  // `inactividad_s` > 0: socat ends by itself after that many seconds without traffic (the peer that
  // goes away).
  explicit ParSocat(int com, int inactividad_s = 0) : com_(com), inactividad_(inactividad_s) {}
  ~ParSocat() { Stop(); }
  ParSocat(ParSocat const&) = delete;
  ParSocat& operator=(ParSocat const&) = delete;

  std::string Enlace_Com() const { return Carpeta_Puertos() + "/COM" + std::to_string(com_); }
  std::string Enlace_Par() const { return TempDir() + "/peer" + std::to_string(com_); }

  // Starts socat and waits (up to 5 s) for both links; false when socat is missing or did not make them.
  bool Start() {
    if (!HavePeer("socat")) return false;
    std::string a = "pty,rawer,link=" + Enlace_Com();
    std::string b = "pty,rawer,link=" + Enlace_Par();
    std::vector<std::string> args = {"socat"};
    if (inactividad_ > 0) {
      args.push_back("-T");
      args.push_back(std::to_string(inactividad_));
    }
    args.push_back(a);
    args.push_back(b);
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "socat", nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
      return false;
    }
    for (int i = 0; i < 500; ++i) {
      struct stat st;
      if (::stat(Enlace_Com().c_str(), &st) == 0 && ::stat(Enlace_Par().c_str(), &st) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Ends socat (by its id) and waits for it.
  void Stop() {
    Cierra_Par();
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int estado;
    ::waitpid(pid_, &estado, 0);
    pid_ = -1;
  }

  // Waits for socat to end by itself; false when it still runs after `ms`.
  bool Espera_Fin(int ms) {
    for (int t = 0; t < ms; t += 10) {
      int estado;
      if (pid_ > 0 && ::waitpid(pid_, &estado, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The peer end, raw; -1 on failure.
  int Par() {
    if (par_ >= 0) return par_;
    par_ = ::open(Enlace_Par().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (par_ < 0) return -1;
    termios t;
    if (::tcgetattr(par_, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(par_, TCSANOW, &t);
    }
    return par_;
  }

  void Cierra_Par() {
    if (par_ >= 0) ::close(par_);
    par_ = -1;
  }

  bool Escribe_Par(std::string const& bytes) {
    int fd = Par();
    std::size_t hecho = 0;
    while (fd >= 0 && hecho < bytes.size()) {
      ssize_t k = ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
      if (k > 0) {
        hecho += static_cast<std::size_t>(k);
      } else {
        pollfd p = {fd, POLLOUT, 0};
        if (::poll(&p, 1, 2000) <= 0) return false;
      }
    }
    return fd >= 0;
  }

  // Reads until n bytes came or the line stayed silent for `ms`.
  std::string Lee_Par(std::size_t n, int ms) {
    std::string r;
    int fd = Par();
    while (fd >= 0 && r.size() < n) {
      pollfd p = {fd, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) break;
      char b[4096];
      ssize_t k = ::read(fd, b, sizeof(b) < n - r.size() ? sizeof(b) : n - r.size());
      if (k <= 0) break;
      r.append(b, static_cast<std::size_t>(k));
    }
    return r;
  }

 private:
  int com_;
  int inactividad_;
  pid_t pid_ = -1;
  int par_ = -1;
};

}  // namespace quorv_test
