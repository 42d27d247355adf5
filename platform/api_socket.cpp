/*
 * Carries requests from other programs of the same user into the process over a Unix stream
 * socket, and their answers back. A listener thread polls the socket together with a wake pipe,
 * checks the peer's user id and hands the descriptor to a reader. For the transport that reader is
 * Read_Frame, which parses the frame and has Add put it into a table under a mutex and call the
 * notifier; another thread can then fetch it with Take, answer and Close. The descriptor travels
 * with the request, so whoever holds the request must close it. Reads and writes run against one
 * deadline for the whole transfer.
 */
#include "platform/api_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace plat {

namespace {

// Uses the steady clock because deadlines are compared with it: a change of the system time must
// not stretch or cut a wait.
int64_t Now_Ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for the descriptor until the deadline; false on time-out or error.
bool Wait_For(int fd, short eventos, int64_t limite) {
  for (;;) {
    // The rest is computed anew on each turn, so interruptions by signals do not lengthen the
    // wait. It is above zero when it reaches poll, where a negative value would mean waiting
    // without end.
    int64_t const resto = limite - Now_Ms();
    if (resto <= 0) return false;
    pollfd p{fd, eventos, 0};
    int const r = poll(&p, 1, static_cast<int>(resto));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    // The event asked for is tested before giving up, because poll can report a hang-up together
    // with data that is still to be read.
    if ((p.revents & eventos) != 0) return true;
    // Hang-up or error without the event asked for.
    return false;
  }
}

// Lowest byte first, whatever the byte order of the machine: 1024 (0x400) is stored as 00 04 00
// 00.
void Put_U32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t Get_U32(uint8_t const* p) {
  // Each byte is widened before its shift; left as a promoted int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace


int ConnectUserSocket(std::string const& path) {
  if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return -1;
  int const s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  ucred cred{};
  socklen_t len = sizeof cred;
  // The order matters: there is no peer to ask about until connect has succeeded, and the
  // descriptor is returned only once the uid matches.
  if (connect(s, reinterpret_cast<sockaddr const*>(&a), sizeof a) != 0 ||
      getsockopt(s, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
    close(s);
    return -1;
  }
  return s;
}

bool ReadWithin(int fd, void* buffer, size_t n, int timeout_ms) {
  int64_t const limite = Now_Ms() + timeout_ms;
  auto* p = static_cast<uint8_t*>(buffer);
  size_t hecho = 0;
  while (hecho < n) {
    if (!Wait_For(fd, POLLIN, limite)) return false;
    // MSG_DONTWAIT keeps recv from blocking past the deadline if the readiness poll reported is
    // gone; the loop then waits again. A result of 0 is the peer's end of stream and fails the
    // read, since bytes are still owed.
    ssize_t const r = recv(fd, p + hecho, n - hecho, MSG_DONTWAIT);
    if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (r <= 0) return false;
    hecho += static_cast<size_t>(r);
  }
  return true;
}

bool WriteWithin(int fd, void const* buffer, size_t n, int timeout_ms) {
  int64_t const limite = Now_Ms() + timeout_ms;
  auto const* p = static_cast<uint8_t const*>(buffer);
  size_t hecho = 0;
  while (hecho < n) {
    // Sends first and waits only when the socket buffer is full. MSG_NOSIGNAL turns a peer that
    // has gone into an error result instead of a SIGPIPE, which by default ends the process.
    ssize_t const r = send(fd, p + hecho, n - hecho, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait_For(fd, POLLOUT, limite)) return false;
      continue;
    }
    if (r <= 0) return false;
    hecho += static_cast<size_t>(r);
  }
  return true;
}

// ---- UserSocketListener ----

UserSocketListener::~UserSocketListener() { Stop(); }

// Works on locals and fills the socket, path and callback members only after the last step that
// reports failure through `error`, so Path() stays empty after such a failure.
bool UserSocketListener::Start(char const* name, Reader reader, Logger registro, std::string* error) {
  auto falla = [&](std::string const& texto) {
    if (error != nullptr) *error = texto;
    return false;
  };
  if (hilo_.joinable()) return falla("already listening");
  std::string const carpeta = SystemName(RuntimeFolder().c_str());
  if (carpeta.empty()) return falla("no private runtime folder");
  std::string const ruta = carpeta + "/" + name;
  sockaddr_un direccion{};
  direccion.sun_family = AF_UNIX;
  if (ruta.size() >= sizeof direccion.sun_path) return falla("socket path too long: " + ruta);
  std::memcpy(direccion.sun_path, ruta.c_str(), ruta.size() + 1);

  int const s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return falla(std::string("socket: ") + std::strerror(errno));
  // Only a socket left by an earlier run is replaced; any other kind of file under the name stays.
  struct stat st;
  // lstat looks at the name itself, so a symbolic link counts as a link, not as the socket it may
  // point to, and is left in place.
  if (lstat(ruta.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      close(s);
      return falla("not a socket: " + ruta);
    }
    unlink(ruta.c_str());
  }
  // The socket is made without any access for others from its first moment.
  mode_t const antes = umask(0177);
  // With the mask 0177, bind creates the file as 0777 & ~0177 = 0600. The mask belongs to the
  // whole process, hence its return right after this call.
  int const b = bind(s, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion);
  umask(antes);
  if (b != 0 || chmod(ruta.c_str(), 0600) != 0 || listen(s, 16) != 0) {
    // The text is built before close, which may overwrite errno.
    std::string const texto = std::string("bind ") + ruta + ": " + std::strerror(errno);
    close(s);
    return falla(texto);
  }
  if (pipe2(despertar_, O_CLOEXEC) != 0) {
    std::string const texto = std::string("pipe: ") + std::strerror(errno);
    close(s);
    unlink(ruta.c_str());
    return falla(texto);
  }
  // The members are set before the thread starts, because Run reads them without a lock.
  escucha_ = s;
  path_ = ruta;
  reader_ = std::move(reader);
  registro_ = std::move(registro);
  hilo_ = std::thread([this] { Run(); });
  return true;
}

// The order is wake, join, then close: Run still polls these descriptors until it has ended. Each
// is reset afterwards, so a second call finds nothing to do. It must not be called from the
// reader, which runs on the very thread joined here.
void UserSocketListener::Stop() {
  if (hilo_.joinable()) {
    char const c = 0;
    ssize_t const w = write(despertar_[1], &c, 1);
    (void)w;
    hilo_.join();
  }
  if (escucha_ >= 0) close(escucha_);
  escucha_ = -1;
  for (int& d : despertar_) {
    if (d >= 0) close(d);
    d = -1;
  }
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}

void UserSocketListener::Run() {
  for (;;) {
    pollfd p[2] = {{escucha_, POLLIN, 0}, {despertar_[0], POLLIN, 0}};
    int const r = poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // The wake pipe is looked at before the socket, so a stop wins over connections still queued.
    if (r < 0 || p[1].revents != 0) return;
    if ((p[0].revents & POLLIN) == 0) continue;
    int const c = accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    ucred credenciales{};
    socklen_t largo = sizeof credenciales;
    if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) != 0 || largo != sizeof credenciales ||
        credenciales.uid != getuid()) {
      if (registro_) {
        registro_("Connection of another user refused on " + path_ + " (uid " + std::to_string(credenciales.uid) +
                  ")");
      }
      close(c);
      continue;
    }
    if (reader_) {
      // Runs on this thread, so connections are served one after another and Stop waits for a
      // reader in progress.
      reader_(c);
    } else {
      close(c);
    }
  }
}

// ---- ApiTransport ----

bool ParseApiFrameHeader(uint8_t const (&bytes)[12], ApiFrameHeader& cabecera) {
  cabecera.codigo = Get_U32(bytes);
  cabecera.parametro = Get_U32(bytes + 4);
  cabecera.longitud = Get_U32(bytes + 8);
  // A length of 1024 passes and 1025 fails; Read_Frame relies on this bound before it sizes the
  // text.
  return cabecera.longitud <= kApiTextLimit;
}

ApiTransport& ApiTransport::Global() {
  static ApiTransport transporte;
  return transporte;
}

bool ApiTransport::Start(Notifier aviso, UserSocketListener::Logger registro, std::string* error) {
  // The listener thread reads the notifier and the log: they change only while it is not running.
  // Starting again rebinds, so that a new window and a changed runtime folder are taken.
  if (!escucha_.Path().empty()) Stop();
  aviso_ = std::move(aviso);
  // Copied, not moved: Read_Frame logs through this one, and the listener receives its own below.
  registro_ = registro;
  return escucha_.Start(kApiSocketName, [this](int c) { Read_Frame(c); }, std::move(registro), error);
}

void ApiTransport::Stop() {
  // The listener goes first, so that its thread can add no further request once the table is
  // emptied.
  escucha_.Stop();
  std::map<intptr_t, ApiRequest> quedan;
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    quedan.swap(tabla_);
  }
  for (auto& e : quedan) Close(e.second.conexion);
}

intptr_t ApiTransport::Add(ApiRequest peticion) {
  intptr_t numero;
  // Kept aside because the request is moved into the table before the notifier needs its code.
  uint32_t const codigo = peticion.codigo;
  {
    std::lock_guard<std::mutex> l(cerrojo_);
    numero = siguiente_++;
    if (siguiente_ <= 0) siguiente_ = 1;
    tabla_[numero] = std::move(peticion);
  }
  // Called after the lock is released and with the request already stored, so the notifier may
  // call Take at once without blocking on the mutex.
  if (aviso_) aviso_(codigo, numero);
  return numero;
}

bool ApiTransport::Take(intptr_t numero, ApiRequest& peticion) {
  std::lock_guard<std::mutex> l(cerrojo_);
  auto i = tabla_.find(numero);
  if (i == tabla_.end()) return false;
  // The connection leaves with the request: Stop no longer closes it, and a second Take of the
  // same number gets false.
  peticion = std::move(i->second);
  tabla_.erase(i);
  return true;
}

size_t ApiTransport::Waiting() {
  std::lock_guard<std::mutex> l(cerrojo_);
  return tabla_.size();
}

bool ApiTransport::Send_Message(int conexion, char const* texto, size_t longitud) {
  if (conexion < 0) return false;
  // Prefix and text share one buffer, and so one time-out: "A|" goes out as 02 00 00 00 41 7C. The
  // connection stays open for the caller to close.
  std::vector<uint8_t> mensaje(4 + longitud);
  Put_U32(mensaje.data(), static_cast<uint32_t>(longitud));
  if (longitud != 0) std::memcpy(mensaje.data() + 4, texto, longitud);
  return WriteWithin(conexion, mensaje.data(), mensaje.size(), kApiAnswerTimeoutMs);
}

bool ApiTransport::Send_File_Ready(int conexion) {
  if (conexion < 0) return false;
  uint8_t const uno = 1;
  return WriteWithin(conexion, &uno, 1, kApiAnswerTimeoutMs);
}

void ApiTransport::Close(int conexion) {
  if (conexion >= 0) close(conexion);
}

intptr_t ApiTransport::Read_Frame(int conexion) {
  auto falla = [&](char const* texto) -> intptr_t {
    if (registro_) registro_(texto);
    close(conexion);
    return 0;
  };
  // The whole frame must arrive within the one time-out: a client that trickles bytes holds the
  // listener no longer than a silent one.
  int64_t const limite = Now_Ms() + kApiFrameTimeoutMs;
  // What is left of the one time-out: if the header took 300 ms, the text has 700 ms. At zero
  // ReadWithin fails without reading.
  auto resto = [&] { return static_cast<int>(std::max<int64_t>(0, limite - Now_Ms())); };
  uint8_t bytes[12];
  if (!ReadWithin(conexion, bytes, sizeof bytes, resto())) return falla("API frame cut short or not sent in time");
  ApiFrameHeader cabecera;
  if (!ParseApiFrameHeader(bytes, cabecera)) return falla("API frame text longer than 1024 bytes");
  ApiRequest peticion;
  peticion.codigo = cabecera.codigo;
  peticion.parametro = cabecera.parametro;
  peticion.texto.resize(cabecera.longitud);
  if (cabecera.longitud != 0 && !ReadWithin(conexion, peticion.texto.data(), cabecera.longitud, resto())) {
    return falla("API frame text cut short or not sent in time");
  }
  peticion.conexion = conexion;
  return Add(std::move(peticion));
}

}  // namespace plat
