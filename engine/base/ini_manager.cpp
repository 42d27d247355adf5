#include "engine/base/ini_manager.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/base/code_pages.h"
#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"

namespace {

// Changes wait this long after a write before the next one reaches the disk.
constexpr uint64_t kPausaEscrituraMs = 10000;
// Runs of line ends longer than this are cut to it when the file is read: one blank line between
// CR LF lines.
constexpr int kMaxFinesLinea = 4;

std::atomic<TRelojTick> g_reloj{nullptr};

bool Es_Fin_Linea(char c) { return c == '\r' || c == '\n'; }

bool Tiene_Fin_Linea(char const* t) { return t != nullptr && std::strpbrk(t, "\r\n") != nullptr; }

void Registra_Aviso(char const* motivo, DString const& nombre) {
  DString linea("TIniManager: ");
  linea += motivo;
  linea += " ";
  linea += nombre;
  RegistraComun(linea.c_str(), true);
}

// Valid UTF-8 throughout, with at least one character of more than one byte (pure ASCII reads the same
// in every code page).
bool Es_Utf8_Multibyte(char const* p, int32_t n) {
  bool multibyte = false;
  unsigned char const* u = reinterpret_cast<unsigned char const*>(p);
  for (int32_t i = 0; i < n;) {
    if (u[i] < 0x80) {
      ++i;
      continue;
    }
    int tomados = 1;
    bool valido = true;
    TCodePages::Decodifica_Utf8(u + i, n - i, tomados, valido);
    if (!valido) return false;
    multibyte = true;
    i += tomados;
  }
  return multibyte;
}

bool Proceso_Utf8() { return DUString::default_codepage == TCodePages::kUtf8; }

}  // namespace

TIniManager::TIniManager() : ultima_escritura_(Ahora()), secciones_(30, 30) {}

TIniManager::~TIniManager() { Flush(); }

void TIniManager::Set_Reloj(TRelojTick reloj) { g_reloj.store(reloj); }

uint64_t TIniManager::Ahora() {
  TRelojTick reloj = g_reloj.load();
  return reloj != nullptr ? reloj() : plat::TickCount64();
}

// ---- Loading ----

bool TIniManager::Lee(char const* nombre) {
  TCriticalSectionLock cierre(&cerrojo_, true);
  nombre_ = nombre;
  protegido_ = false;
  aviso_protegido_ = false;
  utf8_sin_marca_ = false;
  TStringNomFitx fichero(nombre);
  DString texto;
  if (Lee_Texto(fichero, texto, utf8_sin_marca_)) {
    Carga(texto, true);
    return true;
  }
  if (plat::GetFileInfo(fichero.Nombre_Sistema().c_str(), nullptr)) {
    protegido_ = true;
    Registra_Aviso("cannot read the settings file, so it runs on the defaults and never writes it:", nombre_);
  }
  TStringNomFitx defecto(nombre);
  defecto.Cambia_Ext("default");
  defecto.Set_Path_Exe();
  if (Lee_Texto(defecto, texto, utf8_sin_marca_)) {
    Carga(texto, true);
    return true;
  }
  Carga(DString(), false);
  return true;
}

bool TIniManager::Lee_Texto(TStringNomFitx const& nombre, DString& texto, bool& utf8) {
  utf8 = false;
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT)) return false;
  int64_t resto = f.FileSize64() - f.PosActual64();
  if (resto < 0 || resto > INT32_MAX - 16) {
    f.Cierra();
    Registra_Aviso("the settings file is too large to be one:", nombre);
    return false;
  }
  int32_t n = static_cast<int32_t>(resto);
  char* p = texto.pchar(n);
  bool ok = f.LeeTokenBin(p, n, nullptr, -1);
  p[ok ? n : 0] = 0;
  // A NUL would end the text early, and the next write would lose everything after it. It is looked
  // for in the bytes as stored: the code-page conversion below changes the text's length.
  if (ok && std::memchr(p, 0, static_cast<size_t>(n)) != nullptr) {
    Registra_Aviso("the settings file holds a NUL byte:", nombre);
    ok = false;
  }
  // Without a mark the file object reads the system code page (1); UTF-8 bytes read so would be
  // converted a second time, and the first save would keep them double-encoded for good.
  if (ok && f.GetCodepageFichero() == 1 && Es_Utf8_Multibyte(p, n)) {
    utf8 = true;
    texto.SetCodepage(TCodePages::kUtf8);
  } else if (ok) {
    f.TransformStrCodepage(texto);
  }
  f.Cierra();
  return ok;
}

bool TIniManager::Borra_y_Lee(char const* nombre) {
  TCriticalSectionLock cierre(&cerrojo_, true);
  TStringNomFitx fichero(nombre);
  if (fichero.Verifica_Existencia_Archivo()) TFitxUtils::Delete_File(fichero);
  return Lee(nombre);
}

// Takes the read text, cutting runs of more than four line ends, and indexes it in one pass.
void TIniManager::Carga(DString const& leido, bool con_texto) {
  secciones_.Clear(true);
  cambiado_ = false;
  char const* origen = leido.c_str();
  int32_t n = leido.strlen();
  texto_.Vacia();
  if (!con_texto) {
    longitud_ = 0;
    return;
  }
  // Analiza_Linea reads its line from texto_, which is written as the pass goes.
  char* t = texto_.pchar(n + 2);
  int32_t j = 0;
  int32_t inicio_linea = 0;
  int racha = 0;
  auto Pon = [&](char c) {
    if (Es_Fin_Linea(c)) {
      if (j > inicio_linea) Analiza_Linea(inicio_linea, j - inicio_linea);
      t[j++] = c;
      inicio_linea = j;
      ++racha;
      return;
    }
    if (racha > kMaxFinesLinea) {
      j -= racha - kMaxFinesLinea;
      inicio_linea = j;
    }
    racha = 0;
    t[j++] = c;
  };
  for (int32_t i = 0; i < n; ++i) Pon(origen[i]);
  if (n == 0 || !Es_Fin_Linea(origen[n - 1])) {
    Pon('\r');
    Pon('\n');
  }
  if (racha > kMaxFinesLinea) {
    j -= racha - kMaxFinesLinea;
    cambiado_ = true;
  }
  t[j] = 0;
  longitud_ = j;
  texto_.SetCodepage(leido.GetCodepage());
}

void TIniManager::Analiza_Linea(int32_t inicio, int32_t longitud) {
  char const* linea = texto_.c_str() + inicio;
  if (linea[0] == ';') return;
  if (linea[0] == '[') {
    void const* cierre = std::memchr(linea + 1, ']', static_cast<size_t>(longitud - 1));
    if (cierre == nullptr) return;
    TSeccionIni& s = secciones_.Insert_New();
    s.nombre.strncpy(linea + 1, static_cast<int>(static_cast<char const*>(cierre) - (linea + 1)));
    s.cabecera = inicio;
    return;
  }
  if (longitud > 1 && std::memchr(linea + 1, '=', static_cast<size_t>(longitud - 1)) != nullptr &&
      secciones_.Count() > 0) {
    secciones_[secciones_.Count() - 1].claves.Add(&inicio);
  }
}

// ---- Lookups ----

int32_t TIniManager::Busca_Seccion(char const* seccion) const {
  for (int32_t i = 0; i < secciones_.Count(); ++i) {
    if (secciones_[i].nombre == seccion) return i;
  }
  return -1;
}

int32_t TIniManager::Busca_Clave(int32_t seccion, char const* clave, int32_t& valor_ini,
                                 int32_t& valor_fin) const {
  // A key with a line end in it would be compared across two lines.
  if (clave == nullptr || Tiene_Fin_Linea(clave)) return -1;
  size_t k = std::strlen(clave);
  char const* t = texto_.c_str();
  Vector<int32_t> const& claves = secciones_[seccion].claves;
  for (int32_t i = 0; i < claves.Count(); ++i) {
    char const* linea = t + claves[i];
    if (std::strncmp(linea, clave, k) != 0) continue;
    char const* p = linea + k;
    while (*p == ' ') ++p;
    if (*p != '=') continue;
    ++p;
    while (*p == ' ') ++p;
    char const* fin = p;
    while (*fin != 0 && !Es_Fin_Linea(*fin)) ++fin;
    valor_ini = static_cast<int32_t>(p - t);
    valor_fin = static_cast<int32_t>(fin - t);
    return i;
  }
  return -1;
}

DString TIniManager::En_Texto(char const* t) const {
  DString r(t);
  if (utf8_sin_marca_ && !Proceso_Utf8() && !r.IsEmpty()) {
    r.SetCodepage(DUString::default_codepage);
    r.ChangeCodepage(TCodePages::kUtf8);
  }
  return r;
}

bool TIniManager::GetPrivateProfileString(DString& texto, char const* seccion, char const* clave) {
  TCriticalSectionLock cierre(&cerrojo_, true);
  if (utf8_sin_marca_ && !Proceso_Utf8()) {
    DString s_utf8 = En_Texto(seccion);
    DString c_utf8 = En_Texto(clave);
    int32_t s = Busca_Seccion(s_utf8.c_str());
    if (s < 0) return false;
    int32_t ini = 0;
    int32_t fin = 0;
    if (Busca_Clave(s, c_utf8.c_str(), ini, fin) < 0) return false;
    DString valor;
    valor.strncpy(texto_.c_str() + ini, fin - ini);
    valor.SetCodepage(TCodePages::kUtf8);
    valor.ChangeCodepage(-1);
    texto = valor;
    return true;
  }
  int32_t s = Busca_Seccion(seccion);
  if (s < 0) return false;
  int32_t ini = 0;
  int32_t fin = 0;
  if (Busca_Clave(s, clave, ini, fin) < 0) return false;
  texto.strncpy(texto_.c_str() + ini, fin - ini);
  return true;
}

// ---- Changes ----

void TIniManager::Desplaza(int32_t seccion, int32_t clave, int32_t n) {
  for (int32_t s = seccion; s < secciones_.Count(); ++s) {
    TSeccionIni& sec = secciones_[s];
    int32_t desde = 0;
    if (s == seccion && clave >= 0) {
      desde = clave;
    } else {
      sec.cabecera += n;
    }
    for (int32_t k = desde; k < sec.claves.Count(); ++k) sec.claves[k] += n;
  }
}

void TIniManager::WritePrivateProfileString(char const* seccion, char const* clave, char const* valor) {
  TCriticalSectionLock cierre(&cerrojo_, true);
  if (seccion == nullptr) seccion = "";
  if (valor == nullptr) valor = "";
  DString s_utf8, c_utf8, v_utf8;
  if (utf8_sin_marca_ && !Proceso_Utf8()) {
    s_utf8 = En_Texto(seccion);
    c_utf8 = En_Texto(clave);
    v_utf8 = En_Texto(valor);
    seccion = s_utf8.c_str();
    if (clave != nullptr) clave = c_utf8.c_str();
    valor = v_utf8.c_str();
  }
  bool clave_mala = clave == nullptr || clave[0] == 0 || clave[0] == ' ' || clave[0] == '[' || clave[0] == ';' ||
                    std::strchr(clave, '=') != nullptr || Tiene_Fin_Linea(clave);
  if (clave_mala || Tiene_Fin_Linea(seccion) || std::strchr(seccion, ']') != nullptr || Tiene_Fin_Linea(valor)) {
    DString motivo("refused a setting that would not read back as one line: [");
    motivo += seccion;
    motivo += "] ";
    motivo += clave != nullptr ? clave : "";
    Registra_Aviso(motivo.c_str(), nombre_);
    return;
  }
  DString linea(clave);
  linea += '=';
  linea += valor;
  int32_t s = Busca_Seccion(seccion);
  if (s < 0) {
    TSeccionIni& nueva = secciones_.Insert_New();
    nueva.nombre = seccion;
    nueva.cabecera = longitud_;
    DString cabecera("[");
    cabecera += seccion;
    cabecera += "]\r\n";
    texto_ += cabecera;
    longitud_ += cabecera.strlen();
    nueva.claves.Add(&longitud_);
    linea += "\r\n";
    texto_ += linea;
    longitud_ += linea.strlen();
    Marca_Cambio();
    return;
  }
  int32_t ini = 0;
  int32_t fin = 0;
  int32_t k = Busca_Clave(s, clave, ini, fin);
  if (k < 0) {
    linea += "\r\n";
    int32_t n = linea.strlen();
    int32_t posicion = longitud_;
    if (s + 1 < secciones_.Count()) {
      // Just before the next header, so the key stays in its section after the comments that close it.
      posicion = secciones_[s + 1].cabecera;
      texto_.Inserta(linea.c_str(), posicion);
      Desplaza(s + 1, -1, n);
    } else {
      texto_ += linea;
    }
    longitud_ += n;
    secciones_[s].claves.Add(&posicion);
    Marca_Cambio();
    return;
  }
  if (fin - ini == static_cast<int32_t>(std::strlen(valor)) &&
      std::memcmp(texto_.c_str() + ini, valor, static_cast<size_t>(fin - ini)) == 0) {
    return;
  }
  // The line is rewritten without the blanks a hand edit may have put around "="; its line end stays.
  int32_t inicio_linea = secciones_[s].claves[k];
  int32_t viejo = fin - inicio_linea;
  int32_t n = linea.strlen();
  texto_.Elimina(inicio_linea, viejo);
  texto_.Inserta(linea.c_str(), inicio_linea);
  longitud_ += n - viejo;
  Desplaza(s, k + 1, n - viejo);
  Marca_Cambio();
}

void TIniManager::Marca_Cambio() {
  cambiado_ = true;
  int64_t pasado = static_cast<int64_t>(Ahora() - ultima_escritura_);
  if (pasado > static_cast<int64_t>(kPausaEscrituraMs)) Flush();
}

bool TIniManager::Fichero_Es_El_Texto(TStringNomFitx const& nombre) const {
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) return false;
  int64_t n = f.FileSize64();
  bool igual = false;
  // The text, after the byte-order mark the file object may have put before it.
  if (n >= longitud_ && n <= static_cast<int64_t>(longitud_) + 3) {
    DString leido;
    char* p = leido.pchar(static_cast<int>(n));
    if (f.LeeTokenBin(p, static_cast<int>(n), nullptr, -1)) {
      int64_t marca = n - longitud_;
      igual = std::memcmp(p + marca, texto_.c_str(), static_cast<size_t>(longitud_)) == 0;
    }
  }
  f.Cierra();
  return igual;
}

bool TIniManager::Flush(DString* informe) {
  TCriticalSectionLock cierre(&cerrojo_, true);
  if (!cambiado_) return true;
  if (protegido_) {
    if (!aviso_protegido_) {
      aviso_protegido_ = true;
      Registra_Aviso("changes stay in memory: the settings file could not be read, so it is not written:",
                     nombre_);
    }
    return false;
  }
  TStringNomFitx nombre(nombre_);
  DString error;
  bool ok;
  {
    TFicheroZKV f;
    int modo = FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE;
    if (utf8_sin_marca_) modo |= FZKV_NO_BOM;
    if (!f.Abre(nombre, modo, &error)) {
      Registra_Aviso("cannot write the settings file, which keeps its old content:", nombre_);
      if (informe != nullptr) *informe = DString("cannot write the settings file, which keeps its old content: ") + nombre_;
      return false;
    }
    ok = longitud_ == 0 || f.PonTokenBin(texto_.c_str(), longitud_, nullptr, -1);
    // The first close ends the data, the second puts it in place of the old file.
    ok = f.Cierra(&error) && ok;
    ok = f.Cierra(&error) && ok;
  }
  if (!ok && Fichero_Es_El_Texto(nombre)) {
    // The file object tries the replacement once more as it goes, and that try put the text in place.
    DString motivo("the settings file was replaced at the second try (");
    motivo += error;
    motivo += "):";
    Registra_Aviso(motivo.c_str(), nombre_);
    ok = true;
  }
  if (!ok) {
    // The safe save leaves the old file as it was; the new text may wait beside it.
    TStringNomFitx temporal(nombre);
    temporal += ".$$$";
    DString motivo("the settings file was not replaced (");
    motivo += error;
    motivo += "): it keeps its old content, the changes stay in memory for the next flush";
    if (temporal.Verifica_Existencia_Archivo_1()) {
      motivo += ", and the new text waits in ";
      motivo += temporal;
    }
    motivo += ";";
    if (informe != nullptr) {
      *informe = motivo;
      *informe += " ";
      *informe += nombre_;
    }
    Registra_Aviso(motivo.c_str(), nombre_);
    return false;
  }
  cambiado_ = false;
  ultima_escritura_ = Ahora();
  return true;
}

// ---- State ----

DString TIniManager::Texto() {
  TCriticalSectionLock cierre(&cerrojo_, true);
  return texto_;
}

bool TIniManager::Cambiado() {
  TCriticalSectionLock cierre(&cerrojo_, true);
  return cambiado_;
}

bool TIniManager::Protegido() {
  TCriticalSectionLock cierre(&cerrojo_, true);
  return protegido_;
}

DString TIniManager::Nombre() {
  TCriticalSectionLock cierre(&cerrojo_, true);
  return nombre_;
}
