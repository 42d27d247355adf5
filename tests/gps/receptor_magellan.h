#pragma once

// A scripted Magellan receiver on a pseudo-terminal made with openpty, linked as "COM<n>" into the
// test's port folder. It acknowledges every sentence it receives with PMGNCSM (unless told not to),
// answers each PMGNCMD word with the lines the test gave for it, waits for the host's acknowledgement
// after the sentences a host acknowledges, and records every line it received.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/gps/par_socat.h"

namespace quorv_test {

// "$", the body, "*", the two-digit XOR and CR LF.
inline std::string Sentencia_Magellan(std::string const& body) {
  unsigned x = 0;
  for (unsigned char c : body) x ^= c;
  char cs[4];
  std::snprintf(cs, sizeof cs, "%02X", x & 0xFF);
  return "$" + body + "*" + cs + "\r\n";
}

// The two characters after "*", or "".
inline std::string Checksum_De(std::string const& linea) {
  std::size_t a = linea.rfind('*');
  return a == std::string::npos || a + 3 > linea.size() ? "" : linea.substr(a + 1, 2);
}

// The lines of a file made by gpsbabel, each with its CR LF.
inline std::vector<std::string> Lineas_Fichero(std::string const& fichero) {
  std::vector<std::string> r;
  std::ifstream f(fichero);
  std::string l;
  while (std::getline(f, l)) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    if (!l.empty()) r.push_back(l + "\r\n");
  }
  return r;
}

class ReceptorMagellan {
 public:
  explicit ReceptorMagellan(int com) : com_(com) {}
  ~ReceptorMagellan() { Stop(); }
  ReceptorMagellan(ReceptorMagellan const&) = delete;
  ReceptorMagellan& operator=(ReceptorMagellan const&) = delete;

  // The lines sent for a PMGNCMD word (its first field), each a whole sentence with CR LF.
  std::map<std::string, std::vector<std::string>> script;
  // Acknowledge every received sentence.
  std::atomic<bool> ack_all{true};
  // Milliseconds to wait for the host's acknowledgement of a data sentence; 0 waits for none.
  std::atomic<int> ack_wait_ms{1500};

  bool Start() {
    int esclavo = -1;
    char nombre[256];
    if (::openpty(&master_, &esclavo, nombre, nullptr, nullptr) != 0) return false;
    termios t;
    if (::tcgetattr(esclavo, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(esclavo, TCSANOW, &t);
    }
    // Kept open so that the master never sees a hang-up between the host's sessions.
    esclavo_ = esclavo;
    enlace_ = Carpeta_Puertos() + "/COM" + std::to_string(com_);
    std::filesystem::remove(enlace_);
    std::filesystem::create_symlink(nombre, enlace_);
    nombre_ = nombre;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    hilo_ = std::thread([this] { Bucle(); });
    return true;
  }

  void Stop() {
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (master_ >= 0) ::close(master_);
    if (esclavo_ >= 0) ::close(esclavo_);
    master_ = esclavo_ = -1;
  }

  std::string Device() const { return nombre_; }

  // Every line received, without its line end.
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> l(m_);
    return recibidas_;
  }
  // The checksums the host acknowledged.
  std::vector<std::string> Acks() {
    std::vector<std::string> r;
    for (std::string const& l : Received()) {
      if (l.rfind("$PMGNCSM,", 0) == 0) r.push_back(l.substr(9, 2));
    }
    return r;
  }
  // The received lines other than acknowledgements, with CR LF, as a file a reader can take.
  std::string Received_Data() {
    std::string r;
    for (std::string const& l : Received()) {
      if (l.rfind("$PMGNCSM,", 0) != 0 && l.rfind("$PMGNCMD,", 0) != 0) r += l + "\r\n";
    }
    return r;
  }
  void Clear() {
    std::lock_guard<std::mutex> l(m_);
    recibidas_.clear();
  }

 private:
  void Escribe(std::string const& s) {
    std::size_t hecho = 0;
    while (hecho < s.size() && !fin_) {
      ssize_t k = ::write(master_, s.data() + hecho, s.size() - hecho);
      if (k > 0) {
        hecho += static_cast<std::size_t>(k);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }

  // Reads what came into complete lines; false when nothing came within `ms`.
  bool Lee(int ms) {
    pollfd p = {master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0 || (p.revents & POLLIN) == 0) {
      if (p.revents & POLLHUP) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return false;
    }
    char b[512];
    ssize_t k;
    while ((k = ::read(master_, b, sizeof b)) > 0) parcial_.append(b, static_cast<std::size_t>(k));
    std::size_t lf;
    while ((lf = parcial_.find('\n')) != std::string::npos) {
      std::string l = parcial_.substr(0, lf);
      parcial_.erase(0, lf + 1);
      while (!l.empty() && l.back() == '\r') l.pop_back();
      std::size_t d = l.find('$');
      if (d == std::string::npos) continue;
      l.erase(0, d);
      {
        std::lock_guard<std::mutex> g(m_);
        recibidas_.push_back(l);
      }
      pendientes_.push_back(l);
    }
    return true;
  }

  // Waits for the host's acknowledgement of the checksum; other lines stay pending.
  void Espera_Ack(std::string const& cs) {
    auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(ack_wait_ms.load());
    while (!fin_ && std::chrono::steady_clock::now() < hasta) {
      for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it) {
        if (it->rfind("$PMGNCSM,", 0) == 0 && it->substr(9, 2) == cs) {
          pendientes_.erase(it);
          return;
        }
      }
      Lee(5);
    }
  }

  static bool Se_Reconoce(std::string const& l) {
    return l.rfind("$PMGNWPL", 0) == 0 || l.rfind("$PMGNRTE", 0) == 0 || l.rfind("$PMGNVER", 0) == 0 ||
           l.rfind("$PMGNCMD,END", 0) == 0;
  }

  void Atiende(std::string const& l) {
    if (l.rfind("$PMGNCSM", 0) == 0) return;
    std::string cs = Checksum_De(l);
    if (ack_all && !cs.empty()) Escribe(Sentencia_Magellan("PMGNCSM," + cs));
    if (l.rfind("$PMGNCMD,", 0) != 0) return;
    std::string resto = l.substr(9, l.find('*') == std::string::npos ? std::string::npos : l.find('*') - 9);
    std::string palabra = resto.substr(0, resto.find(','));
    auto it = script.find(palabra);
    if (it == script.end()) return;
    for (std::string const& s : it->second) {
      Escribe(s);
      if (ack_wait_ms > 0 && Se_Reconoce(s)) Espera_Ack(Checksum_De(s));
    }
  }

  void Bucle() {
    while (!fin_) {
      Lee(5);
      while (!pendientes_.empty() && !fin_) {
        std::string l = pendientes_.front();
        pendientes_.pop_front();
        Atiende(l);
      }
    }
  }

  int com_;
  int master_ = -1;
  int esclavo_ = -1;
  std::string enlace_;
  std::string nombre_;
  std::string parcial_;
  std::deque<std::string> pendientes_;
  std::thread hilo_;
  std::atomic<bool> fin_{false};
  std::mutex m_;
  std::vector<std::string> recibidas_;
};

}  // namespace quorv_test
