#include "engine/base/zip_member_file.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/code_pages.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/registra.h"
#include "platform/file_system.h"

namespace {

constexpr uLong kFlagUtf8 = 0x800;
constexpr uLong kFlagCifrado = 0x1;
constexpr int kCodepageAnsi = 1;
constexpr char kExtParcial[] = ".$$$";

// ---- Error texts ----

void Error(DString* error, char const* que, TStringNomFitx const& archivo, char const* miembro = nullptr) {
  if (error == nullptr) return;
  *error = que;
  if (miembro != nullptr) {
    *error += " \"";
    *error += miembro;
    *error += "\" in";
  }
  *error += " \"";
  *error += archivo.c_str();
  *error += "\"";
}

// ---- Names ----

// The whole text is well-formed UTF-8 and holds at least one multi-byte character.
bool Es_Utf8_Multibyte(char const* texto) {
  unsigned char const* p = reinterpret_cast<unsigned char const*>(texto);
  int n = static_cast<int>(std::strlen(texto));
  bool multibyte = false;
  for (int i = 0; i < n;) {
    int tomados;
    bool valido;
    TCodePages::Decodifica_Utf8(p + i, n - i, tomados, valido);
    if (!valido) return false;
    multibyte = multibyte || tomados > 1;
    i += tomados;
  }
  return multibyte;
}

// A stored name in the code page asked for (below 0: the program's).
DString Nombre_Legible(char const* guardado, bool utf8, int codepage) {
  DString nombre(guardado);
  nombre.SetCodepage(utf8 || Es_Utf8_Multibyte(guardado) ? TCodePages::kUtf8 : kCodepageAnsi, codepage);
  return nombre;
}

// ---- Zip files ----

struct CierraZip {
  void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, CierraZip>;

Zip Abre_Zip(TStringNomFitx const& nombre) {
  std::string ruta = plat::SystemName(nombre.Nombre_Sistema().c_str());
  return Zip(unzOpen64(ruta.c_str()));
}

// The current member's information and stored name.
bool Info_Actual(unzFile zip, unz_file_info64& info, DString& nombre) {
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  char* texto = nombre.pcharF(static_cast<int>(info.size_filename) + 1);
  if (unzGetCurrentFileInfo64(zip, &info, texto, info.size_filename + 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  texto[info.size_filename] = 0;
  return true;
}

// Info_Actual that names the damage.
bool Info_Actual(unzFile zip, unz_file_info64& info, DString& nombre, TStringNomFitx const& nombre_zip,
                 DString* error) {
  if (Info_Actual(zip, info, nombre)) return true;
  Error(error, "Damaged directory of zip", nombre_zip);
  return false;
}

DString Nombre_Legible(unz_file_info64 const& info, DString const& guardado, int codepage) {
  return Nombre_Legible(guardado.c_str(), (info.flag & kFlagUtf8) != 0, codepage);
}

// Makes the member whose name equals `buscado` (ASCII case ignored, both in the code page `codepage`)
// the current one.
bool Localiza(unzFile zip, DString const& buscado, int codepage) {
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    DString guardado;
    if (!Info_Actual(zip, info, guardado)) return false;
    DString nombre = Nombre_Legible(info, guardado, codepage);
    if (nombre.Strcmpi(buscado.c_str()) == 0) return true;
  }
  return false;
}

// ---- Files written whole or not at all ----

// Writes under the final name plus ".$$$" and puts the file in place only when Confirma is reached.
class TSalidaParcial {
 public:
  explicit TSalidaParcial(TStringNomFitx const& final) : final_(final), parcial_(final) { parcial_ += kExtParcial; }
  ~TSalidaParcial() {
    if (fichero_.Abierto()) {
      fichero_.Cierra();
      TFitxUtils::Delete_File(parcial_);
    }
  }

  // A leftover of an earlier extraction is removed, never written through: it may be a link.
  bool Abre() {
    TFitxUtils::Delete_File(parcial_);
    return fichero_.Abre(parcial_, FZKV_WRITE | FZKV_BINARY | FZKV_HANDLE);
  }
  bool Escribe(void const* datos, int n) { return n <= 0 || fichero_.GuardaBytes(datos, n); }
  bool Confirma() {
    bool ok = fichero_.Cierra();
    if (ok) ok = plat::RenameFile(parcial_.Nombre_Sistema().c_str(), final_.Nombre_Sistema().c_str());
    if (!ok) TFitxUtils::Delete_File(parcial_);
    return ok;
  }

 private:
  TStringNomFitx final_;
  TStringNomFitx parcial_;
  TFicheroZKV fichero_;
};

// Reads the current member, opened already, to its end through `recibe` (a function taking the data
// and its length, false to stop) and closes it. The bytes must be as many as the directory announces
// and their CRC the one it gives: minizip checks the CRC only of a member read to its announced size,
// so a member that announces more than it holds would pass unchecked.
template <class F>
bool Lee_Miembro(unzFile zip, unz_file_info64 const& info, char* buffer, int n_buffer, bool& escrito, F recibe) {
  escrito = true;
  uLong crc = crc32(0L, Z_NULL, 0);
  ZPOS64_T total = 0;
  for (;;) {
    int n = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(n_buffer));
    if (n < 0) {
      unzCloseCurrentFile(zip);
      return false;
    }
    if (n == 0) break;
    crc = crc32(crc, reinterpret_cast<Bytef const*>(buffer), static_cast<uInt>(n));
    total += static_cast<ZPOS64_T>(n);
    if (!recibe(buffer, n)) {
      unzCloseCurrentFile(zip);
      escrito = false;
      return false;
    }
  }
  bool bien = unzCloseCurrentFile(zip) == UNZ_OK;
  return bien && total == info.uncompressed_size && crc == info.crc;
}

// Copies the current member, opened already, to the file; closes the member and checks its CRC.
bool Copia_Miembro(unzFile zip, unz_file_info64 const& info, TStringNomFitx const& salida,
                   TStringNomFitx const& nombre_zip, char const* miembro, DString* error) {
  std::unique_ptr<char[]> buffer(new char[kZipBuffer]);
  TSalidaParcial fichero(salida);
  if (!fichero.Abre()) {
    unzCloseCurrentFile(zip);
    Error(error, "Cannot create the file for zip member", nombre_zip, miembro);
    return false;
  }
  bool escrito = true;
  bool entero = Lee_Miembro(zip, info, buffer.get(), kZipBuffer, escrito,
                            [&fichero](char const* datos, int n) { return fichero.Escribe(datos, n); });
  if (!escrito) {
    Error(error, "Cannot write zip member", nombre_zip, miembro);
    return false;
  }
  if (!entero) {
    Error(error, "Damaged data or CRC error in zip member", nombre_zip, miembro);
    return false;
  }
  if (!fichero.Confirma()) {
    Error(error, "Cannot write zip member", nombre_zip, miembro);
    return false;
  }
  return true;
}

// Stored and deflated are the methods zlib reads; minizip would hand the bytes of any other (bzip2,
// LZMA ...) over still compressed, as if they were the member's data.
constexpr uLong kMetodoGuardado = 0;
constexpr uLong kMetodoDeflate = 8;

bool Metodo_Legible(unz_file_info64 const& info) {
  return info.compression_method == kMetodoGuardado || info.compression_method == kMetodoDeflate;
}

// Opens the current member for reading; encrypted members are refused, as no password is known.
bool Abre_Miembro(unzFile zip, unz_file_info64 const& info) {
  if ((info.flag & kFlagCifrado) != 0 || !Metodo_Legible(info)) return false;
  return unzOpenCurrentFile(zip) == UNZ_OK;
}

// ---- tar ----

constexpr int kBloqueTar = 512;
constexpr int kPosTam = 124;
constexpr int kBytesTam = 12;
constexpr int kPosChecksum = 148;
constexpr int kBytesChecksum = 8;
constexpr int kPosTipo = 156;
constexpr int kBytesNombre = 100;
// The old GNU sparse entry: its flag that extension headers follow, at 482 in the header and at 504 in
// each extension header.
constexpr char kTipoSparseGnu = 'S';
constexpr int kPosSparseExtendido = 482;
constexpr int kPosSparseExtendidoExt = 504;
// A GNU long name or a pax header larger than this is not a name but damage.
constexpr int64_t kMaxNombreLargo = 65536;
constexpr int64_t kMaxPax = 1 << 20;

struct CierraGz {
  void operator()(gzFile_s* gz) const { gzclose(gz); }
};

// An octal field (spaces skipped, ending at a NUL or any other character), or base-256 when its first
// byte has the high bit (GNU tar's form of sizes from 8 GiB); -1 when it holds no number or a negative
// or unreasonably large one.
int64_t Campo_Numerico(unsigned char const* campo, int n) {
  if ((campo[0] & 0x80) != 0) {
    if ((campo[0] & 0x40) != 0) return -1;
    uint64_t v = campo[0] & 0x3F;
    for (int i = 1; i < n; ++i) {
      if (v > (UINT64_C(1) << 54)) return -1;
      v = (v << 8) | campo[i];
    }
    return v > static_cast<uint64_t>(INT64_MAX / 2) ? -1 : static_cast<int64_t>(v);
  }
  int64_t v = 0;
  bool digitos = false;
  for (int i = 0; i < n; ++i) {
    unsigned char c = campo[i];
    if (c == ' ') continue;
    if (c < '0' || c > '7') break;
    if (v > (INT64_MAX >> 4)) return -1;
    v = v * 8 + (c - '0');
    digitos = true;
  }
  return digitos ? v : -1;
}

// POSIX sums the header's bytes as unsigned with the checksum field taken as spaces; some old writers
// summed signed bytes, which is accepted too.
bool Checksum_Bien(unsigned char const* h) {
  int64_t guardado = Campo_Numerico(h + kPosChecksum, kBytesChecksum);
  if (guardado < 0) return false;
  int64_t sin_signo = 0;
  int64_t con_signo = 0;
  for (int i = 0; i < kBloqueTar; ++i) {
    unsigned char c = (i >= kPosChecksum && i < kPosChecksum + kBytesChecksum) ? ' ' : h[i];
    sin_signo += c;
    con_signo += static_cast<signed char>(c);
  }
  return guardado == sin_signo || guardado == con_signo;
}

class TLectorTar {
 public:
  TLectorTar(gzFile gz, TStringNomFitx const& archivo, DString* error) : gz_(gz), archivo_(archivo), error_(error) {}

  bool Bloque(unsigned char* b, char const* miembro) {
    int n = gzread(gz_, b, kBloqueTar);
    if (n == kBloqueTar) return true;
    Error(error_, n < 0 ? "Damaged gzip data reading" : "The archive ends inside", archivo_, miembro);
    return false;
  }

  // The data of an entry: into the text (up to `maximo` bytes), to a file, or nowhere.
  bool Datos(int64_t tam, char const* miembro, DString* texto, TSalidaParcial* salida) {
    unsigned char b[kBloqueTar];
    char* t = texto != nullptr ? texto->pcharF(static_cast<int>(tam) + 1) : nullptr;
    if (t != nullptr) t[tam] = 0;
    for (int64_t hecho = 0; hecho < tam; hecho += kBloqueTar) {
      if (!Bloque(b, miembro)) return false;
      int n = tam - hecho < kBloqueTar ? static_cast<int>(tam - hecho) : kBloqueTar;
      if (t != nullptr) std::memcpy(t + hecho, b, static_cast<size_t>(n));
      if (salida != nullptr && !salida->Escribe(b, n)) {
        Error(error_, "Cannot write tar member", archivo_, miembro);
        return false;
      }
    }
    return true;
  }

  // Reads to the end of the stream, so that the gzip trailer (its CRC and length) is checked too.
  bool Hasta_El_Final() {
    std::unique_ptr<char[]> b(new char[65536]);
    int n;
    while ((n = gzread(gz_, b.get(), 65536)) > 0) {
    }
    if (n < 0) {
      Error(error_, "Damaged gzip data at the end of", archivo_);
      return false;
    }
    return true;
  }

 private:
  gzFile gz_;
  TStringNomFitx const& archivo_;
  DString* error_;
};

// What a pax extended header ("length key=value\n" records) says of the entry it precedes.
struct TPax {
  DString path;
  // -1 when absent. Sizes from 8 GiB stand here in pax archives.
  int64_t size = -1;
  // GNU tar's sparse encodings (any "GNU.sparse." record): the entry's data is not the file's bytes.
  bool sparse = false;
  DString nombre_sparse;
};

void Copia_Valor(DString& destino, char const* valor, int64_t n) {
  char* t = destino.pcharF(static_cast<int>(n) + 1);
  std::memcpy(t, valor, static_cast<size_t>(n));
  t[n] = 0;
}

void Lee_Pax(DString const& cabecera, int64_t tam, TPax& pax) {
  char const* p = cabecera.c_str();
  DString& path = pax.path;
  int64_t& size = pax.size;
  size = -1;
  int64_t pos = 0;
  while (pos < tam) {
    int64_t longitud = 0;
    int64_t i = pos;
    while (i < tam && p[i] >= '0' && p[i] <= '9' && longitud < tam) longitud = longitud * 10 + (p[i++] - '0');
    if (i >= tam || p[i] != ' ' || longitud <= i - pos || longitud > tam - pos) break;
    char const* registro = p + i + 1;
    int64_t resto = pos + longitud - (i + 1);
    if (resto >= 1 && registro[resto - 1] == '\n') {
      if (resto >= 6 && std::strncmp(registro, "path=", 5) == 0) {
        Copia_Valor(path, registro + 5, resto - 6);
      } else if (resto >= 11 && std::strncmp(registro, "GNU.sparse.", 11) == 0) {
        pax.sparse = true;
        if (resto >= 17 && std::strncmp(registro, "GNU.sparse.name=", 16) == 0) {
          Copia_Valor(pax.nombre_sparse, registro + 16, resto - 17);
        }
      } else if (resto >= 7 && std::strncmp(registro, "size=", 5) == 0) {
        int64_t v = 0;
        int64_t k = 5;
        for (; k < resto - 1 && registro[k] >= '0' && registro[k] <= '9' && v < (INT64_MAX / 20); ++k) {
          v = v * 10 + (registro[k] - '0');
        }
        size = k == resto - 1 ? v : -1;
      }
    }
    pos += longitud;
  }
}

// The part after the last '/' or '\' (a '\' in a tar name would be a folder separator here, so it
// never lets a name leave the destination); empty for names that cannot be a file there.
DString Parte_Fichero(DString const& nombre) {
  char const* p = nombre.c_str();
  char const* ultimo = p;
  for (char const* q = p; *q != 0; ++q) {
    if (*q == '/' || *q == '\\') ultimo = q + 1;
  }
  DString parte(ultimo);
  if (parte == "." || parte == "..") parte.Vacia();
  return parte;
}

// ---- The temporary folder ----

std::atomic<TZipMemberFile::TLeeTemporal> g_lee_temporal{nullptr};

}  // namespace

// ---- Zip ----

bool Zip_Extract_To_File(TStringNomFitx const& zip, TStringNomFitx const& miembro, TStringNomFitx const& salida,
                         bool primero_si_falta, DString* error) {
  Zip archivo = Abre_Zip(zip);
  if (!archivo) {
    Error(error, "Cannot open zip", zip);
    return false;
  }
  DString buscado(miembro.nom_fitx_ext());
  int codepage = miembro.GetCodepage();
  buscado.SetCodepage(codepage);
  bool encontrado = Localiza(archivo.get(), buscado, codepage);
  if (!encontrado) {
    DString minusculas(buscado);
    minusculas.A_Minusculas();
    encontrado = Localiza(archivo.get(), minusculas, codepage);
  }
  if (!encontrado && !(primero_si_falta && unzGoToFirstFile(archivo.get()) == UNZ_OK)) {
    Error(error, "No zip member", zip, buscado.c_str());
    return false;
  }
  unz_file_info64 info;
  DString guardado;
  if (!Info_Actual(archivo.get(), info, guardado, zip, error)) return false;
  DString nombre = Nombre_Legible(info, guardado, -1);
  if (!Metodo_Legible(info)) {
    Error(error, "Unsupported compression method of zip member", zip, nombre.c_str());
    return false;
  }
  if (!Abre_Miembro(archivo.get(), info)) {
    Error(error, "Cannot read zip member", zip, nombre.c_str());
    return false;
  }
  return Copia_Miembro(archivo.get(), info, salida, zip, nombre.c_str(), error);
}

int Zip_For_Each_Member(TStringNomFitx const& zip, void* contexto, TZipMemberCallback callback, DString* error) {
  Zip archivo = Abre_Zip(zip);
  if (!archivo) {
    Error(error, "Cannot open zip", zip);
    return 0;
  }
  int entregados = 0;
  constexpr int kTrozoMemoria = 65536;
  std::unique_ptr<char[]> trozo(new char[kTrozoMemoria]);
  int r = unzGoToFirstFile(archivo.get());
  for (; r == UNZ_OK; r = unzGoToNextFile(archivo.get())) {
    unz_file_info64 info;
    DString guardado;
    if (!Info_Actual(archivo.get(), info, guardado, zip, error)) return 0;
    if (info.uncompressed_size == 0 || info.uncompressed_size >= static_cast<ZPOS64_T>(kZipMaxMemoria)) continue;
    int tam = static_cast<int>(info.uncompressed_size);
    if (!Metodo_Legible(info)) {
      DString linea;
      Error(&linea, "Unsupported compression method of zip member", zip, guardado.c_str());
      if (error != nullptr) *error = linea;
      RegistraComun(linea.c_str(), true);
      continue;
    }
    if (!Abre_Miembro(archivo.get(), info)) {
      Error(error, "Cannot read zip member", zip, guardado.c_str());
      continue;
    }
    std::unique_ptr<char[]> datos(new char[static_cast<size_t>(tam)]);
    int leidos = 0;
    bool escrito = true;
    // Only a member read to its announced end with the right CRC is handed over; one that holds more
    // than it announces is damaged as well.
    bool entero = Lee_Miembro(archivo.get(), info, trozo.get(), kTrozoMemoria, escrito, [&](char const* d, int n) {
      if (n > tam - leidos) return false;
      std::memcpy(datos.get() + leidos, d, static_cast<size_t>(n));
      leidos += n;
      return true;
    });
    if (!entero || leidos != tam) {
      Error(error, "Damaged data of zip member", zip, guardado.c_str());
      continue;
    }
    callback(contexto, zip.c_str(), guardado.c_str(), tam, datos.get());
    ++entregados;
  }
  if (r != UNZ_END_OF_LIST_OF_FILE && r != UNZ_OK) Error(error, "Damaged directory of zip", zip);
  return entregados;
}

bool Zip_List_Files(TStringNomFitx const& zip, Vector<DString>& lista, DString* error) {
  Zip archivo = Abre_Zip(zip);
  if (!archivo) {
    Error(error, "Cannot open zip", zip);
    return false;
  }
  int r = unzGoToFirstFile(archivo.get());
  if (r != UNZ_OK) {
    Error(error, "No member in zip", zip);
    return false;
  }
  for (; r == UNZ_OK; r = unzGoToNextFile(archivo.get())) {
    unz_file_info64 info;
    DString guardado;
    if (!Info_Actual(archivo.get(), info, guardado, zip, error)) return false;
    DString nombre = Nombre_Legible(info, guardado, -1);
    lista.Add(&nombre);
  }
  if (r != UNZ_END_OF_LIST_OF_FILE) {
    Error(error, "Damaged directory of zip", zip);
    return false;
  }
  return true;
}

// ---- tar ----

bool TarGz_Extract_All(TStringNomFitx const& archivo, TStringNomFitx const& carpeta, DString* error) {
  int fd = plat::OpenFd(archivo.Nombre_Sistema().c_str(), O_RDONLY);
  if (fd < 0) {
    Error(error, "Cannot open", archivo);
    return false;
  }
  std::unique_ptr<gzFile_s, CierraGz> gz(gzdopen(fd, "rb"));
  if (!gz) {
    close(fd);
    Error(error, "Cannot open", archivo);
    return false;
  }
  TLectorTar lector(gz.get(), archivo, error);
  unsigned char h[kBloqueTar];
  DString nombre_largo;
  TPax pax;
  DString ultimo("(start)");
  int codepage = carpeta.GetCodepage();
  for (;;) {
    if (!lector.Bloque(h, ultimo.c_str())) return false;
    if (h[0] == 0) break;
    if (!Checksum_Bien(h)) {
      Error(error, "Bad tar header checksum after", archivo, ultimo.c_str());
      return false;
    }
    char campo[kBytesNombre + 1];
    std::memcpy(campo, h, kBytesNombre);
    campo[kBytesNombre] = 0;
    DString nombre(campo);
    char tipo = static_cast<char>(h[kPosTipo]);
    bool extension = tipo == 'L' || tipo == 'x';
    // A pax size stands for the header's own field, which cannot hold sizes from 8 GiB in octal.
    int64_t tam = !extension && pax.size >= 0 ? pax.size : Campo_Numerico(h + kPosTam, kBytesTam);
    if (tam < 0) {
      Error(error, "Bad tar size of", archivo, nombre.c_str());
      return false;
    }
    if (extension) {
      if (tam > (tipo == 'L' ? kMaxNombreLargo : kMaxPax)) {
        Error(error, "Oversized tar header of", archivo, nombre.c_str());
        return false;
      }
      DString texto;
      if (!lector.Datos(tam, nombre.c_str(), &texto, nullptr)) return false;
      if (tipo == 'L') {
        nombre_largo = texto.c_str();
      } else {
        Lee_Pax(texto, tam, pax);
      }
      continue;
    }
    if (!pax.path.IsEmpty()) {
      nombre = pax.path;
    } else if (!nombre_largo.IsEmpty()) {
      nombre = nombre_largo;
    }
    bool sparse = pax.sparse;
    if (!pax.nombre_sparse.IsEmpty()) nombre = pax.nombre_sparse;
    pax = TPax();
    nombre_largo.Vacia();
    ultimo = nombre;
    if (tipo == kTipoSparseGnu) {
      // The old GNU form: the header's map may go on in extension headers before the data.
      sparse = true;
      for (bool sigue = h[kPosSparseExtendido] != 0; sigue;) {
        unsigned char ext[kBloqueTar];
        if (!lector.Bloque(ext, nombre.c_str())) return false;
        sigue = ext[kPosSparseExtendidoExt] != 0;
      }
    }
    if (sparse) {
      // Its data is the runs of a sparse file, not the file: writing it would give a different file.
      DString linea;
      Error(&linea, "Sparse file of tar archive left out:", archivo, nombre.c_str());
      RegistraComun(linea.c_str(), true);
      if (!lector.Datos(tam, nombre.c_str(), nullptr, nullptr)) return false;
      continue;
    }
    // Contiguous files are regular files to every reader but their writer's system.
    bool regular = tipo == 0 || tipo == '0' || tipo == '7';
    DString parte = regular ? Parte_Fichero(nombre) : DString();
    if (!regular || tam == 0 || parte.IsEmpty()) {
      if (!lector.Datos(tam, nombre.c_str(), nullptr, nullptr)) return false;
      continue;
    }
    parte.SetCodepage(Es_Utf8_Multibyte(parte.c_str()) ? TCodePages::kUtf8 : kCodepageAnsi, codepage);
    TStringNomFitx destino;
    destino.Set_Path_y_Fitx(carpeta.c_str(), parte.c_str());
    TSalidaParcial salida(destino);
    if (!salida.Abre()) {
      Error(error, "Cannot create the file for tar member", archivo, nombre.c_str());
      return false;
    }
    if (!lector.Datos(tam, nombre.c_str(), nullptr, &salida)) return false;
    if (!salida.Confirma()) {
      Error(error, "Cannot write tar member", archivo, nombre.c_str());
      return false;
    }
  }
  if (!lector.Hasta_El_Final()) return false;
  if (gzclose(gz.release()) != Z_OK) {
    Error(error, "Cannot close", archivo);
    return false;
  }
  return true;
}

// ---- zlib blocks ----

int Zlib_Uncompress(void* destino, uint32_t* n_destino, void const* origen, uint32_t n_origen) {
  if (destino == nullptr || n_destino == nullptr || origen == nullptr) return Z_STREAM_ERROR;
  uLongf n = *n_destino;
  int r = uncompress(static_cast<Bytef*>(destino), &n, static_cast<Bytef const*>(origen), n_origen);
  *n_destino = static_cast<uint32_t>(n);
  return r;
}

int Zlib_Compress(void* destino, uint32_t* n_destino, void const* origen, uint32_t n_origen) {
  if (destino == nullptr || n_destino == nullptr || (origen == nullptr && n_origen > 0)) return Z_STREAM_ERROR;
  uLongf n = *n_destino;
  int r = compress(static_cast<Bytef*>(destino), &n, static_cast<Bytef const*>(origen), n_origen);
  *n_destino = static_cast<uint32_t>(n);
  return r;
}

uint32_t Zlib_Compress_Bound(uint32_t n_origen) { return static_cast<uint32_t>(compressBound(n_origen)); }

bool Desenzipa_MEM_MEM(void const* origen, uint32_t n_origen, void* destino, uint32_t& n_destino) {
  uint32_t n = n_destino;
  try {
    if (Zlib_Uncompress(destino, &n, origen, n_origen) != Z_OK) return false;
  } catch (...) {
    return false;
  }
  n_destino = n;
  return true;
}

bool Unzip_Block(int /*metodo*/, void const* origen, uint32_t n_origen, void* destino, uint32_t& n_destino) {
  return Desenzipa_MEM_MEM(origen, n_origen, destino, n_destino);
}

// ---- TZipMemberFile ----

void TZipMemberFile::Set_Lee_Temporal(TLeeTemporal funcion) { g_lee_temporal.store(funcion); }

TStringNomFitx TZipMemberFile::Carpeta_Temporal() {
  TLeeTemporal lee = g_lee_temporal.load();
  DString temporal;
  if (lee != nullptr) temporal = lee();
  TStringNomFitx carpeta(TStringNomFitx::Ret_Path_Exe());
  if (temporal.IsEmpty()) {
    carpeta.cd("con", false);
  } else {
    // A relative setting counts from the program folder.
    carpeta.cd(temporal.c_str(), false);
  }
  return carpeta;
}

TZipMemberFile::TZipMemberFile(TStringNomFitx const& nombre, bool permite_ext_zip, bool /*mantiene_nombre*/) {
  TStringNomFitx zip = nombre.npath();
  if (permite_ext_zip && *zip.extension() == 0) zip.Anyade_Ext_sinohay("zip");
  if (!zip.es_extension("zip") || !zip.Verifica_Existencia_Archivo()) return;
  nom_zip = zip.nom_fitx_ext();
  TStringNomFitx base = Carpeta_Temporal();
  if (!TFitxUtils::Create_Folder(base, false)) return;
  std::string plantilla = plat::SystemName(base.Nombre_Sistema().c_str()) + "/zipXXXXXX";
  if (mkdtemp(plantilla.data()) == nullptr) return;
  carpeta_.Set_Nombre_Sistema(plat::InternalName(plantilla.c_str()).c_str());
  nom_extraido.Set_Path_y_Fitx(carpeta_.c_str(), nombre.nom_fitx_ext());
  extraido = Zip_Extract_To_File(zip, nombre, nom_extraido, false);
  if (extraido) nom_en_zip.Set_Path_y_Fitx(zip.c_str(), nombre.nom_fitx_ext());
}

TZipMemberFile::~TZipMemberFile() {
  if (extraido && borrar_al_destruir) TFitxUtils::Delete_File(nom_extraido);
  // The private folder goes when it is empty; a file the caller chose to keep keeps it.
  if (!carpeta_.IsEmpty()) plat::RemoveFolder(carpeta_.Nombre_Sistema().c_str());
}
