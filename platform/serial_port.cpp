/*
 * Finds the device behind a COM name and drives it through termios, poll and ioctl. A name is
 * looked up in the ports folder and then in a built-in table, and its description is read from
 * sysfs. A SerialPort owns one non-blocking descriptor: Open claims it, Configure sets raw mode
 * and speed, Read and Write wait in poll within their time limits, and Close gives it up. A
 * negative fd_ means closed, and calls that need the device then report EBADF. The sysfs root is
 * shared by the whole process under its own mutex.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/registry.h"
#include "platform/tick_count.h"

namespace plat {

namespace {

struct Velocidad {
  int32_t bps;
  speed_t codigo;
};

constexpr Velocidad kVelocidades[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Only an exact match counts; a speed between two entries is refused, not rounded.
bool Codigo_Velocidad(int32_t bps, speed_t* codigo) {
  for (Velocidad const& v : kVelocidades) {
    if (v.bps == bps) {
      *codigo = v.codigo;
      return true;
    }
  }
  return false;
}

struct TablaFija {
  int numero;
  const char* dispositivo;
};

// 0 is a real entry, COM0, which is why a bad name is marked by -1.
constexpr TablaFija kTablaFija[] = {
    {1, "/dev/ttyS0"},   {2, "/dev/ttyS1"},   {3, "/dev/ttyS2"},   {4, "/dev/ttyS3"},     {5, "/dev/ttyUSB0"},
    {6, "/dev/ttyUSB1"}, {7, "/dev/ttyACM0"}, {8, "/dev/ttyACM1"}, {9, "/dev/rfcomm0"}, {0, "/dev/rfcomm1"},
};

std::mutex& Cerrojo_Sysfs() {
  static std::mutex m;
  return m;
}

std::string& Raiz_Sysfs() {
  static std::string raiz = "/sys";
  return raiz;
}

void Pon_Error(int* error, int valor) {
  if (error != nullptr) *error = valor;
}

// "COM<digits>" with an optional ':' after it: the number, or -1. The digits are bounded so that the
// number never overflows.
int Numero_Com(const char* nombre) {
  if (nombre == nullptr || std::strncmp(nombre, "COM", 3) != 0) return -1;
  const char* p = nombre + 3;
  if (*p < '0' || *p > '9') return -1;
  int n = 0;
  int cifras = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++cifras > 6) return -1;
    n = n * 10 + (*p - '0');
  }
  // "COM5:" and "COM05" both give 5; "COM5:x" gives -1, since nothing may follow the colon.
  if (*p == ':') ++p;
  return *p == 0 ? n : -1;
}

std::string Real(const std::string& ruta) {
  char buffer[PATH_MAX];
  if (::realpath(ruta.c_str(), buffer) == nullptr) return std::string();
  return buffer;
}

std::string Base(const std::string& ruta) {
  std::size_t p = ruta.find_last_of('/');
  return p == std::string::npos ? ruta : ruta.substr(p + 1);
}

// Empty at the top level ("/sys" has no parent here), which ends the climb in
// SerialDeviceDescription.
std::string Padre(const std::string& ruta) {
  std::size_t p = ruta.find_last_of('/');
  return p == std::string::npos || p == 0 ? std::string() : ruta.substr(0, p);
}

// The first line of a small text file, without its line end; empty when there is none.
std::string Primera_Linea(const std::string& ruta) {
  std::ifstream f(ruta);
  std::string linea;
  if (!f || !std::getline(f, linea)) return std::string();
  while (!linea.empty() && (linea.back() == '\n' || linea.back() == '\r' || linea.back() == ' ')) linea.pop_back();
  return linea;
}

bool Existe(const std::string& ruta) {
  struct stat st;
  return ::stat(ruta.c_str(), &st) == 0;
}

// The time from now to `fin` on the monotonic clock, as poll wants it.
int Restante(uint64_t fin) {
  uint64_t ahora = TickCount64();
  // The test comes before the subtraction because the unsigned difference would wrap to a huge
  // wait once the deadline has passed. The cap keeps the result from turning negative, which poll
  // takes as no limit.
  if (ahora >= fin) return 0;
  uint64_t r = fin - ahora;
  return r > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(r);
}

}  // namespace

std::string SerialPortsFolder() { return RegistryFolder() + "/ports"; }

bool SerialDeviceOfName(const char* com_name, std::string* device, std::string* detail) {
  int numero = Numero_Com(com_name);
  std::string entrada = SerialPortsFolder() + "/COM" + (numero >= 0 ? std::to_string(numero) : std::string("?"));
  if (numero >= 0) {
    struct stat st;
    // lstat looks at the entry itself: a link whose device is unplugged still decides the name,
    // and the table is not consulted.
    if (::lstat(entrada.c_str(), &st) == 0) {
      *device = entrada;
      return true;
    }
    for (TablaFija const& t : kTablaFija) {
      if (t.numero == numero) {
        *device = t.dispositivo;
        return true;
      }
    }
  }
  if (detail != nullptr) {
    *detail = "no device for ";
    *detail += com_name != nullptr ? com_name : "";
    *detail += ": ";
    *detail += entrada;
    *detail += " is missing";
  }
  return false;
}

std::string SerialDeviceDescription(const char* com_name) {
  std::string dispositivo;
  if (!SerialDeviceOfName(com_name, &dispositivo, nullptr)) return std::string();
  // Links are resolved first because sysfs lists ports by kernel name: an entry COM5 that points
  // to /dev/ttyUSB0 must be looked up as "ttyUSB0".
  std::string real = Real(dispositivo);
  if (real.empty()) return std::string();

  std::string raiz;
  {
    std::lock_guard<std::mutex> lock(Cerrojo_Sysfs());
    raiz = Raiz_Sysfs();
  }
  std::string texto;
  std::string clase = raiz + "/class/tty/" + Base(real);
  std::string aparato = Real(clase + "/device");
  if (!aparato.empty()) {
    // The USB device is an ancestor of the port's interface: the first folder up that has a product
    // text, no further than the sysfs root.
    std::string raiz_real = Real(raiz);
    for (std::string d = aparato; !d.empty() && d != raiz_real && d.size() > raiz_real.size(); d = Padre(d)) {
      if (Existe(d + "/product")) {
        texto = Primera_Linea(d + "/product");
        break;
      }
    }
    // Without a product text, the last part of the driver's path serves as the description.
    if (texto.empty()) {
      std::string driver = Real(aparato + "/driver");
      if (!driver.empty()) texto = Base(driver);
    }
  }
  if (!texto.empty()) real += " (" + texto + ")";
  return real;
}

// Null or an empty text restores "/sys".
void SetSerialSysfsRoot(const char* root) {
  std::lock_guard<std::mutex> lock(Cerrojo_Sysfs());
  Raiz_Sysfs() = root != nullptr && *root != 0 ? root : "/sys";
}

bool SerialSpeedSupported(int32_t speed) {
  speed_t codigo;
  return Codigo_Velocidad(speed, &codigo);
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const char* path, int* error) {
  Close();
  // O_NONBLOCK keeps the open from waiting for a carrier and lets Read and Write do their waiting
  // in poll; O_NOCTTY keeps the port from becoming the controlling terminal.
  int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Pon_Error(error, errno);
    return false;
  }
  termios t;
  if (::tcgetattr(fd, &t) != 0) {
    // errno is saved because close may change it.
    int e = errno;
    ::close(fd);
    Pon_Error(error, e == EINVAL ? ENOTTY : e);
    return false;
  }
  // TIOCEXCL turns away later opens by ordinary users, and the lock turns away programs that also
  // use flock. LOCK_NB makes a held lock fail at once instead of waiting.
  if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    Pon_Error(error, e);
    return false;
  }
  fd_ = fd;
  return true;
}

bool SerialPort::Configure(int32_t speed, int* error) {
  if (fd_ < 0) {
    Pon_Error(error, EBADF);
    return false;
  }
  speed_t codigo;
  if (!Codigo_Velocidad(speed, &codigo)) {
    Pon_Error(error, EINVAL);
    return false;
  }
  termios t;
  if (::tcgetattr(fd_, &t) != 0) {
    Pon_Error(error, errno);
    return false;
  }
  ::cfmakeraw(&t);
  // Eight data bits, no parity, one stop bit and no flow control in hardware or software. CLOCAL
  // ignores the carrier line, so a device that does not drive it still works.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads never block in the driver: the time limits are poll's.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, codigo) != 0 || ::cfsetospeed(&t, codigo) != 0 || ::tcsetattr(fd_, TCSANOW, &t) != 0) {
    Pon_Error(error, errno);
    return false;
  }
  // Both lines start low, and SetDtr and SetRts raise them. The result is ignored so that a device
  // without modem lines, such as a pseudo-terminal, can still be configured.
  int lineas = TIOCM_DTR | TIOCM_RTS;
  (void)::ioctl(fd_, TIOCMBIC, &lineas);
  return true;
}

// Waits up to total_ms for the first data. After that, a non-zero interval_ms alone limits each
// gap: with 1000 and 50, the first byte may take a second, and the call ends once 50 ms pass in
// silence. With an interval of 0 the total covers the whole call. A timeout is no error and
// returns the bytes read so far, perhaps 0; on an error the result is -1, but "got" still tells
// how many arrived.
int SerialPort::Read(void* buffer, std::size_t n, uint32_t total_ms, uint32_t interval_ms, int* error,
                     std::size_t* got) {
  std::size_t leidos = 0;
  if (got != nullptr) *got = 0;
  if (fd_ < 0) {
    Pon_Error(error, EBADF);
    return -1;
  }
  if (n == 0) return 0;
  // The count is returned as an int, so the request is capped to fit.
  if (n > static_cast<std::size_t>(INT_MAX)) n = INT_MAX;
  uint64_t fin_total = TickCount64() + total_ms;
  auto* destino = static_cast<unsigned char*>(buffer);
  for (;;) {
    int espera;
    if (leidos == 0 || interval_ms == 0) {
      espera = Restante(fin_total);
    } else {
      espera = static_cast<int>(interval_ms > static_cast<uint32_t>(INT_MAX) ? INT_MAX : interval_ms);
    }
    pollfd p = {fd_, POLLIN, 0};
    int r = ::poll(&p, 1, espera);
    if (r < 0) {
      if (errno == EINTR) continue;
      Pon_Error(error, errno);
      return -1;
    }
    if (r == 0) break;
    // Data is tested before the hang-up flags, so bytes that arrived before the line went are
    // still delivered.
    if ((p.revents & POLLIN) == 0) {
      // POLLHUP, POLLERR or POLLNVAL without data: the line is gone.
      Pon_Error(error, (p.revents & POLLNVAL) != 0 ? EBADF : EIO);
      return -1;
    }
    ssize_t k = ::read(fd_, destino + leidos, n - leidos);
    if (k < 0) {
      // Readiness can be gone by the time of the read; the loop then waits again.
      if (errno == EINTR || errno == EAGAIN) continue;
      Pon_Error(error, errno);
      return -1;
    }
    if (k == 0) {
      Pon_Error(error, EIO);
      return -1;
    }
    leidos += static_cast<std::size_t>(k);
    if (got != nullptr) *got = leidos;
    if (leidos >= n) break;
    // With a steady stream poll succeeds even with a wait of 0, so the total limit must be tested
    // here as well.
    if (interval_ms == 0 && Restante(fin_total) == 0) break;
  }
  return static_cast<int>(leidos);
}

// Writes first and waits only when the driver's buffer is full, so even a limit of 0 sends what
// fits at once. True means that the driver took all the bytes, not that they have left the line;
// after a failure "written" holds the part it took.
bool SerialPort::Write(const void* data, std::size_t n, uint32_t total_ms, int* error, std::size_t* written) {
  std::size_t escritos = 0;
  if (written != nullptr) *written = 0;
  if (fd_ < 0) {
    Pon_Error(error, EBADF);
    return false;
  }
  uint64_t fin = TickCount64() + total_ms;
  auto const* origen = static_cast<unsigned char const*>(data);
  while (escritos < n) {
    ssize_t k = ::write(fd_, origen + escritos, n - escritos);
    if (k > 0) {
      escritos += static_cast<std::size_t>(k);
      if (written != nullptr) *written = escritos;
      continue;
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno != EAGAIN) {
      Pon_Error(error, errno);
      return false;
    }
    int espera = Restante(fin);
    if (espera == 0) {
      Pon_Error(error, ETIMEDOUT);
      return false;
    }
    pollfd p = {fd_, POLLOUT, 0};
    // A timeout here goes round the loop: one more write is tried before the spent deadline gives
    // ETIMEDOUT.
    int r = ::poll(&p, 1, espera);
    if (r < 0 && errno != EINTR) {
      Pon_Error(error, errno);
      return false;
    }
    if (r > 0 && (p.revents & POLLOUT) == 0) {
      Pon_Error(error, (p.revents & POLLNVAL) != 0 ? EBADF : EIO);
      return false;
    }
  }
  return true;
}

// Discards what is written but not yet sent; it does not wait for it to go out.
bool SerialPort::FlushOutput(int* error) {
  if (fd_ >= 0 && ::tcflush(fd_, TCOFLUSH) == 0) return true;
  Pon_Error(error, fd_ < 0 ? EBADF : errno);
  return false;
}

bool SerialPort::FlushInput(int* error) {
  if (fd_ >= 0 && ::tcflush(fd_, TCIFLUSH) == 0) return true;
  Pon_Error(error, fd_ < 0 ? EBADF : errno);
  return false;
}

// Reading the terminal settings serves only as a probe that the device still answers; the settings
// are dropped.
bool SerialPort::Check(int* error) const {
  termios t;
  if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) return true;
  Pon_Error(error, fd_ < 0 ? EBADF : errno);
  return false;
}

namespace {

bool Linea_Modem(int fd, int linea, bool on, int* error) {
  // TIOCMBIS and TIOCMBIC touch only the given bit, so setting DTR leaves RTS as it is, and the
  // reverse.
  if (fd >= 0 && ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &linea) == 0) return true;
  Pon_Error(error, fd < 0 ? EBADF : errno);
  return false;
}

}  // namespace

bool SerialPort::SetDtr(bool on, int* error) { return Linea_Modem(fd_, TIOCM_DTR, on, error); }

bool SerialPort::SetRts(bool on, int* error) { return Linea_Modem(fd_, TIOCM_RTS, on, error); }

// The break lasts until a call with false ends it.
bool SerialPort::SetBreak(bool on, int* error) {
  if (fd_ >= 0 && ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0) return true;
  Pon_Error(error, fd_ < 0 ? EBADF : errno);
  return false;
}

// While output is suspended, written bytes stay queued, so a long Write can fill the buffer and
// time out.
bool SerialPort::SuspendOutput(bool suspend, int* error) {
  if (fd_ >= 0 && ::tcflow(fd_, suspend ? TCOOFF : TCOON) == 0) return true;
  Pon_Error(error, fd_ < 0 ? EBADF : errno);
  return false;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  (void)::ioctl(fd_, TIOCNXCL);
  (void)::flock(fd_, LOCK_UN);
  ::close(fd_);
  // Makes a second Close, such as the destructor's, do nothing; the old number may by then belong
  // to another file.
  fd_ = -1;
}

}  // namespace plat
