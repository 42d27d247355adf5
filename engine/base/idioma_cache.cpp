// The cache "idioma.fst" of the language tables: the finished texts of the selected language, so that
// a start does not read the UTF-16 file character by character. All numbers are little-endian:
//
//   int32 254 | int32 mtime seconds | int32 mtime nanoseconds | int32 language | int32 source size |
//   int32 first choice | int32 code page | int32 sections | keyboard (u16 n, n bytes, NUL) |
//   int32 flags (bit 0 forced code page, bit 1 right to left) |
//   per section: u16 line count, per line: i16 L, L bytes and NUL, i16 -1 (an empty spare field) |
//   end mark (u16 8, "3.141592", NUL) | short name of the language (u16 n, n bytes, NUL)
//
// The two header words that older caches leave 0 hold the language file's modification time, so an
// edit that keeps the file's size still invalidates the cache. The short name follows the end mark:
// it is not part of the tables but would otherwise fall back to "eng" on every cached start.

#include <cstring>
#include <memory>

#include "engine/base/code_pages.h"
#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def.h"
#include "engine/base/registra.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"

namespace {

constexpr int32_t kMarca = 254;
constexpr char const* kMarcaFinal = "3.141592";
constexpr int kBytesCabecera = 32;
// A line is at least its length, a NUL-less empty text and the spare length.
constexpr int64_t kBytesMinimosLinea = 4;
// Texts are read back with a signed 16-bit length.
constexpr int kMaxBytesLinea = 32766;

struct Fecha {
  uint32_t segundos = 0;
  uint32_t nanosegundos = 0;
};

Fecha Fecha_Fichero(TStringNomFitx const& nombre) {
  Fecha fecha;
  plat::FileInfo info;
  if (plat::GetFileInfo(nombre.Nombre_Sistema().c_str(), &info)) {
    fecha.segundos = static_cast<uint32_t>(info.mtime_sec);
    fecha.nanosegundos = static_cast<uint32_t>(info.mtime_nsec);
  }
  return fecha;
}

void Pon_32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t Lee_32(unsigned char const* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Every write of the cache goes through here, so that one failed write fails the whole cache.
class Escritor {
 public:
  explicit Escritor(TFicheroZKV& fichero) : fichero_(fichero) {}

  void Bytes(void const* datos, int n) { ok = ok && fichero_.GuardaBytes(datos, n); }
  void U16(uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    Bytes(b, 2);
  }
  void I32(int32_t v) {
    unsigned char b[4];
    Pon_32(b, static_cast<uint32_t>(v));
    Bytes(b, 4);
  }
  // The file object's binary string: u16 length, the bytes, a NUL.
  void Cadena(DString const& texto) {
    int n = texto.strlen();
    if (n > kMaxBytesLinea) {
      ok = false;
      return;
    }
    U16(static_cast<uint16_t>(n));
    Bytes(texto.c_str(), n + 1);
  }

  bool ok = true;

 private:
  TFicheroZKV& fichero_;
};

// Reads with every length checked against what remains of the file.
class Lector {
 public:
  explicit Lector(TFicheroZKV& fichero) : fichero_(fichero), tam_(fichero.FileSize64()) {}

  int64_t Resto() { return tam_ - fichero_.PosActual64(); }
  bool Bytes(void* buffer, int64_t n) {
    if (n < 0 || n > Resto()) return false;
    return n == 0 || fichero_.LeeBytes(buffer, static_cast<int>(n));
  }
  bool U16(uint16_t& v) {
    unsigned char b[2];
    if (!Bytes(b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool I16(int16_t& v) {
    uint16_t u;
    if (!U16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
  }
  bool I32(int32_t& v) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    v = static_cast<int32_t>(Lee_32(b));
    return true;
  }
  // n bytes whose text ends at the first NUL.
  bool Texto(DString& texto, int64_t n) {
    if (n < 0 || n > Resto()) return false;
    texto.Vacia();
    if (n == 0) return true;
    char* p = texto.pchar(static_cast<int>(n));
    if (!fichero_.LeeBytes(p, static_cast<int>(n))) return false;
    p[n] = 0;
    return true;
  }
  bool Cadena(DString& texto) {
    uint16_t n;
    return U16(n) && Texto(texto, static_cast<int64_t>(n) + 1);
  }
  bool Salta(int64_t n) {
    if (n < 0 || n > Resto()) return false;
    fichero_.Posicionate64(fichero_.PosActual64() + n);
    return true;
  }

 private:
  TFicheroZKV& fichero_;
  int64_t tam_;
};

}  // namespace

TStringNomFitx TIdiomaDef::Nombre_Cache() const {
  TStringNomFitx nombre("idioma.fst");
  nombre.Set_Path_AppData();
  return nombre;
}

bool TIdiomaDef::Grava_Fast(DString& error) {
  TStringNomFitx nombre = Nombre_Cache();
  TFicheroZKV fichero;
  bool ok = fichero.Abre(nombre, FZKV_WRITE | FZKV_BINARY);
  if (ok) {
    Fecha fecha = Fecha_Fichero(nombre_fichero_);
    unsigned char cabecera[kBytesCabecera];
    Pon_32(cabecera, kMarca);
    Pon_32(cabecera + 4, fecha.segundos);
    Pon_32(cabecera + 8, fecha.nanosegundos);
    Pon_32(cabecera + 12, static_cast<uint32_t>(idioma_));
    Pon_32(cabecera + 16, static_cast<uint32_t>(TFitxUtils::Get_File_Size(nombre_fichero_)));
    Pon_32(cabecera + 20, static_cast<uint32_t>(primera_opcion_));
    Pon_32(cabecera + 24, static_cast<uint32_t>(idiomas.codepage));
    Pon_32(cabecera + 28, static_cast<uint32_t>(secciones.Count()));
    Escritor escritor(fichero);
    escritor.Bytes(cabecera, kBytesCabecera);
    escritor.Cadena(idiomas.teclado);
    escritor.I32((idiomas.codepage_forzado != 0 ? 1 : 0) | (idiomas.derecha_izquierda ? 2 : 0));
    for (int32_t s = 0; s < secciones.Count() && escritor.ok; ++s) {
      TIdiomaSeccion& seccion = secciones[s];
      if (seccion.lineas.Count() > 0xFFFF) {
        escritor.ok = false;
        break;
      }
      escritor.U16(static_cast<uint16_t>(seccion.lineas.Count()));
      for (int32_t i = 0; i < seccion.lineas.Count() && escritor.ok; ++i) {
        DString const* texto = seccion.Texto(i);
        escritor.Cadena(texto != nullptr ? *texto : DString());
        escritor.U16(0xFFFF);
      }
    }
    escritor.Cadena(DString(kMarcaFinal));
    escritor.Cadena(idiomas.corto);
    ok = escritor.ok;
    ok = fichero.Cierra() && ok;
    // A cache cut short would only be refused later; better none at all.
    if (!ok) TFitxUtils::Delete_File(nombre);
  }
  if (!ok) {
    error = "Error creating file: ";
    error << nombre;
  }
  return ok;
}

bool TIdiomaDef::Lee_Fast(bool relajado) {
  uint32_t inicio = plat::TickCount();
  TFicheroZKV fichero;
  if (!fichero.Abre(Nombre_Cache(), FZKV_READ | FZKV_BINARY | FZKV_HANDLE_CACHE)) return false;
  try {
    Lector lector(fichero);
    unsigned char cabecera[kBytesCabecera];
    if (!lector.Bytes(cabecera, kBytesCabecera)) return false;
    if (static_cast<int32_t>(Lee_32(cabecera)) != kMarca) return false;
    int32_t idioma = static_cast<int32_t>(Lee_32(cabecera + 12));
    uint32_t tam = Lee_32(cabecera + 16);
    int32_t opcion = static_cast<int32_t>(Lee_32(cabecera + 20));
    int32_t codepage = static_cast<int32_t>(Lee_32(cabecera + 24));
    int32_t num_secciones = static_cast<int32_t>(Lee_32(cabecera + 28));
    DString teclado;
    int32_t flags = 0;
    if (!lector.Cadena(teclado) || !lector.I32(flags)) return false;
    if (!relajado) {
      Fecha fecha = Fecha_Fichero(nombre_fichero_);
      if (Lee_32(cabecera + 4) != fecha.segundos || Lee_32(cabecera + 8) != fecha.nanosegundos) return false;
      if (tam != static_cast<uint32_t>(TFitxUtils::Get_File_Size(nombre_fichero_))) return false;
      if (idioma != idioma_ || opcion != primera_opcion_) return false;
    }
    // Also without the language file: a cache lacking a section would leave it without texts.
    if (num_secciones != secciones.Count()) return false;
    if (idiomas.codepage_forzado != 0) {
      if (codepage != idiomas.codepage_forzado) return false;
    } else if ((flags & 1) != 0) {
      return false;
    }

    // Everything is read before anything is replaced, so a refused cache leaves the tables as they were.
    int32_t n = secciones.Count();
    std::unique_ptr<VectorQ<DString>[]> textos(new VectorQ<DString>[static_cast<size_t>(n)]);
    for (int32_t s = 0; s < n; ++s) {
      uint16_t lineas;
      if (!lector.U16(lineas)) return false;
      // Built-in lines have objects that others point at; a cache without them is not taken.
      if (lineas < secciones[s].Minimo_Lineas()) return false;
      if (static_cast<int64_t>(lineas) * kBytesMinimosLinea > lector.Resto()) return false;
      for (int32_t i = 0; i < lineas; ++i) {
        int16_t longitud;
        if (!lector.I16(longitud) || longitud + 1 < 0) return false;
        DString& texto = textos[s].New_Item();
        if (!lector.Texto(texto, longitud + 1)) return false;
        int16_t extra;
        if (!lector.I16(extra) || extra + 1 < 0 || !lector.Salta(extra + 1)) return false;
      }
    }
    DString marca;
    if (!lector.Cadena(marca) || marca != kMarcaFinal) return false;
    DString corto;
    bool hay_corto = lector.Resto() > 0 && lector.Cadena(corto);

    idiomas.teclado = teclado;
    idiomas.teclado.SetCodepage(TCodePages::kUtf8);
    idiomas.Olvida_Teclado_UTF16();
    idiomas.derecha_izquierda = (flags & 2) != 0;
    idiomas.codepage = codepage;
    if (codepage != 0) DUString::default_codepage = codepage;
    if (hay_corto) idiomas.corto = corto;
    for (int32_t s = 0; s < n; ++s) {
      TIdiomaSeccion& seccion = secciones[s];
      seccion.Ajusta_Lineas(textos[s].Count());
      for (int32_t i = 0; i < textos[s].Count(); ++i) seccion.lineas[i].texto = textos[s][i];
    }
  } catch (TErrorTexto const&) {
    return false;
  }
  DString linea("FAST LEIDO OK!! ");
  linea << static_cast<int>(plat::TickCount() - inicio);
  RegistraComun(linea.c_str(), false);
  return true;
}
