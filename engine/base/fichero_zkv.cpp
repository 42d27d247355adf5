#include "engine/base/fichero_zkv.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/monitor_proc.h"
#include "platform/file_system.h"

namespace {

std::atomic<TVirtualFatMultipleFiles*> g_proveedor{nullptr};

constexpr int kTrozoMonitor = 32000;
constexpr int kTrozoCopia = 4096;
constexpr int32_t kTamCache = 65536;
constexpr char kExtTemporal[] = ".$$$";

void Anyade_Error(DString* error, char const* texto) {
  if (error != nullptr) *error += texto;
}

// A save that could not be put in place at its last chance (the destructor, or the object opening
// another file) is given up: the old file is intact, and no stale temporary stays beside it.
void Borra_Temporal(TStringNomFitx const& nombre) {
  TStringNomFitx temporal(nombre);
  temporal += kExtTemporal;
  TFitxUtils::Delete_File(temporal);
}

}  // namespace

TVirtualFatMultipleFiles::~TVirtualFatMultipleFiles() = default;

// ---- Construction, opening and closing ----

TFicheroZKV::TFicheroZKV() : m_separadores(" \t\n") {}

TFicheroZKV::TFicheroZKV(TStringNomFitx const& nombre, int modo) : TFicheroZKV() {
  if (!Abre(nombre, modo, nullptr)) Lanza_Error_Texto("Error al abrir archivo");
}

TFicheroZKV::~TFicheroZKV() {
  // A writer that leaves by an exception with its file open has not finished its content: the old file
  // must stay as it was.
  if (m_fitx != nullptr && !m_duplicado && m_guardado_pendiente &&
      std::uncaught_exceptions() > m_excepciones_al_abrir) {
    Abandona_Guardado();
    return;
  }
  Cierra(nullptr);
  if (m_guardado_pendiente && m_fitx == nullptr && !Cierra(nullptr) && m_guardado_pendiente) Borra_Temporal(m_nombre);
}

void TFicheroZKV::SetVirtualFat(TVirtualFatMultipleFiles* proveedor) { g_proveedor.store(proveedor); }

TVirtualFatMultipleFiles* TFicheroZKV::GetVirtualFat() { return g_proveedor.load(); }

bool TFicheroZKV::Abierto() const { return m_datos_propios || (m_fitx != nullptr && m_fitx->Is_Open()); }

void TFicheroZKV::Crea_Bak(TStringNomFitx const& nombre, bool anyade) {
  TStringNomFitx bak(nombre);
  if (anyade) {
    bak += ".BAK";
  } else {
    bak.Cambia_Ext("BAK");
  }
  if (nombre.Verifica_Existencia_Archivo_1()) TFitxUtils::Copy_File(nombre, bak, false);
}

bool TFicheroZKV::Abre(TStringNomFitx const& nombre, int modo, DString* error) {
  // A save closed once and never committed is committed now rather than forgotten.
  if (m_fitx == nullptr && m_guardado_pendiente && !Completa_Guardado(error)) Borra_Temporal(m_nombre);
  m_nombre = nombre;
  if (m_fitx != nullptr) {
    Anyade_Error(error, " file already oppened.");
    return false;
  }
  m_modo = modo;
  m_car_anterior = 0;
  m_duplicado = false;
  m_guardado_pendiente = false;
  m_error_escritura = false;
  m_error_lectura = false;
  m_fin_lectura = false;
  m_codepage = -1;
  m_cache_detras = 0;
  m_excepciones_al_abrir = std::uncaught_exceptions();
  TStringNomFitx trabajo(nombre);

  bool lectura_pura = (modo & FZKV_READ) != 0 && (modo & (FZKV_WRITE | FZKV_READWRITE)) == 0;
  TVirtualFatMultipleFiles* proveedor = GetVirtualFat();
  DString miembro;
  bool con_miembro = false;
  if (proveedor != nullptr && lectura_pura) {
    TStringNomFitx archivo = nombre.npath();
    if (proveedor->Smell(archivo)) {
      miembro = nombre.nom_fitx_ext();
      trabajo = archivo;
      m_modo |= FZKV_HANDLE;
      bool abortar = false;
      bool flag = false;
      if (proveedor->OpenCachedFile(archivo, miembro, *this, abortar, flag, error)) {
        Posicionate64(0);
        return Termina_Apertura(modo, error);
      }
      if (abortar) return false;
      con_miembro = true;
    }
  }

  m_ini_miembro = 0;
  m_tam_miembro = 0;
  if ((m_modo & (FZKV_HANDLE | FZKV_HANDLE_CACHE)) != 0) {
    m_fitx = new TFicheroZKV_win64();
  } else {
    m_fitx = new TFicheroZKV_stdio();
  }

  if ((modo & FZKV_WRITE) != 0 && (modo & FZKV_SAFE_SAVE) == 0) {
    if ((modo & FZKV_BAK_EXT) != 0) Crea_Bak(trabajo, false);
    if ((modo & FZKV_BAK_ADD) != 0) Crea_Bak(trabajo, true);
  }
  if ((modo & FZKV_SAFE_SAVE) != 0) {
    trabajo += kExtTemporal;
    // A leftover of an earlier save is never written through (it may be a link) nor continued (a
    // read-write opening would keep its tail): the save starts on a new file.
    TFitxUtils::Delete_File(trabajo);
  }

  bool abierto = false;
  try {
    abierto = m_fitx->Open(trabajo, m_modo, error);
  } catch (...) {
    delete m_fitx;
    m_fitx = nullptr;
    throw;
  }
  if (!abierto) {
    delete m_fitx;
    m_fitx = nullptr;
    return false;
  }
  if ((modo & FZKV_SAFE_SAVE) != 0) m_guardado_pendiente = true;

  if (con_miembro) {
    Posicionate64(0);
    int modo_guardado = m_modo;
    m_modo = FZKV_HANDLE | FZKV_BINARY | FZKV_READ;
    int64_t inicio = 0;
    int64_t tam = 0;
    bool flag = false;
    bool ok = proveedor->Lee_Posiciones(*this, trabajo, miembro, inicio, tam, flag, error);
    m_modo = modo_guardado;
    int64_t tam_archivo = FileSize64();
    // A member must lie inside its archive; an index that says otherwise is damaged.
    if (!ok || inicio <= 0 || tam < 0 || inicio > tam_archivo || tam > tam_archivo - inicio) {
      Cierra(nullptr);
      return false;
    }
    m_ini_miembro = inicio;
    m_tam_miembro = tam;
    Posicionate64(0);
  }
  return Termina_Apertura(modo, error);
}

// The steps every successful opening ends with, a member served from the archive cache included.
bool TFicheroZKV::Termina_Apertura(int modo_pedido, DString* /*error*/) {
  bool lectura = (modo_pedido & FZKV_READ) != 0;
  if (lectura && (modo_pedido & FZKV_HANDLE_CACHE) != 0 && (modo_pedido & FZKV_UPDATE) == 0) {
    m_cache_detras = 0;
    SetCache(true);
  }
  if (Es_Texto()) {
    if (lectura) {
      if (!Lee_BOM()) m_codepage = 1;
    } else if ((modo_pedido & FZKV_WRITE) != 0 && (modo_pedido & FZKV_NO_BOM) == 0) {
      // Only a new text gets the mark: a read-write opening would write it over existing bytes.
      Guarda_BOM(DUString::default_codepage);
    }
  }
  if (lectura && (modo_pedido & FZKV_VERSION) != 0) *this >> m_version;
  m_lineas = 0;
  return true;
}

bool TFicheroZKV::Cierra(DString* error) {
  Libera_Cache();
  if (m_duplicado) {
    m_duplicado = false;
    m_fitx = nullptr;
    TVirtualFatMultipleFiles* proveedor = GetVirtualFat();
    if (proveedor != nullptr) proveedor->CloseDuplicate(m_nombre);
    return true;
  }
  if (m_fitx != nullptr) {
    bool ok = true;
    // What a safe save puts in place must be on the storage before the rename makes it the file.
    if (m_guardado_pendiente && !m_fitx->Sync()) ok = false;
    if (!m_fitx->Close()) ok = false;
    delete m_fitx;
    m_fitx = nullptr;
    if (!ok) m_error_escritura = true;
    return ok;
  }
  if (m_guardado_pendiente) return Completa_Guardado(error);
  return true;
}

bool TFicheroZKV::Completa_Guardado(DString* error) {
  TStringNomFitx temporal(m_nombre);
  temporal += kExtTemporal;
  if (m_error_escritura) {
    TFitxUtils::Delete_File(temporal);
    m_guardado_pendiente = false;
    if (error != nullptr) *error = "Error TFicheroZKV close 3. A write failed; the file was not replaced.";
    return false;
  }
  if (!temporal.Verifica_Existencia_Archivo_1()) {
    if (error != nullptr) *error = "Error TFicheroZKV close 1";
    return false;
  }
  // The old content is kept as ".BAK" by a copy, so the target itself is never missing: the rename
  // below replaces it in one step. Without that copy the old content would be lost, so the save stops.
  int ex = 0;
  if (m_nombre.Verifica_Existencia_Archivo_1()) {
    TStringNomFitx bak(m_nombre);
    bak += ".BAK";
    ex = 1;
    if (!TFitxUtils::Copy_File(m_nombre, bak, false)) {
      int err = errno;
      TFitxUtils::Delete_File(temporal);
      m_guardado_pendiente = false;
      if (error != nullptr) {
        char texto[64];
        std::snprintf(texto, sizeof(texto), "Error TFicheroZKV close 2. err=%d ex=2", err);
        *error = texto;
        *error += " The old file could not be kept as \"";
        *error += bak.c_str();
        *error += "\"; the file was not replaced.";
      }
      return false;
    }
  }
  DString origen = temporal.Nombre_Sistema();
  DString destino = m_nombre.Nombre_Sistema();
  // Through a link to the file it names, with that file's permission bits.
  if (plat::ReplaceFile(origen.c_str(), destino.c_str())) {
    m_guardado_pendiente = false;
    return true;
  }
  int err = errno;
  if (error != nullptr) {
    char texto[96];
    std::snprintf(texto, sizeof(texto), "Error TFicheroZKV close 2. err=%d ex=%d", err, ex);
    *error = texto;
  }
  return false;
}

void TFicheroZKV::Abandona() {
  if (m_fitx != nullptr && !m_duplicado && m_guardado_pendiente) {
    Abandona_Guardado();
    return;
  }
  if (m_guardado_pendiente && m_fitx == nullptr) {
    TStringNomFitx temporal(m_nombre);
    temporal += kExtTemporal;
    TFitxUtils::Delete_File(temporal);
    m_guardado_pendiente = false;
    return;
  }
  Cierra(nullptr);
}

void TFicheroZKV::Abandona_Guardado() {
  Libera_Cache();
  m_fitx->Close();
  delete m_fitx;
  m_fitx = nullptr;
  TStringNomFitx temporal(m_nombre);
  temporal += kExtTemporal;
  TFitxUtils::Delete_File(temporal);
  m_guardado_pendiente = false;
}

void TFicheroZKV::SetVersion(int version) {
  *this << version;
  m_version = version;
}

void TFicheroZKV::Flush() {
  if (m_fitx != nullptr) m_fitx->Flush();
}

// ---- Positions and sizes ----

void TFicheroZKV::Posicionate64(int64_t posicion) {
  if (m_datos_propios) {
    if (posicion >= 0 && posicion <= INT32_MAX) Posicionate(static_cast<int>(posicion));
    return;
  }
  // Before the start there is nothing: the position stays, as a system seek leaves it.
  if (m_fitx == nullptr || posicion < 0) return;
  m_error_lectura = false;
  if (m_cache.buffer != nullptr) {
    PosicionateCache(posicion);
    return;
  }
  m_fitx->Seek(m_ini_miembro + posicion);
}

int64_t TFicheroZKV::PosActual64() {
  if (m_datos_propios) return PosActual();
  if (m_fitx == nullptr) return 0;
  if (m_cache.buffer != nullptr) return m_cache.pos;
  return m_fitx->Tell() - m_ini_miembro;
}

int64_t TFicheroZKV::FileSize64() {
  if (m_datos_propios) return FileSize();
  if (m_fitx == nullptr) return 0;
  // An empty member is a member too: its size is 0, not the archive's.
  if (Es_Miembro()) return m_tam_miembro;
  return m_fitx->Size();
}

bool TFicheroZKV::eof() {
  if (m_fitx == nullptr) return true;
  // Pushed-back text is still to be read, even when the file itself is at its end.
  if (m_unget_pos < m_unget_len) return false;
  if (m_error_lectura) return true;
  if (Es_Miembro()) return PosActual64() >= m_tam_miembro;
  if (m_cache.buffer != nullptr) return m_cache.error || m_cache.pos >= m_cache.fin_datos;
  return m_fitx->Eof();
}

void TFicheroZKV::Skip(int n) { Posicionate64(PosActual64() + n); }

void TFicheroZKV::SetOffsets(int64_t inicio, int64_t tam) {
  m_ini_miembro = inicio;
  m_tam_miembro = tam;
}

bool TFicheroZKV::LeeBytesPos(int64_t posicion, void* buffer, int n) {
  Posicionate64(posicion);
  return LeeTokenBin(buffer, n, nullptr, -1);
}

// ---- The read cache ----

void TFicheroZKV::Libera_Cache() {
  delete[] m_cache.buffer;
  m_cache = Cache();
}

void TFicheroZKV::SetCache(bool activa) {
  if (!activa) {
    if (m_cache.buffer != nullptr) {
      // The back end takes over at the logical position.
      int64_t pos = m_cache.pos;
      Libera_Cache();
      if (m_fitx != nullptr) m_fitx->Seek(m_ini_miembro + pos);
    }
    return;
  }
  if (m_fitx == nullptr || m_cache.buffer != nullptr) return;
  int64_t pos = PosActual64();
  int64_t tam = FileSize64();
  if (tam < 0) tam = 0;
  m_cache.fin_datos = tam;
  m_cache.tam_fichero = tam;
  m_cache.error = false;
  m_cache.tam = tam < kTamCache ? static_cast<int32_t>(tam) : kTamCache;
  if (m_cache.tam < 1) m_cache.tam = 1;
  m_cache.buffer = new char[m_cache.tam];
  LoadCache(pos);
}

bool TFicheroZKV::LoadCache(int64_t p) {
  m_cache.pos = p;
  int64_t ini = p - m_cache_detras;
  if (ini < 0) ini = 0;
  int64_t fin = ini + m_cache.tam;
  if (fin > m_cache.fin_datos) fin = m_cache.fin_datos;
  if (fin <= ini) {
    ini = m_cache.fin_datos - m_cache.tam;
    if (ini < 0) ini = 0;
    fin = m_cache.fin_datos;
  }
  m_cache.ini = m_cache.fin = 0;
  if (fin <= ini) return false;
  if (!m_fitx->Seek(m_ini_miembro + ini) || !m_fitx->Read(m_cache.buffer, fin - ini)) {
    m_cache.error = true;
    return false;
  }
  m_cache.ini = ini;
  m_cache.fin = fin;
  return true;
}

void TFicheroZKV::PosicionateCache(int64_t p) {
  if (p >= m_cache.ini && p <= m_cache.fin) {
    m_cache.pos = p;
    return;
  }
  LoadCache(p);
}

// A cached read gives exactly what a plain read at the logical position gives: the bytes that exist
// up to the end of the data, true only when all n were there, the position moved past what was read.
bool TFicheroZKV::LeeCache(void* buffer, int64_t n) {
  if (n <= 0) return n == 0;
  int64_t pos = m_cache.pos;
  if (pos >= m_cache.fin_datos) return false;
  if (n < m_cache.tam) {
    if (pos < m_cache.ini || pos + n > m_cache.fin) {
      if (!LoadCache(pos)) return false;
    }
    if (pos >= m_cache.ini && pos < m_cache.fin) {
      int64_t hay = m_cache.fin - pos;
      // A window that stops short of the request without reaching the end of the data (a look-behind
      // took its room) cannot serve it: the back end reads it.
      if (hay >= n || m_cache.fin >= m_cache.fin_datos) {
        int64_t toma = hay < n ? hay : n;
        std::memcpy(buffer, m_cache.buffer + (pos - m_cache.ini), static_cast<size_t>(toma));
        m_cache.pos = pos + toma;
        return toma == n;
      }
    }
  }
  if (!m_fitx->Seek(m_ini_miembro + pos)) return false;
  int64_t resto = m_cache.fin_datos - pos;
  int64_t pide = n < resto ? n : resto;
  bool ok = m_fitx->Read(buffer, pide);
  int64_t ahora = m_fitx->Tell() - m_ini_miembro;
  m_cache.pos = ahora > pos ? ahora : pos;
  return ok && pide == n;
}

// ---- Binary blocks ----

bool TFicheroZKV::Escribe(void const* datos, int64_t n) {
  if (m_fitx == nullptr) return false;
  if (!m_fitx->Write(datos, n)) {
    m_error_escritura = true;
    return false;
  }
  return true;
}

// One read through the back end, bounded by a member's end.
bool TFicheroZKV::LeeDirecto(void* buffer, int64_t n) {
  if (m_fitx == nullptr) return false;
  if (n <= 0) return n == 0;
  if (m_cache.buffer != nullptr) return LeeCache(buffer, n);
  if (Es_Miembro()) {
    int64_t resto = m_tam_miembro - PosActual64();
    if (resto < n) {
      if (resto > 0) m_fitx->Read(buffer, resto);
      return false;
    }
  }
  return m_fitx->Read(buffer, n);
}

bool TFicheroZKV::PonTokenBin(void const* datos, int n, TMonitorProc* monitor, int trozo) {
  if (monitor == nullptr) {
    if (m_observador != nullptr) m_observador(m_observador_ctx, datos, n);
    return Escribe(datos, n);
  }
  // A cancel that came before the block is not undone by starting the monitor again.
  if (monitor->HayStop()) return false;
  if (trozo < 1) trozo = kTrozoMonitor;
  monitor->Start(n);
  char const* p = static_cast<char const*>(datos);
  for (int hecho = 0; hecho < n;) {
    int pieza = n - hecho < trozo ? n - hecho : trozo;
    if (!PonTokenBin(p + hecho, pieza, nullptr, -1)) return false;
    hecho += pieza;
    monitor->SetNpasos(hecho);
    if (monitor->HayStop()) return false;
  }
  return true;
}

bool TFicheroZKV::LeeTokenBin(void* buffer, int n, TMonitorProc* monitor, int trozo) {
  if (monitor == nullptr) {
    bool ok = LeeDirecto(buffer, n);
    if (!ok) m_error_lectura = true;
    return ok;
  }
  if (monitor->HayStop()) return false;
  if (trozo < 1) trozo = kTrozoMonitor;
  monitor->Start(n);
  char* p = static_cast<char*>(buffer);
  for (int hecho = 0; hecho < n;) {
    int pieza = n - hecho < trozo ? n - hecho : trozo;
    if (!LeeTokenBin(p + hecho, pieza, nullptr, -1)) return false;
    hecho += pieza;
    monitor->SetNpasos(hecho);
    if (monitor->HayStop()) return false;
  }
  return true;
}

bool TFicheroZKV::CopyFileData(TFicheroZKV& destino, int64_t n, TMonitorProc* monitor) {
  if (!Abierto() || !destino.Abierto()) return false;
  if (monitor != nullptr) monitor->Start(n > INT32_MAX ? INT32_MAX : static_cast<int>(n < 0 ? 0 : n));
  if (n < 0) return true;
  char buffer[kTrozoCopia];
  for (int64_t hecho = 0; hecho < n;) {
    int pieza = n - hecho < kTrozoCopia ? static_cast<int>(n - hecho) : kTrozoCopia;
    if (!LeeTokenBin(buffer, pieza, nullptr, -1)) return false;
    if (!destino.PonTokenBin(buffer, pieza, nullptr, -1)) return false;
    hecho += pieza;
    if (monitor != nullptr) monitor->Incre(pieza);
  }
  return true;
}

bool TFicheroZKV::MoveBytesEnd(int64_t desde, int64_t delta, int trozo, int64_t fin) {
  if (delta == 0) return true;
  if (m_fitx == nullptr) return false;
  if (fin < 0) fin = FileSize64();
  if (desde < 0 || desde + delta < 0) return false;
  if (fin <= desde) return true;
  if (trozo < 1) trozo = kTrozoCopia;
  int64_t total = fin - desde;
  int pieza_max = total < trozo ? static_cast<int>(total) : trozo;
  std::unique_ptr<char[]> buffer(new char[pieza_max]);
  if (delta > 0) {
    // Toward the end: from the last piece backward, so no byte is overwritten before it moved.
    for (int64_t pos = fin; pos > desde;) {
      int pieza = pos - desde < pieza_max ? static_cast<int>(pos - desde) : pieza_max;
      pos -= pieza;
      if (!LeeBytesPos(pos, buffer.get(), pieza)) return false;
      Posicionate64(pos + delta);
      if (!PonTokenBin(buffer.get(), pieza, nullptr, -1)) return false;
    }
    return true;
  }
  for (int64_t pos = desde; pos < fin;) {
    int pieza = fin - pos < pieza_max ? static_cast<int>(fin - pos) : pieza_max;
    if (!LeeBytesPos(pos, buffer.get(), pieza)) return false;
    Posicionate64(pos + delta);
    if (!PonTokenBin(buffer.get(), pieza, nullptr, -1)) return false;
    pos += pieza;
  }
  Posicionate64(fin + delta);
  std::memset(buffer.get(), 0, static_cast<size_t>(pieza_max));
  for (int64_t resto = -delta; resto > 0;) {
    int pieza = resto < pieza_max ? static_cast<int>(resto) : pieza_max;
    if (!PonTokenBin(buffer.get(), pieza, nullptr, -1)) return false;
    resto -= pieza;
  }
  return true;
}

// ---- Archive support ----

bool TFicheroZKV::CreateDuplicate(TFicheroZKV& archivo, TStringNomFitx const& nombre) {
  if (m_fitx != nullptr || archivo.m_fitx == nullptr) return false;
  m_fitx = archivo.m_fitx;
  m_duplicado = true;
  m_nombre = nombre;
  return true;
}

int64_t TFicheroZKV::GetMultipleFilePos(TStringNomFitx& nombre, int64_t& tam) {
  TVirtualFatMultipleFiles* proveedor = GetVirtualFat();
  if (proveedor == nullptr || !proveedor->Smell(nombre.npath())) return -1;
  if (!Abre(nombre, FZKV_HANDLE | FZKV_BINARY | FZKV_READ, nullptr)) return -1;
  nombre = nombre.npath();
  tam = m_tam_miembro;
  return m_ini_miembro;
}

bool TFicheroZKV::GetMultipleFileList(TStringNomFitx const& nombre, Vector<TStringNomFitx>& lista) {
  TVirtualFatMultipleFiles* proveedor = GetVirtualFat();
  if (proveedor == nullptr || !proveedor->Smell(nombre)) return false;
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_BINARY, nullptr)) return false;
  return proveedor->GetFileList(fichero, nombre, lista);
}
