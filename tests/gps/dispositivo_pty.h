#pragma once

// A fake serial device on a pseudo-terminal made with openpty, linked as "COM<n>" into the test's
// port folder. It tells the port's sessions apart: while nobody holds the port open the master side
// sees a hang-up, so every open (and every Change_Baud_Rate, which reopens) begins a new session. It
// sends given bytes, again and again, in one given session only.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/gps/par_socat.h"

namespace quorv_test {

class DispositivoPty {
 public:
  // `session` 0 sends in none.
  DispositivoPty(int com, std::string bytes = "", int session = 0)
      : com_(com), bytes_(std::move(bytes)), session_envio_(session) {}
  ~DispositivoPty() { Stop(); }
  DispositivoPty(DispositivoPty const&) = delete;
  DispositivoPty& operator=(DispositivoPty const&) = delete;

  bool Start() {
    int esclavo = -1;
    char nombre[256];
    if (::openpty(&master_, &esclavo, nombre, nullptr, nullptr) != 0) return false;
    termios t;
    if (::tcgetattr(esclavo, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(esclavo, TCSANOW, &t);
    }
    ::close(esclavo);
    std::string enlace = Carpeta_Puertos() + "/COM" + std::to_string(com_);
    std::filesystem::remove(enlace);
    std::filesystem::create_symlink(nombre, enlace);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    hilo_ = std::thread([this] { Bucle(); });
    return true;
  }

  void Stop() {
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Sessions begun so far, and whether one is open now.
  int Sessions() const { return sesiones_.load(); }
  bool Open_Now() const { return abierta_.load(); }

 private:
  // The line speed the port set, read through the master (the pair shares one termios).
  speed_t Velocidad() {
    termios t;
    return ::tcgetattr(master_, &t) == 0 ? ::cfgetospeed(&t) : 0;
  }

  void Bucle() {
    using Reloj = std::chrono::steady_clock;
    auto ultimo_envio = Reloj::now() - std::chrono::seconds(1);
    auto inicio = Reloj::now();
    speed_t velocidad = 0;
    while (!fin_) {
      pollfd p = {master_, POLLIN | POLLOUT, 0};
      ::poll(&p, 1, 2);
      bool colgado = (p.revents & POLLHUP) != 0;
      auto ahora = Reloj::now();
      if (!colgado) {
        speed_t v = Velocidad();
        if (!abierta_) {
          abierta_ = true;
          ++sesiones_;
          inicio = ahora;
        } else if (v != velocidad && ahora - inicio > std::chrono::milliseconds(50)) {
          // A close and reopen at another speed too quick for the hang-up to be seen.
          ++sesiones_;
          inicio = ahora;
        }
        velocidad = v;
      } else if (abierta_) {
        abierta_ = false;
      }
      if (p.revents & POLLIN) {
        char b[256];
        while (::read(master_, b, sizeof b) > 0) {
        }
      }
      if (abierta_ && !bytes_.empty() && sesiones_ == session_envio_ &&
          ahora - ultimo_envio > std::chrono::milliseconds(100)) {
        ssize_t k = ::write(master_, bytes_.data(), bytes_.size());
        (void)k;
        ultimo_envio = ahora;
      }
      if (colgado) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int com_;
  std::string bytes_;
  int session_envio_;
  int master_ = -1;
  std::thread hilo_;
  std::atomic<bool> fin_{false};
  std::atomic<bool> abierta_{false};
  std::atomic<int> sesiones_{0};
};

// Every COM name of the search (COM0 to COM10) a dangling link, except those the test makes, so that
// no device of the machine is opened.
inline void Bloquea_Puertos_Salvo(std::initializer_list<int> libres) {
  std::string carpeta = Carpeta_Puertos();
  for (int n = 0; n <= 10; ++n) {
    bool libre = false;
    for (int l : libres) libre = libre || l == n;
    if (libre) continue;
    std::string enlace = carpeta + "/COM" + std::to_string(n);
    std::filesystem::remove(enlace);
    std::filesystem::create_symlink(carpeta + "/missing" + std::to_string(n), enlace);
  }
}

}  // namespace quorv_test
