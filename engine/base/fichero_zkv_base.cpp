#include "engine/base/fichero_zkv_base.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "platform/file_system.h"

namespace {

constexpr char kErrorAbriendo[] = "Error Opening File.";
constexpr size_t kBufferLectura = 65536;

void Asigna_Error(DString* error) {
  if (error != nullptr) *error = kErrorAbriendo;
}

}  // namespace

// ---- TFicheroZKV_Base ----

TFicheroZKV_Base::~TFicheroZKV_Base() = default;

bool TFicheroZKV_Base::Read(void*, int64_t) { return false; }
bool TFicheroZKV_Base::Write(void const*, int64_t) { return false; }
bool TFicheroZKV_Base::Seek(int64_t) { return false; }
bool TFicheroZKV_Base::Eof() { return true; }
int64_t TFicheroZKV_Base::Tell() { return 0; }

bool TFicheroZKV_Base::Calcula_Acces_y_Mode_win32(int modo, AccesoWin32* acceso) {
  *acceso = AccesoWin32();
  switch (modo & (FZKV_READ | FZKV_WRITE | FZKV_READWRITE)) {
    case FZKV_READ:
      acceso->leer = true;
      acceso->creacion = Creacion::kAbrirExistente;
      break;
    case FZKV_WRITE:
      acceso->escribir = true;
      acceso->creacion = Creacion::kCrearSiempre;
      break;
    case FZKV_READWRITE:
      acceso->leer = acceso->escribir = true;
      acceso->creacion = Creacion::kAbrirSiempre;
      break;
    default:
      return false;
  }
  if ((modo & FZKV_UPDATE) != 0) acceso->leer = acceso->escribir = true;
  acceso->compartir_lectura = !acceso->escribir;
  return true;
}

// ---- TFicheroZKV_stdio ----

TFicheroZKV_stdio::~TFicheroZKV_stdio() { Close(); }

bool TFicheroZKV_stdio::Open(TStringNomFitx const& nombre, int modo, DString* error) {
  Close();
  bool actualiza = (modo & FZKV_UPDATE) != 0;
  DString sistema = nombre.Nombre_Sistema();
  switch (modo & (FZKV_READ | FZKV_WRITE | FZKV_READWRITE)) {
    case FZKV_READ:
      m_fichero = plat::OpenFile(sistema.c_str(), actualiza ? "r+b" : "rb");
      break;
    case FZKV_WRITE:
      m_fichero = plat::OpenFile(sistema.c_str(), actualiza ? "w+b" : "wb");
      break;
    case FZKV_READWRITE: {
      // Reading and writing at the position, created when missing: an "a" stream would move every
      // write to the end and could not read at all.
      int fd = plat::OpenFd(sistema.c_str(), O_RDWR | O_CREAT);
      if (fd >= 0) {
        m_fichero = fdopen(fd, "r+b");
        if (m_fichero == nullptr) close(fd);
      }
      break;
    }
    default:
      Lanza_Error_Texto("Error en TFicheroZKV::Abre");
  }
  m_ultima = Ultima::kNada;
  if (m_fichero == nullptr) {
    Asigna_Error(error);
    return false;
  }
  // Readers go through files front to back: a larger buffer costs one system call per 64 KiB
  // instead of one per block.
  if ((modo & (FZKV_READ | FZKV_WRITE | FZKV_READWRITE)) == FZKV_READ) setvbuf(m_fichero, nullptr, _IOFBF, kBufferLectura);
  return true;
}

bool TFicheroZKV_stdio::Close() {
  if (m_fichero == nullptr) return true;
  bool ok = std::fclose(m_fichero) == 0;
  m_fichero = nullptr;
  return ok;
}

void TFicheroZKV_stdio::Cambia_A(Ultima op) {
  if (m_ultima != Ultima::kNada && m_ultima != op) fseeko(m_fichero, 0, SEEK_CUR);
  m_ultima = op;
}

bool TFicheroZKV_stdio::Read(void* buffer, int64_t n) {
  if (m_fichero == nullptr) return false;
  if (n <= 0) return n == 0;
  Cambia_A(Ultima::kLectura);
  if (n == 1) {
    // A stream belongs to one file object, which is used by one thread at a time.
    int c = getc_unlocked(m_fichero);
    if (c == EOF) return false;
    *static_cast<unsigned char*>(buffer) = static_cast<unsigned char>(c);
    return true;
  }
  return std::fread(buffer, 1, static_cast<size_t>(n), m_fichero) == static_cast<size_t>(n);
}

bool TFicheroZKV_stdio::Write(void const* datos, int64_t n) {
  if (m_fichero == nullptr) return false;
  if (n <= 0) return n == 0;
  Cambia_A(Ultima::kEscritura);
  return plat::WriteBytes(m_fichero, datos, static_cast<size_t>(n));
}

bool TFicheroZKV_stdio::Seek(int64_t posicion) {
  if (m_fichero == nullptr || posicion < 0) return false;
  m_ultima = Ultima::kNada;
  return fseeko(m_fichero, static_cast<off_t>(posicion), SEEK_SET) == 0;
}

bool TFicheroZKV_stdio::Eof() { return m_fichero == nullptr || feof(m_fichero) != 0; }

int64_t TFicheroZKV_stdio::Tell() { return m_fichero == nullptr ? 0 : static_cast<int64_t>(ftello(m_fichero)); }

int64_t TFicheroZKV_stdio::Size() {
  if (m_fichero == nullptr) return -1;
  // The size of the descriptor once pending writes are out: the same answer as seeking to the end and
  // back, without throwing away the read buffer.
  if (m_ultima == Ultima::kEscritura) std::fflush(m_fichero);
  struct stat st;
  if (fstat(fileno(m_fichero), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

void TFicheroZKV_stdio::Flush() {
  if (m_fichero != nullptr) std::fflush(m_fichero);
}

bool TFicheroZKV_stdio::Sync() {
  if (m_fichero == nullptr) return false;
  return std::fflush(m_fichero) == 0 && fsync(fileno(m_fichero)) == 0;
}

char const* TFicheroZKV_stdio::Ventana(int64_t& n) {
  n = 0;
#if defined(__GLIBC__)
  // What getc would hand out next, as glibc keeps it in the stream (gnulib's freadptr reads the same
  // fields). After a write the stream must first be repositioned, which the byte-wise read does.
  if (m_fichero == nullptr || m_ultima == Ultima::kEscritura) return nullptr;
  n = m_fichero->_IO_read_end - m_fichero->_IO_read_ptr;
  if (n > 0) return m_fichero->_IO_read_ptr;
  n = 0;
#endif
  return nullptr;
}

void TFicheroZKV_stdio::Consume(int64_t m) {
#if defined(__GLIBC__)
  if (m_fichero == nullptr || m <= 0) return;
  m_fichero->_IO_read_ptr += m;
  m_ultima = Ultima::kLectura;
#else
  (void)m;
#endif
}

// ---- TFicheroZKV_win64 ----

TFicheroZKV_win64::~TFicheroZKV_win64() { Close(); }

bool TFicheroZKV_win64::Open(TStringNomFitx const& nombre, int modo, DString* error) {
  Close();
  AccesoWin32 acceso;
  if (!Calcula_Acces_y_Mode_win32(modo, &acceso)) {
    Asigna_Error(error);
    return false;
  }
  int flags = acceso.leer && acceso.escribir ? O_RDWR : acceso.escribir ? O_WRONLY : O_RDONLY;
  if (acceso.creacion == Creacion::kCrearSiempre) flags |= O_CREAT | O_TRUNC;
  if (acceso.creacion == Creacion::kAbrirSiempre) flags |= O_CREAT;
  DString sistema = nombre.Nombre_Sistema();
  // Truncation waits for the lock, so a file another handle holds is never emptied under it.
  int fd = plat::OpenFd(sistema.c_str(), flags & ~O_TRUNC);
  if (fd < 0) {
    Asigna_Error(error);
    return false;
  }
  // The sharing rule of the handle: readers share with readers, a writer with nobody.
  if (flock(fd, (acceso.compartir_lectura ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 ||
      ((flags & O_TRUNC) != 0 && ftruncate(fd, 0) != 0)) {
    close(fd);
    Asigna_Error(error);
    return false;
  }
  m_handle = fd;
  m_tam_abierto = Size();
  return true;
}

bool TFicheroZKV_win64::Close() {
  if (m_handle < 0) return true;
  bool ok = close(m_handle) == 0;
  m_handle = -1;
  return ok;
}

bool TFicheroZKV_win64::Read(void* buffer, int64_t n) {
  if (m_handle < 0) return false;
  char* p = static_cast<char*>(buffer);
  int64_t hecho = 0;
  while (hecho < n) {
    ssize_t r = read(m_handle, p + hecho, static_cast<size_t>(n - hecho));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    hecho += r;
  }
  return hecho == n;
}

bool TFicheroZKV_win64::Write(void const* datos, int64_t n) {
  if (m_handle < 0) return false;
  if (n <= 0) return n == 0;
  if (plat::FileFaultNow(plat::FileFault::kWrite)) return false;
  char const* p = static_cast<char const*>(datos);
  int64_t hecho = 0;
  while (hecho < n) {
    ssize_t r = write(m_handle, p + hecho, static_cast<size_t>(n - hecho));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    hecho += r;
  }
  return true;
}

bool TFicheroZKV_win64::Seek(int64_t posicion) {
  if (m_handle < 0 || posicion < 0) return false;
  return lseek(m_handle, static_cast<off_t>(posicion), SEEK_SET) == static_cast<off_t>(posicion);
}

bool TFicheroZKV_win64::Eof() { return m_handle < 0 || Tell() >= m_tam_abierto; }

int64_t TFicheroZKV_win64::Tell() {
  if (m_handle < 0) return 0;
  off_t p = lseek(m_handle, 0, SEEK_CUR);
  return p < 0 ? 0 : static_cast<int64_t>(p);
}

int64_t TFicheroZKV_win64::Size() {
  if (m_handle < 0) return -1;
  struct stat st;
  if (fstat(m_handle, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool TFicheroZKV_win64::Sync() { return m_handle >= 0 && fsync(m_handle) == 0; }
