#pragma once

// The loopback HTTP server of tests/support/servidor_http.py, run with /usr/bin/python3 for the life
// of the object. It is started with posix_spawn, never a fork, since test processes run threads.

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

class ServidorHttp {
 public:
  struct Opciones {
    std::string bind = "127.0.0.1";
    std::string carpeta = ".";
    std::string cert;
    std::string key;
  };

  // `log` receives every request line and header the server gets.
  ServidorHttp(std::string log, Opciones const& o) : log_(std::move(log)) {
    int tubo[2];
    if (pipe(tubo) != 0) return;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    // A client that hangs up early makes the server print its broken pipe; nothing a test reads.
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    std::string const guion = std::string(QUORV_SOURCE_DIR) + "/tests/support/servidor_http.py";
    std::vector<std::string> args = {"/usr/bin/python3", guion, "--bind", o.bind, "--dir", o.carpeta, "--log", log_};
    if (!o.cert.empty()) args.insert(args.end(), {"--cert", o.cert, "--key", o.key});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    std::string linea;
    pollfd p{tubo[0], POLLIN, 0};
    // Python starts in well under a second; ten is for a loaded machine.
    while (pid_ > 0 && linea.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
      char c[64];
      ssize_t n = read(tubo[0], c, sizeof c);
      if (n <= 0) break;
      linea.append(c, static_cast<size_t>(n));
    }
    close(tubo[0]);
    if (linea.compare(0, 5, "PORT ") == 0) puerto_ = std::atoi(linea.c_str() + 5);
  }
  ~ServidorHttp() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServidorHttp(ServidorHttp const&) = delete;
  ServidorHttp& operator=(ServidorHttp const&) = delete;

  // 0 when the server did not start.
  int Puerto() const { return puerto_; }
  std::string Url(std::string const& ruta, std::string const& esquema = "http",
                  std::string const& host = "127.0.0.1") const {
    return esquema + "://" + host + ":" + std::to_string(puerto_) + ruta;
  }
  // Every request line and header the server got so far.
  std::string Log() const {
    std::ifstream f(log_, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
  int puerto_ = 0;
};

}  // namespace quorv_test
