#pragma once

// A scripted MLR receiver on a pseudo-terminal made with openpty, linked as "COM<n>" into the test's
// port folder. The slave is not kept open, so the master sees a hang-up whenever the host closes the
// port: each reopening (every speed change) starts a new session. In a normal session it answers
// "$PMLR" commands whose sums hold, and streams the test's sentences after a "$PMLR,06" reset (or,
// with `stream_at_open`, when the session opens). The session after a binary "$PMLR,24" command
// sends the test's packet bytes instead. Every command received is recorded with its session.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/gps/par_socat.h"

namespace quorv_test {

// "$PMLR," and the fields each followed by "," and the four-digit byte sum, CR LF.
inline std::string Comando_MLR(std::string const& campos) {
  std::string t = "$PMLR," + campos;
  unsigned suma = 0;
  for (unsigned char c : t) suma += c;
  char cs[8];
  std::snprintf(cs, sizeof cs, "%04X", suma & 0xFFFF);
  return t + cs + "\r\n";
}

// An NMEA sentence with its XOR checksum.
inline std::string Sentencia_Nmea(std::string const& body) {
  unsigned x = 0;
  for (unsigned char c : body) x ^= c;
  char cs[4];
  std::snprintf(cs, sizeof cs, "%02X", x & 0xFF);
  return "$" + body + "*" + cs + "\r\n";
}

struct ComandoRecibido {
  int session;
  std::string line;
  bool sum_ok;
};

class ReceptorMLR {
 public:
  explicit ReceptorMLR(int com) : com_(com) {}
  ~ReceptorMLR() { Stop(); }
  ReceptorMLR(ReceptorMLR const&) = delete;
  ReceptorMLR& operator=(ReceptorMLR const&) = delete;

  // Lines answering "$PMLR,26" (the identification), each with its line end.
  std::vector<std::string> identify;
  // Sentences streamed in a normal session.
  std::vector<std::string> stream;
  std::atomic<bool> stream_at_open{false};
  // Bytes of the session that follows a binary command.
  std::string packets;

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
    enlace_ = Carpeta_Puertos() + "/COM" + std::to_string(com_);
    std::filesystem::remove(enlace_);
    std::filesystem::create_symlink(nombre, enlace_);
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

  std::vector<ComandoRecibido> Commands() {
    std::lock_guard<std::mutex> l(m_);
    return comandos_;
  }
  // Every received line that is not a command, as the host wrote it (line end kept).
  std::vector<std::string> Sentences() {
    std::lock_guard<std::mutex> l(m_);
    return sentencias_;
  }
  int Session() const { return sesion_.load(); }

 private:
  void Escribe(std::string const& s) {
    std::size_t hecho = 0;
    auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (hecho < s.size() && !fin_ && std::chrono::steady_clock::now() < hasta) {
      ssize_t k = ::write(master_, s.data() + hecho, s.size() - hecho);
      if (k > 0) hecho += static_cast<std::size_t>(k);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void Bucle() {
    bool abierta = false;
    bool binaria_pendiente = false;
    bool enviado = false;
    speed_t velocidad = 0;
    std::chrono::steady_clock::time_point apertura;
    while (!fin_) {
      char b[512];
      ssize_t k = ::read(master_, b, sizeof b);
      if (k < 0 && errno == EIO) {
        // No host on the slave: the session ended.
        if (abierta) abierta = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      // A reopening can be quicker than this loop notices the hang-up; the speed the host sets on the
      // line tells the sessions apart too.
      termios t;
      if (::tcgetattr(master_, &t) == 0) {
        speed_t v = ::cfgetospeed(&t);
        if (abierta && v != velocidad) abierta = false;
        velocidad = v;
      }
      if (!abierta) {
        abierta = true;
        ++sesion_;
        parcial_.clear();
        enviado = false;
        apertura = std::chrono::steady_clock::now();
        if (binaria_pendiente) {
          binaria_pendiente = false;
          std::this_thread::sleep_for(std::chrono::milliseconds(60));
          Escribe(packets);
          enviado = true;
        }
      }
      if (k > 0) parcial_.append(b, static_cast<std::size_t>(k));
      std::size_t lf;
      while ((lf = parcial_.find('\n')) != std::string::npos) {
        std::string l = parcial_.substr(0, lf + 1);
        parcial_.erase(0, lf + 1);
        std::size_t d = l.find('$');
        if (d == std::string::npos) continue;
        l.erase(0, d);
        std::string sin_fin = l;
        while (!sin_fin.empty() && (sin_fin.back() == '\r' || sin_fin.back() == '\n')) sin_fin.pop_back();
        if (sin_fin.rfind("$PMLR,", 0) != 0) {
          std::lock_guard<std::mutex> g(m_);
          sentencias_.push_back(l);
          continue;
        }
        bool ok = sin_fin.size() > 4 &&
                  Comando_MLR(sin_fin.substr(6, sin_fin.size() - 10)) == sin_fin + "\r\n";
        {
          std::lock_guard<std::mutex> g(m_);
          comandos_.push_back({sesion_.load(), sin_fin, ok});
        }
        if (!ok) continue;
        if (sin_fin.rfind("$PMLR,26,", 0) == 0) {
          for (auto const& s : identify) Escribe(s);
        } else if (sin_fin.rfind("$PMLR,24,", 0) == 0) {
          binaria_pendiente = true;
        } else if (sin_fin.rfind("$PMLR,06,", 0) == 0 && !enviado && !stream.empty()) {
          // After the host's purge that follows its reset.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          for (auto const& s : stream) Escribe(s);
          enviado = true;
        }
      }
      if (!enviado && stream_at_open && !stream.empty() &&
          std::chrono::steady_clock::now() - apertura > std::chrono::milliseconds(150)) {
        for (auto const& s : stream) Escribe(s);
        enviado = true;
      }
      if (k <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int com_;
  int master_ = -1;
  std::string enlace_;
  std::string parcial_;
  std::atomic<bool> fin_{false};
  std::atomic<int> sesion_{0};
  std::thread hilo_;
  std::mutex m_;
  std::vector<ComandoRecibido> comandos_;
  std::vector<std::string> sentencias_;
};

// ---- the bytes the receiver sends ----

inline void Pon_Be(std::string& s, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Degrees in units of 180/2^31.
inline uint32_t Unidades(double grados) {
  return static_cast<uint32_t>(static_cast<int32_t>(std::llround(grados * 2147483648.0 / 180.0)));
}
inline std::string Registro_Track(int16_t numero, uint32_t segundos, double lat, double lon, int32_t decimetros,
                                  uint8_t ultimo) {
  std::string s;
  Pon_Be(s, static_cast<uint16_t>(numero), 2);
  Pon_Be(s, segundos, 4);
  Pon_Be(s, Unidades(lat), 4);
  Pon_Be(s, Unidades(lon), 4);
  Pon_Be(s, static_cast<uint32_t>(decimetros) & 0xFFFFFF, 3);
  s += static_cast<char>(ultimo);
  return s;
}
inline std::string Registro_Waypoint(std::string nombre, double lat, double lon, int32_t decimetros) {
  nombre.resize(6, ' ');
  std::string s = nombre + std::string(4, '\0');
  Pon_Be(s, Unidades(lat), 4);
  Pon_Be(s, Unidades(lon), 4);
  Pon_Be(s, static_cast<uint32_t>(decimetros) & 0xFFFFFF, 3);
  s += '\0';
  return s;
}
inline std::string Cabecera(uint8_t numero, char tipo, uint8_t subtipo, char b4, char b5) {
  std::string s;
  s += static_cast<char>(0x8B);
  s += static_cast<char>(numero);
  s += tipo;
  s += static_cast<char>(subtipo);
  s += b4;
  s += b5;
  return s;
}
// The start packet and the bytes the host skips after it.
inline std::string Paquete_Inicio(char tipo) {
  return Cabecera(0, tipo, 1, 'D', 'E') + "BUT" + std::string(tipo == 'R' ? 12 : 4, '\0');
}
inline std::string Paquete_Datos(uint8_t numero, char tipo, std::vector<std::string> const& registros) {
  std::string s = Cabecera(numero, tipo, 1, '\0', static_cast<char>(registros.size()));
  for (auto const& r : registros) s += r;
  return s + std::string(4, '\0');
}
inline std::string Paquete_Fin(char tipo) { return Cabecera(9, tipo, 1, 'F', 'I') + "N"; }

}  // namespace quorv_test
