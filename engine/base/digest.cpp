/*
 * Computes MD5 and CRC-32 digests, and can append them to a file or check them against the value
 * stored there. MD5 runs as Init, any number of Updates, then Final, with nettle compressing the
 * 64-byte blocks; zlib supplies the CRC. Both file methods let Abre_Rango open the file and
 * resolve the range, read it in blocks, and then compare or write the value at the end of the
 * range.
 */
#include "engine/base/digest.h"

#include <nettle/md5.h>
#include <zlib.h>

#include <cstring>

#include "engine/base/fichero_zkv.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"

namespace {

constexpr int kBloque = 4096;
constexpr int kBytesCrc = 4;

// Least significant byte first, whatever the machine's byte order: 0x12345678 is stored as 78 56
// 34 12. MD5 prescribes this order, and the stored CRC uses it too, so Lee_Uint32 must mirror it.
void Pon_Uint32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t Lee_Uint32(unsigned char const* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Opens the file for a digest action and resolves the covered range. The stored value's own bytes
// (`valor` of them) must lie inside the file for a check; a range that leaves the file is refused
// before anything is read, so a too large end never reads past the data.
bool Abre_Rango(TStringNomFitx const& nombre, FileCheckAction accion, int valor, TFicheroZKV& fichero,
                int64_t& inicio, int64_t& fin) {
  // Adding must not create the file: a digest of nothing written into a new file is no protection.
  if (accion == FileCheck_Add && !nombre.Verifica_Existencia_Archivo_1()) return false;
  int modo = FZKV_HANDLE | FZKV_BINARY | (accion == FileCheck_Add ? FZKV_READWRITE : FZKV_READ);
  if (!fichero.Abre(nombre, modo)) return false;
  int64_t tam = fichero.FileSize64();
  if (fin < 0) fin = tam;
  // For a check the end includes the stored value, whether given or taken from the size: a
  // 1000-byte file with a 16-byte MD5 is digested up to 984. A file shorter than the value gives a
  // negative end and is refused below.
  if (accion == FileCheck_Check) fin -= valor;
  int64_t necesario = accion == FileCheck_Check ? fin + valor : fin;
  if (inicio < 0 || inicio > fin || necesario > tam) {
    fichero.Cierra();
    return false;
  }
  if (inicio > 0) fichero.Posicionate64(inicio);
  return true;
}

}  // namespace

// ---- MD5 ----

void MD5_Init(TMD5Context* contexto) {
  contexto->state[0] = 0x67452301u;
  contexto->state[1] = 0xefcdab89u;
  contexto->state[2] = 0x98badcfeu;
  contexto->state[3] = 0x10325476u;
  // Together a 64-bit count of bytes, not bits, low word first.
  contexto->count[0] = contexto->count[1] = 0;
  std::memset(contexto->buffer, 0, sizeof(contexto->buffer));
}

void MD5_Transform(uint32_t state[4], unsigned char const block[64]) { nettle_md5_compress(state, block); }

// Bytes that do not fill a block wait in the buffer, and the count modulo 64 tells how many.
// Updates of 60 and 40 bytes: the second takes 4 to complete a block, compresses it and leaves 36
// waiting.
void MD5_Update(TMD5Context* contexto, void const* datos, int64_t longitud) {
  if (longitud <= 0) return;
  unsigned char const* p = static_cast<unsigned char const*>(datos);
  uint64_t cuenta = (static_cast<uint64_t>(contexto->count[1]) << 32) | contexto->count[0];
  size_t lleno = static_cast<size_t>(cuenta % 64);
  cuenta += static_cast<uint64_t>(longitud);
  contexto->count[0] = static_cast<uint32_t>(cuenta);
  contexto->count[1] = static_cast<uint32_t>(cuenta >> 32);
  size_t resto = static_cast<size_t>(longitud);
  if (lleno > 0) {
    size_t toma = 64 - lleno < resto ? 64 - lleno : resto;
    std::memcpy(contexto->buffer + lleno, p, toma);
    p += toma;
    resto -= toma;
    if (lleno + toma < 64) return;
    MD5_Transform(contexto->state, contexto->buffer);
  }
  for (; resto >= 64; p += 64, resto -= 64) MD5_Transform(contexto->state, p);
  if (resto > 0) std::memcpy(contexto->buffer, p, resto);
}

void MD5_Final(unsigned char digest[kMD5DigestBytes], TMD5Context* contexto) {
  // Taken before padding, because the Updates below advance the count as well.
  uint64_t bits = ((static_cast<uint64_t>(contexto->count[1]) << 32) | contexto->count[0]) * 8;
  unsigned char relleno[72] = {0x80};
  size_t lleno = static_cast<size_t>(contexto->count[0] % 64);
  // Padding runs to 56 bytes modulo 64, leaving room for the 8-byte length, and is at least one
  // byte. With 3 bytes waiting it adds 53; with 60 waiting it adds 60 and spills into a further
  // block.
  size_t n = lleno < 56 ? 56 - lleno : 120 - lleno;
  MD5_Update(contexto, relleno, static_cast<int64_t>(n));
  unsigned char longitud[8];
  for (int i = 0; i < 8; ++i) longitud[i] = static_cast<unsigned char>(bits >> (8 * i));
  MD5_Update(contexto, longitud, 8);
  for (int i = 0; i < 4; ++i) Pon_Uint32(digest + 4 * i, contexto->state[i]);
  // The state is wiped too, so the context needs MD5_Init before it is used again.
  std::memset(contexto, 0, sizeof(*contexto));
}

void MD5_Digest(void const* datos, int64_t longitud, unsigned char digest[kMD5DigestBytes]) {
  // A negative length means a NUL-terminated text; a null pointer then gives the digest of no
  // bytes.
  if (longitud < 0) longitud = datos != nullptr ? static_cast<int64_t>(std::strlen(static_cast<char const*>(datos))) : 0;
  TMD5Context contexto;
  MD5_Init(&contexto);
  MD5_Update(&contexto, datos, longitud);
  MD5_Final(digest, &contexto);
}

// ---- Digests carried by files ----

bool TStringNomFitx::FileMd5(DString& digest, char const* prefijo, FileCheckAction accion, int64_t inicio,
                             int64_t fin) const {
  TMD5Context contexto;
  MD5_Init(&contexto);
  TFicheroZKV fichero;
  if (!Abre_Rango(*this, accion, kMD5DigestBytes, fichero, inicio, fin)) return false;
  // The prefix enters the digest but is not written to the file, so a check must pass the same one
  // as the add.
  if (prefijo != nullptr) MD5_Update(&contexto, prefijo, static_cast<int64_t>(std::strlen(prefijo)));
  unsigned char bloque[kBloque];
  bool ok = true;
  for (int64_t pos = inicio; pos < fin;) {
    int n = fin - pos < kBloque ? static_cast<int>(fin - pos) : kBloque;
    if (!fichero.LeeBytes(bloque, n)) {
      ok = false;
      break;
    }
    MD5_Update(&contexto, bloque, n);
    pos += n;
  }
  unsigned char valor[kMD5DigestBytes + 1] = {};
  MD5_Final(valor, &contexto);
  // Set even after a failed read, when it covers just part of the range; the return value tells
  // whether it counts.
  digest.memcpy(reinterpret_cast<char const*>(valor), kMD5DigestBytes + 1);
  if (ok && accion == FileCheck_Check) {
    unsigned char guardado[kMD5DigestBytes];
    // No seek is needed: the loop stopped at the end of the range, where the stored value begins.
    ok = fichero.LeeBytes(guardado, kMD5DigestBytes) && std::memcmp(guardado, valor, kMD5DigestBytes) == 0;
  } else if (ok && accion == FileCheck_Add) {
    fichero.Posicionate64(fin);
    ok = fichero.GuardaBytes(valor, kMD5DigestBytes);
  }
  if (!fichero.Cierra()) ok = false;
  return ok;
}

bool TStringNomFitx::FileCrc32(uint32_t& valor, FileCheckAction accion, TMonitorProc* monitor, int64_t inicio,
                               int64_t fin) const {
  // This value remains when the file cannot be opened or the range is refused. It is also a
  // possible CRC, so callers must go by the return value.
  valor = 0xFFFFFFFFu;
  if (monitor != nullptr) {
    monitor->Set_Texto_Proceso(accion == FileCheck_Add     ? "Adding CRC 32"
                               : accion == FileCheck_Check ? "Checking CRC 32"
                                                           : "Generating CRC 32");
    monitor->Set_Texto_Detalle(c_str());
  }
  TFicheroZKV fichero;
  bool ok = Abre_Rango(*this, accion, kBytesCrc, fichero, inicio, fin);
  if (ok) {
    if (monitor != nullptr) {
      int64_t total = fin - inicio;
      // Capped because a plain cast would wrap: 3000000000 bytes would turn negative.
      monitor->Start(total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total));
    }
    // zlib's starting value, 0, which is also the result for an empty range.
    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned char bloque[kBloque];
    for (int64_t pos = inicio; pos < fin;) {
      int n = fin - pos < kBloque ? static_cast<int>(fin - pos) : kBloque;
      if (!fichero.LeeBytes(bloque, n)) {
        ok = false;
        break;
      }
      crc = crc32(crc, bloque, static_cast<uInt>(n));
      if (monitor != nullptr) monitor->Incre(n);
      pos += n;
    }
    valor = static_cast<uint32_t>(crc);
    unsigned char guardado[kBytesCrc];
    if (ok && accion == FileCheck_Check) {
      ok = fichero.LeeBytes(guardado, kBytesCrc) && Lee_Uint32(guardado) == valor;
    } else if (ok && accion == FileCheck_Add) {
      Pon_Uint32(guardado, valor);
      fichero.Posicionate64(fin);
      ok = fichero.GuardaBytes(guardado, kBytesCrc);
    }
    // A failed close makes the whole action fail, even when the value matched or was written.
    if (!fichero.Cierra()) ok = false;
  }
  // Outside the block above because the monitor's texts were set before the open could fail.
  if (monitor != nullptr) monitor->DeleteStr();
  return ok;
}
