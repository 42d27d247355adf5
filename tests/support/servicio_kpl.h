#pragma once

// The fake live-tracking service of tests/support/servicio_kpl.py, run with /usr/bin/python3 for the
// life of the object (posix_spawn, never a fork: test processes run threads). The test writes its
// script of answers with Script, at any time, and reads what the service got with Log.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace quorv_test {

class ServicioKpl {
 public:
  // `dir` holds the script and the log.
  explicit ServicioKpl(std::string const& dir) : script_(dir + "/kpl_script.json"), log_(dir + "/kpl_log.txt") {
    Script("{}");
    std::ofstream(log_, std::ios::binary | std::ios::trunc);
    int tubo[2];
    if (pipe(tubo) != 0) return;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    std::string const guion = std::string(QUORV_SOURCE_DIR) + "/tests/support/servicio_kpl.py";
    std::vector<std::string> args = {"/usr/bin/python3", guion, "--script", script_, "--log", log_};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    std::string linea;
    pollfd p{tubo[0], POLLIN, 0};
    while (pid_ > 0 && linea.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
      char c[64];
      ssize_t n = read(tubo[0], c, sizeof c);
      if (n <= 0) break;
      linea.append(c, static_cast<size_t>(n));
    }
    close(tubo[0]);
    if (linea.compare(0, 6, "PORTS ") == 0) {
      std::istringstream s(linea.substr(6));
      s >> http_ >> tcp_;
    }
  }
  ~ServicioKpl() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServicioKpl(ServicioKpl const&) = delete;
  ServicioKpl& operator=(ServicioKpl const&) = delete;

  bool Ok() const { return http_ > 0 && tcp_ > 0; }
  // "127.0.0.1:<port>" of each listener.
  std::string Http_Host() const { return "127.0.0.1:" + std::to_string(http_); }
  std::string Tcp_Host() const { return "127.0.0.1:" + std::to_string(tcp_); }
  int Tcp_Port() const { return tcp_; }

  // The whole script (JSON), replaced at once.
  void Script(std::string const& json) {
    std::string const temporal = script_ + ".new";
    {
      std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
      f << json;
    }
    std::rename(temporal.c_str(), script_.c_str());
  }
  std::string Log() const {
    std::ifstream f(log_, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::vector<std::string> Lines(std::string const& prefix) const {
    std::vector<std::string> r;
    std::istringstream s(Log());
    std::string l;
    while (std::getline(s, l)) {
      if (l.compare(0, prefix.size(), prefix) == 0) r.push_back(l.substr(prefix.size()));
    }
    return r;
  }

 private:
  std::string script_;
  std::string log_;
  pid_t pid_ = -1;
  int http_ = 0;
  int tcp_ = 0;
};

}  // namespace quorv_test
