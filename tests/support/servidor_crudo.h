#pragma once

// A loopback HTTP peer that answers every request with given bytes, exactly as they stand (broken
// headers, short bodies), then closes the connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace quorv_test {

class ServidorCrudo {
 public:
  explicit ServidorCrudo(std::string respuesta = std::string()) : respuesta_(std::move(respuesta)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
      return;
    }
    puerto_ = ntohs(dir.sin_port);
    hilo_ = std::thread([this] { Sirve(); });
  }
  ~ServidorCrudo() {
    parar_ = true;
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    if (hilo_.joinable()) hilo_.join();
    if (fd_ >= 0) close(fd_);
  }
  ServidorCrudo(ServidorCrudo const&) = delete;
  ServidorCrudo& operator=(ServidorCrudo const&) = delete;

  // The bytes of the next answers.
  void Pon(std::string respuesta) {
    std::lock_guard<std::mutex> g(lock_);
    respuesta_ = std::move(respuesta);
  }
  // 0 when no loopback socket could be made.
  int Puerto() const { return puerto_; }
  std::string Url(std::string const& ruta = "/x") const {
    return "http://127.0.0.1:" + std::to_string(puerto_) + ruta;
  }

 private:
  void Sirve() {
    while (!parar_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // The request is read whole first, so the client never meets a reset while it sends.
      std::string peticion;
      char b[512];
      while (peticion.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, b, sizeof b, 0);
        if (n <= 0) break;
        peticion.append(b, static_cast<size_t>(n));
      }
      std::string r;
      {
        std::lock_guard<std::mutex> g(lock_);
        r = respuesta_;
      }
      send(c, r.data(), r.size(), MSG_NOSIGNAL);
      close(c);
    }
  }

  int fd_ = -1;
  int puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::mutex lock_;
  std::string respuesta_;
  std::thread hilo_;
};

// A loopback port nobody listens on: bound, never listened to, closed.
inline int Puerto_Cerrado() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof dir;
  bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
  getsockname(fd, reinterpret_cast<sockaddr*>(&dir), &largo);
  close(fd);
  return ntohs(dir.sin_port);
}

}  // namespace quorv_test
