/*
 * Lets one process reach another's window through a Unix socket. Publish binds the socket and
 * starts a thread running Bucle, which hands each accepted connection to Atiende; senders go
 * through Pide, which writes a two-word frame and waits for a one-byte answer. Both sides take the
 * path from Ruta, so the same class name meets at the same socket. The listener thread only queues
 * work for the window, as a posted message or an SDL event.
 */
#include "platform/window_class.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/api_socket.h"
#include "platform/file_system.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

// The frame's requests.
constexpr uint32_t kPost = 1;
constexpr uint32_t kRaise = 2;
// The answer: one byte, 1 taken, 0 refused.
constexpr int kReadTimeoutMs = 1000;

// Empty means no usable path. The size test leaves room for the terminating zero: with Linux's
// 108-byte sun_path, 107 characters pass and 108 do not.
std::string Ruta(char const* clase) {
  std::string const carpeta = RuntimeFolder();
  if (carpeta.empty() || !IsRuntimeEntryName(clase)) return std::string();
  std::string r = SystemNameRaw(carpeta.c_str());
  r += "/window-";
  r += clase;
  r += ".sock";
  if (r.size() >= sizeof(sockaddr_un::sun_path)) return std::string();
  return r;
}

// Takes only a path that Ruta accepted, since the copy, zero included, relies on that length test.
sockaddr_un Direccion(std::string const& ruta) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
  return a;
}

bool Pide(char const* clase, uint32_t peticion, uint32_t mensaje) {
  int const s = ConnectUserSocket(Ruta(clase));
  if (s < 0) return false;
  uint32_t const trama[2] = {peticion, mensaje};
  // MSG_NOSIGNAL turns a peer that has already closed into a failed send; SIGPIPE would by default
  // end the process.
  bool ok = send(s, trama, sizeof trama, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof trama);
  unsigned char respuesta = 0;
  ok = ok && ReadWithin(s, &respuesta, 1, kReadTimeoutMs) && respuesta == 1;
  close(s);
  return ok;
}

}  // namespace

struct WindowClass::Listener {
  int socket = -1;
  // The pipe that stops the thread: Bucle polls the read end, the destructor writes to the other.
  int parar[2] = {-1, -1};
  std::string ruta;
  HWND ventana = nullptr;
  std::thread hilo;

  // One peer at a time, each answered within the read bound: a second start sends one request.
  void Atiende(int c) {
    ucred cred{};
    socklen_t len = sizeof cred;
    unsigned char respuesta = 0;
    uint32_t trama[2] = {0, 0};
    // The peer's user is checked before its frame is read; a failure here still sends the answer
    // 0.
    if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid() &&
        ReadWithin(c, trama, sizeof trama, kReadTimeoutMs)) {
      WindowClassRequest const r = ReadWindowClassRequest(trama, sizeof trama);
      if (r.kind == WindowClassRequest::kPost) {
        respuesta = PostMessageW(ventana, r.message, 0, 0) ? 1 : 0;
      } else if (r.kind == WindowClassRequest::kRaise) {
        // Raising is the UI thread's: a service event asks it to.
        uint32_t const tipo = ServiceEventType();
        if (tipo != 0) {
          SDL_Event e{};
          e.type = tipo;
          e.user.code = kRaiseCode;
          e.user.data1 = ventana;
          // SDL answers 1 for a queued event, 0 for a filtered one and a negative value on error,
          // so 1 tells the peer that the raise is queued, not done.
          respuesta = SDL_PushEvent(&e) > 0 ? 1 : 0;
        }
      }
    }
    send(c, &respuesta, 1, MSG_NOSIGNAL);
    close(c);
  }

  void Bucle() {
    for (;;) {
      pollfd f[2] = {{socket, POLLIN, 0}, {parar[0], POLLIN, 0}};
      if (poll(f, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Tested before the socket, so a waiting connection cannot delay the stop.
      if ((f[1].revents & (POLLIN | POLLHUP)) != 0) return;
      if ((f[0].revents & POLLIN) != 0) {
        int const c = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) Atiende(c);
      }
    }
  }

  // The join comes before any close because Bucle polls these descriptors. After a failed Publish
  // there is no thread, and only what was opened is closed.
  ~Listener() {
    if (hilo.joinable()) {
      char const b = 1;
      ssize_t const w = write(parar[1], &b, 1);
      (void)w;
      hilo.join();
    }
    if (socket >= 0) {
      // Removed only while it is still this listener's socket (a later instance may have replaced it).
      struct stat a{}, b{};
      if (fstat(socket, &a) == 0 && stat(ruta.c_str(), &b) == 0 && a.st_ino == b.st_ino) unlink(ruta.c_str());
      close(socket);
    }
    for (int p : parar) {
      if (p >= 0) close(p);
    }
  }
};

// For example {1, 6050} is a post of 6050, {1, 7} is refused, and {2, 9} is a raise whose second
// word is ignored.
WindowClassRequest ReadWindowClassRequest(void const* frame, size_t n) {
  WindowClassRequest r;
  if (frame == nullptr || n != 2 * sizeof(uint32_t)) return r;
  uint32_t t[2];
  std::memcpy(t, frame, sizeof t);
  if (t[0] == kPost && (t[1] == kReloadMenuMessage || t[1] == kReloadKeysMessage)) {
    r.kind = WindowClassRequest::kPost;
    r.message = t[1];
  } else if (t[0] == kRaise) {
    r.kind = WindowClassRequest::kRaise;
  }
  return r;
}

WindowClass::WindowClass() = default;
WindowClass::~WindowClass() = default;

bool WindowClass::Publish(char const* clase, HWND ventana, std::string& error) {
  // The old listener goes first, even if publishing then fails; otherwise the connection test
  // below could find this object's own socket.
  listener_.reset();
  std::string const ruta = Ruta(clase);
  if (ruta.empty()) {
    error = "window class: no runtime folder of this user, or a class name that cannot name a socket";
    return false;
  }
  int const viejo = ConnectUserSocket(ruta);
  if (viejo >= 0) {
    close(viejo);
    error = "window class: another window is published under this class";
    return false;
  }
  auto l = std::make_unique<Listener>();
  l->ruta = ruta;
  l->ventana = ventana;
  // What is left of a process that ended (nothing answers on it) goes.
  unlink(ruta.c_str());
  l->socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un const a = Direccion(ruta);
  // The mode is set before listen, so no peer can connect while the socket still has its default
  // permissions.
  if (l->socket < 0 || bind(l->socket, reinterpret_cast<sockaddr const*>(&a), sizeof a) != 0 ||
      chmod(ruta.c_str(), 0600) != 0 || listen(l->socket, 4) != 0 || pipe2(l->parar, O_CLOEXEC) != 0) {
    error = std::string("window class: socket: ") + std::strerror(errno);
    return false;
  }
  // Started last, with every field set. The raw pointer stays good when l is moved, as the
  // Listener itself stays in place.
  l->hilo = std::thread([p = l.get()] { p->Bucle(); });
  listener_ = std::move(l);
  return true;
}

bool FindWindowClass(char const* clase) {
  // Connecting is the whole test; the listener sees no valid frame and queues nothing.
  int const s = ConnectUserSocket(Ruta(clase));
  if (s < 0) return false;
  close(s);
  return true;
}

bool PostToWindowClass(char const* clase, uint32_t mensaje) { return Pide(clase, kPost, mensaje); }

bool RaiseWindowClass(char const* clase) { return Pide(clase, kRaise, 0); }

}  // namespace plat
