/*
 * Gives blocking-style connect, send, receive and TLS handshake calls over a socket that is really
 * non-blocking: each tries the system or OpenSSL call first and, when it would block, waits in
 * Espera_Socket and tries again. Connect sets fd_, Inicia_TLS may then lay ssl_ over it, and Send
 * and Receive choose the TLS or the plain path by whether ssl_ is null. The wait polls the socket
 * together with an eventfd, so Cancela on another thread can end it. lock_fd_ guards fd_ where the
 * owner sets or closes it and where Cancela shuts it down.
 */
#include "engine/gps/socket_tcp.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr char kCancelada[] = "Operation Canceled";
// The largest piece RecibeTodo asks for at once.
constexpr int kTrozo = 65535;

// OpenSSL writes to the descriptor with write(2), which raises SIGPIPE on a peer that has gone. The
// signal is held back on this thread for the call and a SIGPIPE it raised is taken away, so the
// process lives on whatever its handlers are.
class SinSigpipe {
 public:
  // Notes whether a SIGPIPE was waiting before the call began. Such a signal was not raised by
  // OpenSSL here, so the destructor leaves it pending.
  SinSigpipe() {
    sigset_t pendientes;
    sigemptyset(&pendientes);
    sigpending(&pendientes);
    ya_pendiente_ = sigismember(&pendientes, SIGPIPE) == 1;
    sigset_t solo;
    sigemptyset(&solo);
    sigaddset(&solo, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &solo, &anterior_);
  }
  ~SinSigpipe() {
    // The drain has to come before the old mask returns: unblocking with the signal still pending
    // would deliver it at once. With a zero timeout sigtimedwait takes what is there and does not
    // wait.
    if (!ya_pendiente_) {
      sigset_t solo;
      sigemptyset(&solo);
      sigaddset(&solo, SIGPIPE);
      timespec cero{0, 0};
      while (sigtimedwait(&solo, nullptr, &cero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
  }

 private:
  sigset_t anterior_;
  bool ya_pendiente_ = false;
};

// Takes the oldest error from this thread's OpenSSL queue and empties the rest, so that a later
// failure is not explained by a stale entry.
std::string Texto_Error_TLS() {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return "the connection ended during the handshake";
  char texto[256];
  ERR_error_string_n(e, texto, sizeof texto);
  return texto;
}

}  // namespace

// If eventfd fails, despertador_ is -1: Cancela then skips the write and Espera_Socket polls the
// socket alone.
TSocketTCP::TSocketTCP() { despertador_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

TSocketTCP::~TSocketTCP() {
  Close();
  if (despertador_ >= 0) close(despertador_);
}

bool TSocketTCP::Init_WinSock(DString& /*error*/) { return true; }

void TSocketTCP::Cancela() {
  // The flag goes first, so a thread woken by the write already finds it true. The eventfd is not
  // read back anywhere, so it stays readable and later polls return at once as well.
  cancelado_.store(true);
  if (despertador_ >= 0) {
    uint64_t uno = 1;
    ssize_t r = write(despertador_, &uno, sizeof uno);
    (void)r;
  }
  // Under the lock the descriptor cannot be closed, and its number reused for something else,
  // between the test and the shutdown.
  std::lock_guard<std::mutex> g(lock_fd_);
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

// kLista also covers a hang-up or a socket error, which poll reports unasked; the caller's next
// call on the socket brings out the actual error. The flag is tested again after poll because a
// wake through the eventfd also gives r > 0.
TSocketTCP::Espera TSocketTCP::Espera_Socket(bool escribir, int milisegundos) {
  for (;;) {
    if (cancelado_.load()) return Espera::kCancelada;
    pollfd p[2] = {{fd_, static_cast<short>(escribir ? POLLOUT : POLLIN), 0}, {despertador_, POLLIN, 0}};
    int r = poll(p, despertador_ >= 0 ? 2 : 1, milisegundos);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Espera::kError;
    if (cancelado_.load()) return Espera::kCancelada;
    if (r == 0) return Espera::kTiempo;
    return Espera::kLista;
  }
}

// The TLS object and its context go before the descriptor they work on. Each member is reset once
// released, so a second call, as from Close and then the destructor, finds nothing to do.
void TSocketTCP::Cierra_Descriptor() {
  if (ssl_ != nullptr) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (ctx_ != nullptr) {
    SSL_CTX_free(ctx_);
    ctx_ = nullptr;
  }
  std::lock_guard<std::mutex> g(lock_fd_);
  if (fd_ >= 0) {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    fd_ = -1;
  }
}

bool TSocketTCP::Connect(DString& error) {
  if (conectado_) {
    error += "Socket Already oppened!";
    return false;
  }
  if (cancelado_.load()) {
    error += kCancelada;
    return false;
  }
  Init_WinSock(error);
  addrinfo pista{};
  pista.ai_family = AF_UNSPEC;
  pista.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  std::string const puerto = std::to_string(port);
  int r = getaddrinfo(host.c_str() != nullptr ? host.c_str() : "", puerto.c_str(), &pista, &lista);
  if (r != 0 || lista == nullptr) {
    if (lista != nullptr) freeaddrinfo(lista);
    error += "Error: Host not found er=";
    error += std::to_string(r).c_str();
    return false;
  }
  bool cancelado = false;
  for (addrinfo* a = lista; a != nullptr && !conectado_ && !cancelado; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    {
      // fd_ is published before the flag is tested. A Cancela that came earlier is seen by the
      // test below, and one that comes later finds fd_ and shuts it down, which ends the connect.
      std::lock_guard<std::mutex> g(lock_fd_);
      fd_ = fd;
    }
    if (cancelado_.load()) {
      cancelado = true;
      break;
    }
    int c = connect(fd, a->ai_addr, a->ai_addrlen);
    // A pending connect turns writable on success and on failure alike, so SO_ERROR has to tell
    // them apart. On a timeout c keeps its -1 and the next address is tried; three silent
    // addresses at 60000 ms each can thus hold the caller for 180 seconds.
    if (c != 0 && errno == EINPROGRESS) {
      Espera e = Espera_Socket(true, espera_ms);
      int fallo = 0;
      socklen_t largo = sizeof fallo;
      if (e == Espera::kCancelada) {
        cancelado = true;
      } else if (e == Espera::kLista && getsockopt(fd, SOL_SOCKET, SO_ERROR, &fallo, &largo) == 0 && fallo == 0) {
        c = 0;
      }
    }
    if (c == 0 && !cancelado) {
      int uno = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
      conectado_ = true;
    } else {
      Cierra_Descriptor();
    }
  }
  freeaddrinfo(lista);
  if (conectado_) return true;
  Cierra_Descriptor();
  error += cancelado || cancelado_.load() ? kCancelada : "Error connect: SOCKET_ERROR";
  return false;
}

void TSocketTCP::Close() {
  Cierra_Descriptor();
  conectado_ = false;
}

// A failure closes the connection, because part of the block may already have gone out and the
// caller cannot tell how much.
bool TSocketTCP::Send(void const* datos, int n, DString& error) {
  if (!conectado_) {
    error += "Socket Closed in send!";
    return false;
  }
  char const* p = static_cast<char const*>(datos);
  size_t queda = n > 0 ? static_cast<size_t>(n) : 0;
  bool ok = true;
  while (ok && queda > 0) {
    ssize_t hecho;
    bool quiere_leer = false;
    if (ssl_ != nullptr) {
      SinSigpipe guarda;
      int m = SSL_write(ssl_, p, static_cast<int>(queda > (1u << 30) ? (1u << 30) : queda));
      hecho = m;
      if (m <= 0) {
        int e = SSL_get_error(ssl_, m);
        if (e == SSL_ERROR_WANT_READ) {
          quiere_leer = true;
        } else if (e != SSL_ERROR_WANT_WRITE) {
          ok = false;
          break;
        }
        // Both TLS waits are presented as EAGAIN so that they share the code below with the plain
        // path. p and queda stay as they were, so the retry repeats the same arguments, as
        // SSL_write demands.
        hecho = -1;
        errno = EAGAIN;
      }
    } else {
      hecho = send(fd_, p, queda, MSG_NOSIGNAL);
    }
    if (hecho > 0) {
      p += hecho;
      queda -= static_cast<size_t>(hecho);
      continue;
    }
    if (hecho < 0 && errno == EINTR) continue;
    if (hecho < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // TLS may need bytes from the peer before it can write; waiting for POLLOUT would then
      // return at once, over and over.
      Espera e = Espera_Socket(!quiere_leer, espera_ms);
      if (e == Espera::kLista) continue;
    }
    ok = false;
  }
  if (ok) return true;
  bool const cancelado = cancelado_.load();
  Close();
  error += cancelado ? kCancelada : "Error send: SOCKET_ERROR";
  return false;
}

// True with n at 0 means the end of the stream, but it is also the answer to a request for zero or
// fewer bytes, so a reading loop must ask for at least one. Unlike Send, a failure here leaves the
// connection for the caller to close.
bool TSocketTCP::Receive(char* buffer, int& n, DString& error) {
  if (!conectado_) {
    n = 0;
    error += "Socket Closed in recv!";
    return false;
  }
  int const pide = n;
  n = 0;
  if (pide <= 0) return true;
  for (;;) {
    if (cancelado_.load()) break;
    bool escribir = false;
    if (ssl_ != nullptr) {
      int m;
      {
        // A read may have to answer the server (a key update), and so write.
        SinSigpipe guarda;
        m = SSL_read(ssl_, buffer, pide);
      }
      if (m > 0) {
        n = m;
        return true;
      }
      int e = SSL_get_error(ssl_, m);
      if (e == SSL_ERROR_ZERO_RETURN) return true;
      if (e == SSL_ERROR_WANT_WRITE) {
        escribir = true;
      } else if (e != SSL_ERROR_WANT_READ) {
        // A server that closes without TLS's closing message has ended its answer as a plain socket
        // would; the HTTP framing above finds a body cut short.
        unsigned long motivo = ERR_peek_error();
        ERR_clear_error();
        if ((e == SSL_ERROR_SYSCALL && m == 0) ||
            (e == SSL_ERROR_SSL && ERR_GET_REASON(motivo) == SSL_R_UNEXPECTED_EOF_WHILE_READING)) {
          return true;
        }
        break;
      }
    } else {
      ssize_t m = recv(fd_, buffer, static_cast<size_t>(pide), 0);
      if (m >= 0) {
        n = static_cast<int>(m);
        return true;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    }
    if (Espera_Socket(escribir, espera_ms) != Espera::kLista) break;
  }
  error += cancelado_.load() ? kCancelada : "Error recv: SOCKET_ERROR";
  return false;
}

bool TSocketTCP::RecibeTodo(DString& texto, int& total, DString& error) {
  total = 0;
  if (!conectado_) {
    error += "Socket Closed in RecibeTodo!";
    return false;
  }
  // The bytes are gathered here first, so a failure midway leaves texto untouched while total
  // keeps the count so far. Five bytes "ab", zero, "cd" give a total of 5 but append only "ab".
  std::string recibido;
  char buffer[kTrozo];
  for (;;) {
    int n = kTrozo;
    if (!Receive(buffer, n, error)) return false;
    if (n == 0) break;
    recibido.append(buffer, static_cast<size_t>(n));
    total += n;
  }
  if (total == 0) {
    error += "socket error: buf=0";
    return false;
  }
  // 8-bit text: what follows a zero byte is not part of it.
  texto += recibido.c_str();
  return true;
}

// Needs a connected socket, and a failed set-up or handshake closes it, so the caller must Connect
// again before another attempt.
bool TSocketTCP::Inicia_TLS(char const* servidor, DString& error) {
  if (!conectado_) {
    error += "Socket Closed in TLS!";
    return false;
  }
  ERR_clear_error();
  ctx_ = SSL_CTX_new(TLS_client_method());
  bool ok = ctx_ != nullptr && SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION) == 1 &&
            SSL_CTX_set_default_verify_paths(ctx_) == 1;
  if (ok) {
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(ctx_);
    ok = ssl_ != nullptr && SSL_set_fd(ssl_, fd_) == 1;
  }
  if (ok) {
    in6_addr ip6;
    in_addr ip4;
    bool const es_ip = inet_pton(AF_INET, servidor, &ip4) == 1 || inet_pton(AF_INET6, servidor, &ip6) == 1;
    // An address is matched against the certificate's IP entries and a name against its DNS names.
    // Chain verification alone would accept a valid certificate issued to some other host.
    if (es_ip) {
      ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), servidor) == 1;
    } else {
      // SNI carries names only.
      ok = SSL_set_tlsext_host_name(ssl_, servidor) == 1 && SSL_set1_host(ssl_, servidor) == 1;
    }
  }
  if (!ok) {
    error += "Error TLS: ";
    error += Texto_Error_TLS().c_str();
    Close();
    return false;
  }
  for (;;) {
    int r;
    {
      SinSigpipe guarda;
      r = SSL_connect(ssl_);
    }
    if (r == 1) return true;
    int e = SSL_get_error(ssl_, r);
    if ((e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) &&
        Espera_Socket(e == SSL_ERROR_WANT_WRITE, espera_ms) == Espera::kLista) {
      continue;
    }
    // Cancellation is tested first because its shutdown also breaks the handshake and would
    // otherwise read as a TLS error. The verify result comes next, as it names the cause more
    // exactly than the error queue.
    if (cancelado_.load()) {
      error += kCancelada;
    } else if (SSL_get_verify_result(ssl_) != X509_V_OK) {
      error += "Error TLS: certificate verify failed: ";
      error += X509_verify_cert_error_string(SSL_get_verify_result(ssl_));
    } else if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      error += "Error TLS: no answer during the handshake";
    } else {
      error += "Error TLS: ";
      error += Texto_Error_TLS().c_str();
    }
    ERR_clear_error();
    Close();
    return false;
  }
}
