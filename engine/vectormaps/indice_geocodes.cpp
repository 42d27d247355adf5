/*
 * Reads the address search index embedded in a map file: areas, street prefixes and suffixes,
 * postcodes, packed street blocks and word trees. Read_Header must succeed first; it checks sizes,
 * records where each part starts and passes over most of them. Each part is then loaded on first
 * use and remembered as loaded or failed until Close. Street blocks are unpacked into a single
 * cache and walked record by record, while tree searches read the file node by node. The index
 * lock is taken before the file lock throughout.
 */
#include "engine/vectormaps/indice_geocodes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/error_texto.h"
#include "engine/base/registra.h"
#include "engine/base/zip_member_file.h"
#include "engine/navigation/bit_reader.h"
#include "engine/navigation/integer_series.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// Street blocks are capped as cells are; other parts by what a country's index can need.
constexpr int64_t kMaxBloque = 16 << 20;
constexpr int64_t kMaxParte = 64 << 20;
// More than zlib can make of one byte.
constexpr int64_t kMaxRazon = 1032;
// Read_Block stops adding blocks to its cache once this many unpacked bytes are gathered.
constexpr int64_t kMaxRango = 1000000;
// At most this many items are kept for each word found in a tree; the word's full count is still
// reported.
constexpr int32_t kMaxItems = 100;
// Nineteen one bits: the "no parent" mark of large area tables, whose parent index has 16 low bits
// and 3 high ones.
constexpr int32_t kSinPadre = 0x7FFFF;

// Numbers are put together byte by byte, low byte first, so they can be read at any address
// whatever the alignment.
uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(uint8_t const* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
float F32(uint8_t const* p) {
  uint32_t u = U32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The header's reads, bounded by the index's end.
struct TLector {
  TFicheroZKV& f;
  int64_t fin;
  bool ok = true;
  // A failure sticks: after one refused read, all later ones are refused too, so a caller can read
  // several fields and test `ok` once. The comparison subtracts instead of adding, so a huge n
  // cannot overflow.
  bool Hay(int64_t n) {
    if (!ok) return false;
    int64_t p = f.PosActual64();
    if (n < 0 || p < 0 || p > fin || n > fin - p) ok = false;
    return ok;
  }
  // Gives zero when the read is refused for lack of room.
  template <class T>
  T Lee() {
    T v{};
    if (Hay(sizeof(T)) && !f.LeeBytes(&v, sizeof(T))) ok = false;
    return v;
  }
  bool Salta(int64_t n) {
    if (!Hay(n)) return false;
    f.Posicionate64(f.PosActual64() + n);
    return true;
  }
};

char16_t const kTecladoAR[] =
    u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ|#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@"
    u"\uFE83\uFE8F\uFE9D\uFEA9\uFEEB\uFEED\uFEA1\uFEC1\uFEF1\uFED9\uFEDD\uFEE1\uFEE5\uFEB9\uFEC9\uFED1\uFEBD"
    u"\uFED5\uFEAD\uFEB1\uFE95\uFE99\uFEA5\uFEAB\uFEC5\uFECD";
char16_t const kTecladoES[] = u"#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@ABC\u00C7DEFGHIJKLMN\u00D1OPQRSTUVWXYZ";
char16_t const kTecladoFR[] = u"#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@ABC\u00C7DEFGHIJKLMNOPQRSTUVWXYZ";
char16_t const kTecladoGR[] =
    u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ|#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@"
    u"\u0391\u0392\u0393\u0394\u0395\u03DC\u0396\u0397\u0398\u0399\u039A\u039B\u039C\u039D\u039E\u039F\u03A0"
    u"\u03FA\u03D8\u03A1\u03A3\u03A4\u03A5\u03A6\u03A7\u03A8\u03A9\u03E0\u03E1";
char16_t const kTecladoGE[] = u"#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00DF";
char16_t const kTecladoHE[] =
    u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ|#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@"
    u"\u05DB\u05DA\u05DC\u05DE\u05E0\u05E1\u05E2\u05E4\u05E6\u05E5\u05E7\u05E3\u05E8\u05E9\u05EA\u05D0\u05D2"
    u"\u05D3\u05D4\u05D5\u05DF\u05D6\u05D7\u05D8\u05DD\u05D9";
char16_t const kTecladoTU[] = u"#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@ABCDEFGHIJKLMNOPRSTUVYZ";

}  // namespace

// An index out of range gives a default segment, not an error.
TSegmentoCalle TCalleIndice::Segmento(int32_t k) const {
  TSegmentoCalle s;
  if (k < 0 || k >= n_segmentos || segmentos_ == nullptr) return s;
  // The stride depends on the index version: with 16-byte records, segment 3 starts at byte 48;
  // with 12-byte ones, at 36.
  uint8_t const* p = segmentos_ + static_cast<int64_t>(k) * tam_segmento_;
  s.id_enlace = static_cast<int32_t>(U32(p));
  s.ref_red = U32(p + 4);
  s.a_primero = static_cast<int16_t>(U16(p + 8));
  s.a_ultimo = static_cast<int16_t>(U16(p + 10));
  // The shorter records carry a single number range, so the second one keeps its defaults.
  if (tam_segmento_ >= 16) {
    s.b_primero = static_cast<int16_t>(U16(p + 12));
    s.b_ultimo = static_cast<int16_t>(U16(p + 14));
  }
  return s;
}

// Stores its arguments only; there is nothing to search until Read_Header has attached a file.
TIndiceGeoCodesMPVF::TIndiceGeoCodesMPVF(TRedMapa* red_, int32_t codepage_, DString const& nombre,
                                         TMapaVectorialFast* mapa_)
    : red(red_), codepage(codepage_), nombre_mapa(nombre), mapa(mapa_) {}

TIndiceGeoCodesMPVF::~TIndiceGeoCodesMPVF() = default;

// ---- Header ----

bool TIndiceGeoCodesMPVF::Read_Header(TFicheroThreaded& f, DString& error, int64_t fin) {
  // Index lock first, then file lock, as in the other methods; the opposite order could deadlock
  // against a search on another thread.
  TCriticalSectionLock bloqueo_indice(&seccion, true);
  TCriticalSectionLock bloqueo_fichero(&f.seccion, true);
  // A negative end, or one past the file, means that the index runs to the end of the file.
  int64_t tam_fichero = f.FileSize64();
  if (fin < 0 || fin > tam_fichero) fin = tam_fichero;
  inicio_ = f.PosActual64();
  fin_ = fin;
  TLector l{f, fin};
  auto falla = [&](char const* parte) {
    error += parte;
    return false;
  };
  // 1-2: version, method, record sizes and the marker.
  version = l.Lee<int32_t>();
  if (!l.ok) return falla("Truncated index header");
  if (version >= 9 || version < 0) {
    error += "err2 ";
    error << version;
    error += ",8";
    return false;
  }
  // Versions 0 and 1 carry no method field and use method 1.
  metodo = version >= 2 ? l.Lee<int32_t>() : 1;
  l.Lee<int32_t>();
  tam_registro_bloque = l.Lee<int32_t>();
  tam_registro_area = l.Lee<int32_t>();
  if (!l.ok) return falla("Truncated index header");
  // The block table is decoded below with fixed offsets inside 36 bytes, so no other record size
  // can be read.
  if (tam_registro_bloque != 36) return falla("err3");
  uint8_t marca = l.Lee<uint8_t>();
  if (!l.ok) return falla("Truncated index header");
  if (marca != 4) return falla("err5");
  // The two area layouts that Load_Areas knows: 16 bytes with a separate names block, or 100 bytes
  // with the name inside.
  if (tam_registro_area != (version >= 4 ? 16 : 100)) return falla("Bad area record size");
  // The result need not be tested here, because a failed skip leaves `ok` false for the check
  // after the counts.
  l.Salta(4);
  // 3: counts.
  n_prefijos = l.Lee<int32_t>();
  n_sufijos = version >= 3 ? l.Lee<int32_t>() : 0;
  n_areas = l.Lee<int32_t>();
  l.Lee<int32_t>();
  int32_t n_bloques = l.Lee<int32_t>();
  tam_calles = l.Lee<int32_t>();
  if (!l.ok) return falla("Truncated index header");
  if (n_prefijos < 0 || n_sufijos < 0) return falla("Bad dictionary count");
  if (n_areas < 0) return falla("Bad area count");
  // Bounding the count by the index's own size keeps a damaged header from causing a huge
  // allocation for the table.
  if (n_bloques < 0 || static_cast<int64_t>(n_bloques) * 36 > fin - inicio_) return falla("Bad block count");
  if (tam_calles < 0 || tam_calles > fin - inicio_) return falla("Bad street data size");
  // 4: the dictionaries, passed over.
  auto salta_diccionario = [&](int32_t n, int64_t& pos) {
    // Remembers where the dictionary starts, its sizes included, for Load_Dictionary to read
    // later.
    pos = f.PosActual64();
    if (version >= 6) {
      int32_t tam = l.Lee<int32_t>(), packed = l.Lee<int32_t>();
      // Every entry ends in a zero byte, so n entries need at least n unpacked bytes. The ratio
      // test refuses a small packed size that claims an impossible expansion.
      if (!l.ok || tam < 0 || packed < 0 || (n > 0 && tam < n) || tam > kMaxParte ||
          static_cast<int64_t>(tam) > kMaxRazon * packed || (tam > 0 && packed == 0))
        return false;
      return l.Salta(packed);
    }
    // Older dictionaries put a length before each text, in 1 or 4 bytes, or in 2 for any other
    // width the file reports. Load_Dictionary must follow the same rule.
    int ancho = f.GetLongitudStr();
    for (int32_t i = 0; i < n; ++i) {
      uint32_t largo = 0;
      if (ancho == 1) largo = l.Lee<uint8_t>();
      else if (ancho == 4) largo = l.Lee<uint32_t>();
      else largo = l.Lee<uint16_t>();
      // One more byte than the length, for the zero that closes the text.
      if (!l.ok || !l.Salta(static_cast<int64_t>(largo) + 1)) return false;
    }
    return true;
  };
  if (!salta_diccionario(n_prefijos, pos_prefijos_)) return falla("Bad prefix dictionary");
  if (version >= 3 && !salta_diccionario(n_sufijos, pos_sufijos_)) return falla("Bad suffix dictionary");
  // 5: the area table and its names.
  if (version >= 4) {
    tam_nombres_ = l.Lee<int32_t>();
    for (float& c : caja) c = l.Lee<float>();
  }
  // From version 6 this points at the packed size of the names, not at the table; Load_Areas steps
  // over those 4 bytes.
  pos_areas_ = f.PosActual64();
  if (version >= 6) tam_nombres_packed_ = l.Lee<int32_t>();
  if (!l.ok) return falla("Truncated index header");
  if (tam_nombres_ < 0 || tam_nombres_ > kMaxParte || tam_nombres_packed_ < 0 ||
      (version >= 6 && static_cast<int64_t>(tam_nombres_) > kMaxRazon * tam_nombres_packed_))
    return falla("Bad area names size");
  int64_t tam_tabla = static_cast<int64_t>(n_areas) * tam_registro_area;
  if (!l.Salta(tam_tabla) || !l.Salta(version >= 6 ? tam_nombres_packed_ : (version >= 4 ? tam_nombres_ : 0)))
    return falla("Bad area table");
  // 6: the area tree.
  if (version >= 5) {
    // The tree's end is stored as a file position, not a length, so it must lie between the
    // current position and the end of the index.
    int32_t fin_arbol = l.Lee<int32_t>();
    if (!l.ok) return falla("Bad area tree");
    arbol_areas.inicio = f.PosActual64();
    if (fin_arbol < arbol_areas.inicio || fin_arbol > fin) return falla("Bad area tree");
    arbol_areas.fin = fin_arbol;
    f.Posicionate64(fin_arbol);
  }
  // 7: postcodes and the keyboard.
  if (version >= 4) {
    n_postales_ = l.Lee<int32_t>();
    ancho_postal_ = l.Lee<int32_t>();
    if (!l.ok || n_postales_ < 0 || ancho_postal_ < 0 || (n_postales_ > 0 && ancho_postal_ < 1) ||
        static_cast<int64_t>(n_postales_) * ancho_postal_ > kMaxParte)
      return falla("Bad postcode table");
    // From version 6 this is where the packed text size stands; before that, the texts themselves.
    pos_postales_ = f.PosActual64();
    int64_t texto = static_cast<int64_t>(n_postales_) * ancho_postal_;
    if (version >= 6) {
      int32_t p1 = l.Lee<int32_t>();
      if (!l.ok || p1 < 0 || texto > kMaxRazon * p1 || !l.Salta(p1)) return falla("Bad postcode table");
      int32_t p2 = l.Lee<int32_t>();
      if (!l.ok || p2 < 0 || !l.Salta(p2)) return falla("Bad postcode table");
    } else if (!l.Salta(texto + 2 * static_cast<int64_t>(n_postales_))) {
      return falla("Bad postcode table");
    }
    int16_t n = l.Lee<int16_t>();
    // The characters must be there before room is made for them.
    if (!l.ok || n < 0 || !l.Hay(2 * static_cast<int64_t>(n))) return falla("Bad keyboard string");
    teclado_.assign(static_cast<size_t>(n), u'\0');
    for (int16_t i = 0; i < n; ++i) teclado_[static_cast<size_t>(i)] = static_cast<char16_t>(l.Lee<uint16_t>());
    con_teclado_ = true;
  }
  // 8: the block table, its trailing empty records dropped.
  std::vector<uint8_t> tabla(static_cast<size_t>(n_bloques) * 36);
  if (!l.Hay(static_cast<int64_t>(tabla.size())) || (!tabla.empty() && !f.LeeBytes(tabla.data(), static_cast<int>(tabla.size()))))
    return falla("Bad block table");
  bloques_.resize(static_cast<size_t>(n_bloques));
  // Bytes 9 to 15 of each record are not used here.
  for (int32_t i = 0; i < n_bloques; ++i) {
    uint8_t const* p = tabla.data() + static_cast<size_t>(i) * 36;
    TBloque& b = bloques_[static_cast<size_t>(i)];
    for (int k = 0; k < 4; ++k) b.areas[k] = U16(p + 2 * k);
    b.byte8 = p[8];
    b.desplazamiento = U32(p + 16);
    b.pos_packed = U32(p + 20);
    b.tam = U32(p + 24);
    b.tam_packed = U32(p + 28);
    b.registros = U32(p + 32);
  }
  // Only records at the end are dropped, so the numbers of the remaining blocks do not change.
  while (!bloques_.empty()) {
    TBloque const& b = bloques_.back();
    if (b.areas[0] || b.areas[1] || b.areas[2] || b.areas[3] || b.byte8) break;
    bloques_.pop_back();
  }
  tam_tabla_bloques_ = static_cast<int64_t>(bloques_.size()) * 36;
  // 9: the packed streets.
  pos_calles_ = f.PosActual64();
  if (!l.Salta(tam_calles)) return falla("Bad street data size");
  // Block positions count from the start of the street data, and a packed size of 0 marks an empty
  // block. The sum is made in 64 bits so that two large 32-bit values cannot wrap around and pass.
  for (TBloque const& b : bloques_) {
    if (b.tam_packed == 0) continue;
    if (static_cast<int64_t>(b.pos_packed) + b.tam_packed > tam_calles || b.tam > kMaxBloque ||
        static_cast<int64_t>(b.tam) > kMaxRazon * b.tam_packed)
      return falla("Bad block table");
  }
  // Set last: after a failed header the readers that test this pointer still find no file. The
  // file object must outlive the index, since only its address is kept.
  fichero_ = &f;
  return true;
}

// Frees what was loaded on demand but keeps the header data and the file, so the next use loads
// again. Parts that had failed get another try. Pointers given out by Read_Block are no longer
// valid afterwards.
void TIndiceGeoCodesMPVF::Close() {
  TCriticalSectionLock bloqueo(&seccion, true);
  areas_.clear();
  areas_.shrink_to_fit();
  nombres_.clear();
  nombres_.shrink_to_fit();
  prefijos_.clear();
  prefijos_.shrink_to_fit();
  sufijos_.clear();
  sufijos_.shrink_to_fit();
  postales_.clear();
  postales_.shrink_to_fit();
  areas_postales_.clear();
  areas_postales_.shrink_to_fit();
  cache_.clear();
  cache_.shrink_to_fit();
  // With both ends at -1 no valid block number falls inside the cached range.
  cache_primero_ = cache_ultimo_ = -1;
  areas_cargadas_ = dics_cargados_ = postales_cargados_ = false;
  areas_fallidas_ = dics_fallidos_ = postales_fallidos_ = false;
}

// An estimate: the names are counted by their header size whether or not they are loaded, the area
// table only once loaded, and the block cache not at all.
int64_t TIndiceGeoCodesMPVF::Memory_Size() {
  TCriticalSectionLock bloqueo(&seccion, true);
  int64_t tam = tam_tabla_bloques_ + tam_nombres_ + 4;
  for (DString const& d : prefijos_) tam += d.strlen() + 1;
  for (DString const& d : sufijos_) tam += d.strlen() + 1;
  if (areas_cargadas_) tam += static_cast<int64_t>(n_areas) * tam_registro_area;
  return tam;
}

// ---- Reading the lazy parts ----

void TIndiceGeoCodesMPVF::Fault(char const* parte) {
  // Only the first damaged part of an index is logged, and Close does not reset this, so repeated
  // searches do not fill the log.
  if (fallo_registrado_) return;
  fallo_registrado_ = true;
  DString t("Search index of ");
  t += nombre_mapa;
  t += ": damaged ";
  t += parte;
  RegistraComun(t.c_str(), true);
}

void TIndiceGeoCodesMPVF::Fault_Walk() {
  // Has its own flag, so a damaged record is still reported after some other part has been.
  if (fallo_recorrido_) return;
  fallo_recorrido_ = true;
  DString t("Search index of ");
  t += nombre_mapa;
  t += ": a damaged street record ends its block";
  RegistraComun(t.c_str(), true);
}

bool TIndiceGeoCodesMPVF::Fits(int64_t pos, int64_t n) const {
  // Subtracts instead of adding so that large values cannot overflow. The upper limit is there
  // because the file's read takes an int length.
  return pos >= inicio_ && n >= 0 && pos <= fin_ && n <= fin_ - pos && n <= INT32_MAX;
}

bool TIndiceGeoCodesMPVF::Read_At(int64_t pos, void* destino, int64_t n) {
  if (fichero_ == nullptr || !Fits(pos, n)) return false;
  // Nothing to read is a success, and the destination, perhaps the null data of an empty vector,
  // is not used.
  if (n == 0) return true;
  return fichero_->LeeBytesPos(pos, destino, static_cast<int>(n));
}

// Unpacks exactly `tam` bytes or fails with an empty result. The callers hold the file lock.
bool TIndiceGeoCodesMPVF::Inflate_At(int64_t pos, uint32_t packed, uint32_t tam, std::vector<uint8_t>& salida) {
  salida.clear();
  if (tam == 0) return true;
  // Checked before either buffer is allocated: 10 packed bytes, for example, may claim at most
  // 10320 unpacked ones.
  if (packed == 0 || tam > kMaxParte || static_cast<int64_t>(tam) > kMaxRazon * packed || !Fits(pos, packed))
    return false;
  std::vector<uint8_t> origen(packed);
  if (!Read_At(pos, origen.data(), packed)) return false;
  salida.resize(tam);
  uint32_t n = tam;
  // A result shorter than announced is refused as well, since the callers index into it by the
  // announced size.
  if (!Unzip_Block(metodo, origen.data(), packed, salida.data(), n) || n != tam) {
    salida.clear();
    return false;
  }
  return true;
}

bool TIndiceGeoCodesMPVF::Load_Dictionary(int64_t pos, int32_t n, std::vector<DString>& dic) {
  dic.clear();
  // An index without suffixes, as all below version 3 are, gets an empty list and no error.
  if (n == 0 || pos < 0) return true;
  if (version >= 6) {
    uint8_t cab[8];
    if (!Read_At(pos, cab, 8)) return false;
    std::vector<uint8_t> datos;
    // The unpacked size comes first and the packed one second, with the data right after these 8
    // bytes.
    if (!Inflate_At(pos + 8, U32(cab + 4), U32(cab), datos)) return false;
    size_t p = 0;
    for (int32_t i = 0; i < n; ++i) {
      auto fin = std::find(datos.begin() + static_cast<std::ptrdiff_t>(p), datos.end(), uint8_t{0});
      // The text constructor reads up to a zero, so one must exist inside the data before the text
      // is built.
      if (fin == datos.end()) return false;
      DString t(reinterpret_cast<char const*>(datos.data() + p));
      t.SetCodepage(codepage);
      dic.push_back(t);
      p = static_cast<size_t>(fin - datos.begin()) + 1;
    }
    return true;
  }
  int ancho = fichero_->GetLongitudStr();
  if (ancho != 1 && ancho != 4) ancho = 2;
  int64_t p = pos;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t l[4] = {0, 0, 0, 0};
    if (!Read_At(p, l, ancho)) return false;
    uint32_t largo = ancho == 1 ? l[0] : (ancho == 2 ? U16(l) : U32(l));
    p += ancho;
    // Tested before the buffer is made, because a damaged length could ask for gigabytes.
    if (largo > fin_ - p) return false;
    std::string b(largo, '\0');
    if (!Read_At(p, b.data(), largo)) return false;
    p += static_cast<int64_t>(largo) + 1;
    DString t(b.c_str());
    t.SetCodepage(codepage);
    dic.push_back(t);
  }
  return true;
}

bool TIndiceGeoCodesMPVF::Load_Dictionaries() {
  // Needs the index lock held by the caller. A failure is remembered like a success, so a damaged
  // dictionary is not read again on each lookup.
  if (dics_cargados_) return true;
  if (dics_fallidos_) return false;
  TCriticalSectionLock bloqueo(&fichero_->seccion, true);
  // Both or neither: a prefix list without its suffixes would make the two kinds of index disagree
  // about the state, so both are emptied on failure.
  if (!Load_Dictionary(pos_prefijos_, n_prefijos, prefijos_) || !Load_Dictionary(pos_sufijos_, n_sufijos, sufijos_)) {
    prefijos_.clear();
    sufijos_.clear();
    dics_fallidos_ = true;
    Fault("dictionary");
    return false;
  }
  dics_cargados_ = true;
  return true;
}

bool TIndiceGeoCodesMPVF::Load_Areas() {
  if (areas_cargadas_) return true;
  if (areas_fallidas_ || fichero_ == nullptr) return false;
  TCriticalSectionLock bloqueo(&fichero_->seccion, true);
  // Drops what was half filled, so that no later call meets areas without their names.
  auto falla = [&] {
    areas_.clear();
    nombres_.clear();
    areas_fallidas_ = true;
    Fault("area table");
    return false;
  };
  int64_t p = pos_areas_;
  if (version >= 6) p += 4;
  int64_t tam_tabla = static_cast<int64_t>(n_areas) * tam_registro_area;
  std::vector<uint8_t> tabla(static_cast<size_t>(tam_tabla));
  if (!Read_At(p, tabla.data(), tam_tabla)) return falla();
  p += tam_tabla;
  if (version >= 6) {
    std::vector<uint8_t> n;
    if (!Inflate_At(p, static_cast<uint32_t>(tam_nombres_packed_), static_cast<uint32_t>(tam_nombres_), n)) return falla();
    nombres_.assign(n.begin(), n.end());
  } else if (version >= 4) {
    nombres_.resize(static_cast<size_t>(tam_nombres_));
    if (!Read_At(p, nombres_.data(), tam_nombres_)) return falla();
  }
  // The closing zero keeps every name inside the block.
  nombres_.push_back('\0');
  areas_.resize(static_cast<size_t>(n_areas));
  // With this many areas 16 bits can no longer hold both an index and the 65535 mark, so 3 more
  // bits are taken from the top of byte 5. Low part 5 with byte 5 at 0x20 gives 65536 + 5 = 65541.
  bool grande = n_areas >= 65535;
  for (int32_t i = 0; i < n_areas; ++i) {
    uint8_t const* r = tabla.data() + static_cast<int64_t>(i) * tam_registro_area;
    TArea& a = areas_[static_cast<size_t>(i)];
    if (version >= 4) {
      a.nombre = U32(r);
      a.nivel = r[4];
      int32_t padre = U16(r + 6);
      if (grande) {
        padre |= (r[5] >> 5) << 16;
        if (padre == kSinPadre) padre = -1;
      } else if (padre == 65535) {
        padre = -1;
      }
      a.padre = padre;
      // Kept in the raw 16-bit steps of the index's box; Area_Rect turns them into degrees.
      for (int k = 0; k < 4; ++k) a.rect[k] = static_cast<float>(U16(r + 8 + 2 * k));
    } else {
      a.nivel = U16(r + 80);
      int32_t padre = U16(r + 82);
      a.padre = padre == 65535 ? -1 : padre;
      for (int k = 0; k < 4; ++k) a.rect[k] = F32(r + 84 + 4 * k);
      // The old record holds its name in its first 80 bytes: kept in the names block as the newer
      // records' names are.
      a.nombre = static_cast<uint32_t>(nombres_.size());
      char const* t = reinterpret_cast<char const*>(r);
      // Stops at 79 characters, since an 80-byte name field may come without a closing zero.
      nombres_.insert(nombres_.end(), t, t + strnlen(t, 79));
      nombres_.push_back('\0');
    }
    // After this a parent is either negative or a valid index, which lets the climbing loops index
    // the table without a test of their own.
    if (a.padre >= n_areas) a.padre = -1;
  }
  // The full parent marks its area, so large tables mark the right ones.
  for (TArea const& a : areas_)
    if (a.padre >= 1 && a.padre < n_areas) areas_[static_cast<size_t>(a.padre)].flags |= 1;
  // Degrees per raw step: a box 10 degrees wide gives about 0.0001526.
  if (version >= 4) {
    escala_x = (caja[2] - caja[0]) * 1.52611174e-5f;
    escala_y = (caja[3] - caja[1]) * 1.52611174e-5f;
  }
  areas_cargadas_ = true;
  return true;
}

bool TIndiceGeoCodesMPVF::Load_Postcodes() {
  if (postales_cargados_) return true;
  if (postales_fallidos_ || fichero_ == nullptr) return false;
  TCriticalSectionLock bloqueo(&fichero_->seccion, true);
  auto falla = [&] {
    postales_.clear();
    areas_postales_.clear();
    postales_fallidos_ = true;
    Fault("postcode table");
    return false;
  };
  int64_t texto = static_cast<int64_t>(n_postales_) * ancho_postal_;
  int64_t p = pos_postales_;
  if (n_postales_ > 0 && p < 0) return falla();
  // An index without postcodes counts as loaded, so lookups just find nothing.
  if (n_postales_ == 0) {
    postales_cargados_ = true;
    return true;
  }
  // Four pieces in a row: packed size, packed texts, size of the series, and the bit-coded series
  // of area indices. The second size can only be found by passing over the first data.
  if (version >= 6) {
    uint8_t n4[4];
    if (!Read_At(p, n4, 4)) return falla();
    uint32_t p1 = U32(n4);
    std::vector<uint8_t> t;
    if (!Inflate_At(p + 4, p1, static_cast<uint32_t>(texto), t)) return falla();
    postales_.assign(t.begin(), t.end());
    p += 4 + static_cast<int64_t>(p1);
    if (!Read_At(p, n4, 4)) return falla();
    uint32_t p2 = U32(n4);
    // The size is checked against the index before it is used for an allocation.
    if (!Fits(p + 4, p2)) return falla();
    std::vector<uint8_t> serie(p2);
    if (!Read_At(p + 4, serie.data(), p2)) return falla();
    areas_postales_.assign(static_cast<size_t>(n_postales_), 0);
    try {
      TBitReader r(serie.data(), p2);
      TSerieEnteros s{areas_postales_.data(), n_postales_, 0};
      Decode_Integer_Series(r, s);
      // The decoder may finish on bits that were not there; a reader that ran out means the series
      // is damaged.
      if (r.Agotado()) return falla();
    } catch (TErrorTexto const&) {
      return falla();
    }
  } else {
    postales_.resize(static_cast<size_t>(texto));
    if (!Read_At(p, postales_.data(), texto)) return falla();
    std::vector<uint8_t> idx(static_cast<size_t>(n_postales_) * 2);
    // The area indices follow directly after the last text.
    if (!Read_At(p + texto, idx.data(), static_cast<int64_t>(idx.size()))) return falla();
    areas_postales_.resize(static_cast<size_t>(n_postales_));
    for (int32_t i = 0; i < n_postales_; ++i)
      areas_postales_[static_cast<size_t>(i)] = static_cast<int16_t>(U16(idx.data() + 2 * i));
  }
  postales_cargados_ = true;
  return true;
}

// ---- Areas ----

char const* TIndiceGeoCodesMPVF::Name_Ptr(int32_t area) const {
  TArea const& a = areas_[static_cast<size_t>(area)];
  // A damaged name offset reads as an empty name. Offsets inside the block end at the closing zero
  // that Load_Areas adds.
  if (a.nombre >= nombres_.size()) return "";
  return nombres_.data() + a.nombre;
}

// The code page goes with the text, since the index stores raw bytes in the map's own encoding.
DString TIndiceGeoCodesMPVF::Text(char const* t) const {
  DString d(t);
  d.SetCodepage(codepage);
  return d;
}

// Loads the area table if need be; -1 tells a failed load from an index with 0 areas.
int32_t TIndiceGeoCodesMPVF::Area_Count() {
  TCriticalSectionLock bloqueo(&seccion, true);
  return Load_Areas() ? n_areas : -1;
}

DString TIndiceGeoCodesMPVF::Area_Name(int32_t area) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return DString();
  return Text(Name_Ptr(area));
}

int32_t TIndiceGeoCodesMPVF::Area_Parent(int32_t area) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return -1;
  return areas_[static_cast<size_t>(area)].padre;
}

int32_t TIndiceGeoCodesMPVF::Level_Of(int32_t area) const {
  TArea const& a = areas_[static_cast<size_t>(area)];
  // From version 4, an area below level 8 that is not marked as a parent is raised to 8, so a
  // level 5 area with nothing under it is treated as a town-level one. Levels of 8 and more stay
  // as stored.
  if (version < 4 || a.nivel >= 8 || (a.flags & 1)) return a.nivel;
  return 8;
}

int32_t TIndiceGeoCodesMPVF::Area_Level(int32_t area) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return -1;
  return Level_Of(area);
}

bool TIndiceGeoCodesMPVF::Area_Rect(int32_t area, TRectGrados& rect) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return false;
  TArea const& a = areas_[static_cast<size_t>(area)];
  if (version < 4) {
    rect.lon_min = a.rect[0];
    rect.lat_min = a.rect[1];
    rect.lon_max = a.rect[2];
    rect.lat_max = a.rect[3];
  } else {
    // Raw steps times the step size plus the box's corner: 32763 in a box from 0 to 10 degrees
    // gives about 5.
    rect.lon_min = a.rect[0] * escala_x + caja[0];
    rect.lat_min = a.rect[1] * escala_y + caja[1];
    rect.lon_max = a.rect[2] * escala_x + caja[0];
    rect.lat_max = a.rect[3] * escala_y + caja[1];
  }
  return true;
}

DString TIndiceGeoCodesMPVF::Country_Of(int32_t area) {
  // Climbs to the first area whose stored level is 0, itself included. The step count ends the
  // climb if damaged parents form a circle.
  for (int32_t i = area, pasos = 0; i >= 0 && pasos <= n_areas; i = areas_[static_cast<size_t>(i)].padre, ++pasos)
    if (areas_[static_cast<size_t>(i)].nivel == 0) return Area_Name(i);
  return DString();
}

DString TIndiceGeoCodesMPVF::Area_Country(int32_t area) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return DString();
  return Country_Of(area);
}

DString TIndiceGeoCodesMPVF::Path_Of(int32_t area) {
  std::vector<int32_t> ancestros;
  int32_t i = areas_[static_cast<size_t>(area)].padre;
  // Leaves out the area itself and area 0, and stops after n_areas steps in case the parents form
  // a circle.
  for (int32_t pasos = 0; i > 0 && pasos < n_areas; ++pasos, i = areas_[static_cast<size_t>(i)].padre)
    ancestros.push_back(i);
  DString ruta;
  // The ancestors were gathered from the bottom up and are written in reverse: parents 12, then 3,
  // give the name of 3, " > ", the name of 12.
  for (auto k = ancestros.rbegin(); k != ancestros.rend(); ++k) {
    if (!ruta.IsEmpty()) ruta += " > ";
    ruta += Area_Name(*k);
  }
  ruta.SetCodepage(codepage);
  return ruta;
}

DString TIndiceGeoCodesMPVF::Area_Path(int32_t area) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return DString();
  return Path_Of(area);
}

DString TIndiceGeoCodesMPVF::Area_Top(int32_t area) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return DString();
  int32_t alto = -1;
  int32_t i = areas_[static_cast<size_t>(area)].padre;
  // The last value before the climb reaches area 0 or runs out is the highest ancestor; an area
  // directly under 0 has none and gives an empty text.
  for (int32_t pasos = 0; i > 0 && pasos < n_areas; ++pasos, i = areas_[static_cast<size_t>(i)].padre) alto = i;
  return alto < 0 ? DString() : Area_Name(alto);
}

DString TIndiceGeoCodesMPVF::Postcode_Of(int32_t area) {
  if (!Load_Postcodes()) return DString();
  // A linear search in file order; an area with several postcodes gets its first.
  for (int32_t i = 0; i < n_postales_; ++i) {
    if (areas_postales_[static_cast<size_t>(i)] != area) continue;
    // Cut at the width: a full-width text has no zero of its own.
    char const* t = postales_.data() + static_cast<int64_t>(i) * ancho_postal_;
    std::string s(t, static_cast<size_t>(ancho_postal_));
    s.resize(std::strlen(s.c_str()));
    return Text(s.c_str());
  }
  return DString();
}

DString TIndiceGeoCodesMPVF::Area_Postcode(int32_t area) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Valid_Area(area)) return DString();
  return Postcode_Of(area);
}

bool TIndiceGeoCodesMPVF::Fill_From_Area(TGeoCode& geo, int32_t area, bool con_posicion) {
  TCriticalSectionLock bloqueo(&seccion, true);
  // An unknown area leaves the geocode untouched.
  if (!Valid_Area(area)) return false;
  geo.ciudad = Area_Name(area);
  geo.ruta_area = Path_Of(area);
  geo.indice_area = area;
  // The result names an area, so street texts left from an earlier use must not stay beside it.
  geo.calle.Empty();
  geo.calle_corta.Empty();
  geo.prefijo.Empty();
  geo.sufijo.Empty();
  geo.pais = Country_Of(area);
  geo.codigo_postal.Empty();
  // Tries the area itself and then each ancestor, so a district without a postcode takes the
  // nearest one above it.
  for (int32_t i = area, pasos = 0; i >= 0 && pasos <= n_areas; i = areas_[static_cast<size_t>(i)].padre, ++pasos) {
    geo.codigo_postal = Postcode_Of(i);
    if (!geo.codigo_postal.IsEmpty()) break;
  }
  geo.barrio.Empty();
  // Above level 8 the area is a part of a town: its name moves to the district field, and the city
  // becomes the nearest ancestor at level 8 or less, or stays empty if there is none. The area
  // index still points at the district.
  if (Level_Of(area) > 8) {
    geo.barrio = geo.ciudad;
    geo.ciudad.Empty();
    int32_t i = areas_[static_cast<size_t>(area)].padre;
    for (int32_t pasos = 0; i >= 0 && pasos < n_areas; ++pasos, i = areas_[static_cast<size_t>(i)].padre) {
      if (Level_Of(i) <= 8) {
        geo.ciudad = Area_Name(i);
        break;
      }
    }
  }
  if (con_posicion) {
    TRectGrados r;
    Area_Rect(area, r);
    TPuntoCoord p;
    bool puesto = false;
    // The callback can give a better point than the rectangle's middle; when it is not set or
    // returns 0, the centre is used. It runs with the index lock held.
    if (localizador != nullptr) {
      TRectCoordInt ri;
      ri.Set_From_Grados(r);
      DString nombre = Area_Name(area);
      puesto = localizador(datos_localizador, ri, nombre.c_str(), p) != 0;
    }
    if (!puesto) p.Set_Grados(TPuntoGrados((r.lon_min + r.lon_max) / 2.0, (r.lat_min + r.lat_max) / 2.0));
    geo.posicion = p;
  }
  return true;
}

// ---- Dictionaries ----

int32_t TIndiceGeoCodesMPVF::Lookup(std::vector<DString> const& dic, char const* texto) {
  // Compares whole texts byte by byte, case included. A null text is looked up as an empty one.
  for (size_t i = 0; i < dic.size(); ++i)
    if (std::strcmp(dic[i].c_str(), texto != nullptr ? texto : "") == 0) return static_cast<int32_t>(i);
  return -1;
}

// Gives -1 both for a prefix not found and for a dictionary that cannot be read.
int32_t TIndiceGeoCodesMPVF::Prefix_Index(char const* texto) {
  TCriticalSectionLock bloqueo(&seccion, true);
  return Load_Dictionaries() ? Lookup(prefijos_, texto) : -1;
}

int32_t TIndiceGeoCodesMPVF::Suffix_Index(char const* texto) {
  TCriticalSectionLock bloqueo(&seccion, true);
  return Load_Dictionaries() ? Lookup(sufijos_, texto) : -1;
}

DString TIndiceGeoCodesMPVF::Prefix_Text(int32_t i) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Load_Dictionaries() || i < 0 || i >= static_cast<int32_t>(prefijos_.size())) return DString();
  return prefijos_[static_cast<size_t>(i)];
}

DString TIndiceGeoCodesMPVF::Suffix_Text(int32_t i) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Load_Dictionaries() || i < 0 || i >= static_cast<int32_t>(sufijos_.size())) return DString();
  return sufijos_[static_cast<size_t>(i)];
}

// ---- Blocks ----

int32_t TIndiceGeoCodesMPVF::Block_Key(int32_t i) const {
  if (i < 0 || i >= Block_Count()) return -1;
  TBloque const& b = bloques_[static_cast<size_t>(i)];
  // The last nonzero area is the most specific one: {7, 12, 0, 0} gives 12 and {7, 0, 0, 0} gives
  // 7. TRecorrido::Next picks a street's area by the same rule.
  for (int k = 3; k >= 0; --k)
    if (b.areas[k] != 0) return b.areas[k];
  return b.areas[0];
}

uint16_t TIndiceGeoCodesMPVF::Block_Area(int32_t i, int k) const {
  if (i < 0 || i >= Block_Count() || k < 0 || k > 3) return 0;
  return bloques_[static_cast<size_t>(i)].areas[k];
}

uint32_t TIndiceGeoCodesMPVF::Block_Records(int32_t i) const {
  if (i < 0 || i >= Block_Count()) return 0;
  TBloque const& b = bloques_[static_cast<size_t>(i)];
  // A block with no packed data has no records, whatever its count says.
  return b.tam_packed == 0 ? 0 : b.registros;
}

uint32_t TIndiceGeoCodesMPVF::Block_Unpacked_Size(int32_t i) const {
  if (i < 0 || i >= Block_Count()) return 0;
  TBloque const& b = bloques_[static_cast<size_t>(i)];
  return b.tam_packed == 0 ? 0 : b.tam;
}

// Returns a pointer into the cache, valid until a read outside the cached range or until Close.
// Null means a bad number or damaged data, while an empty block gives a non-null pointer and size
// 0. `clave` decides which following blocks are read ahead.
uint8_t const* TIndiceGeoCodesMPVF::Read_Block(int32_t i, int32_t clave, int32_t* tam) {
  static uint8_t const kVacio[1] = {0};
  TCriticalSectionLock bloqueo(&seccion, true);
  if (tam != nullptr) *tam = 0;
  if (i < 0 || i >= Block_Count() || fichero_ == nullptr) return nullptr;
  if (i >= cache_primero_ && i <= cache_ultimo_) {
    int64_t desde = 0;
    // The cached blocks lie end to end, so a block starts after the unpacked sizes of those before
    // it.
    for (int32_t k = cache_primero_; k < i; ++k) desde += Block_Unpacked_Size(k);
    if (tam != nullptr) *tam = static_cast<int32_t>(Block_Unpacked_Size(i));
    return cache_.empty() ? kVacio : cache_.data() + desde;
  }
  cache_.clear();
  cache_primero_ = cache_ultimo_ = -1;
  int32_t ultimo = i;
  int64_t total = Block_Unpacked_Size(i);
  // Reads ahead through the neighbours with the same key, as a search is likely to want them next.
  // The limit is tested before each addition: with blocks of 600000 bytes two are taken, and the
  // cache ends at 1200000.
  while (ultimo + 1 < Block_Count() && Block_Key(ultimo + 1) == clave && total < kMaxRango)
    total += Block_Unpacked_Size(++ultimo);
  std::vector<uint8_t> buffer;
  buffer.reserve(static_cast<size_t>(total));
  {
    TCriticalSectionLock bloqueo_fichero(&fichero_->seccion, true);
    for (int32_t k = i; k <= ultimo; ++k) {
      TBloque const& b = bloques_[static_cast<size_t>(k)];
      // Adds no bytes, in agreement with the size of 0 that the offset sum above uses for such a
      // block.
      if (b.tam_packed == 0) continue;
      std::vector<uint8_t> datos;
      if (!Inflate_At(pos_calles_ + b.pos_packed, b.tam_packed, b.tam, datos)) {
        Fault("street block");
        // One damaged block fails the whole run, even if the block asked for was good. The cache
        // stays empty, so nothing half read is served later.
        return nullptr;
      }
      buffer.insert(buffer.end(), datos.begin(), datos.end());
    }
  }
  cache_ = std::move(buffer);
  cache_primero_ = i;
  cache_ultimo_ = ultimo;
  if (tam != nullptr) *tam = static_cast<int32_t>(Block_Unpacked_Size(i));
  return cache_.empty() ? kVacio : cache_.data();
}

// Walks data it does not own; the block must stay in the cache while the walk and its streets are
// in use. Null data makes an empty walk.
TIndiceGeoCodesMPVF::TRecorrido::TRecorrido(TIndiceGeoCodesMPVF& indice, uint8_t const* datos, int32_t tam,
                                            uint32_t registros)
    : indice_(indice), datos_(datos), tam_(datos == nullptr ? 0 : tam), quedan_(registros) {}

bool TIndiceGeoCodesMPVF::TRecorrido::Next(TCalleIndice& c) {
  if (quedan_ == 0 || pos_ >= tam_) return false;
  // Setting the remaining count to 0 ends the walk for good, since without a believable length the
  // next record cannot be found.
  auto malo = [&] {
    quedan_ = 0;
    indice_.Fault_Walk();
    return false;
  };
  if (tam_ - pos_ < 16) return malo();
  uint8_t const* r = datos_ + pos_;
  int32_t largo = U16(r);
  int32_t n = static_cast<int16_t>(U16(r + 2));
  int32_t tam_seg = indice_.version >= 4 ? 16 : 12;
  // The length covers the fixed 16 bytes, the segments and at least one name byte: two 16-byte
  // segments need 49. This also means that each step moves forward.
  if (largo > tam_ - pos_ || n < 0 || 16 + static_cast<int64_t>(n) * tam_seg + 1 > largo) return malo();
  char const* nombre = reinterpret_cast<char const*>(r + 16 + n * tam_seg);
  // The name is handed out as a plain pointer, so its zero must lie inside this record.
  if (std::memchr(nombre, 0, static_cast<size_t>(largo - 16 - n * tam_seg)) == nullptr) return malo();
  c = TCalleIndice();
  c.area = 0;
  for (int k = 0; k < 4; ++k) {
    c.areas[k] = U16(r + 4 + 2 * k);
    if (c.areas[k] != 0) c.area = c.areas[k];
  }
  c.prefijo = U16(r + 12);
  c.sufijo = U16(r + 14);
  c.n_segmentos = n;
  // Segments and name point into the block and are not copied, so the street is valid only as long
  // as the block.
  c.segmentos_ = r + 16;
  c.tam_segmento_ = tam_seg;
  c.nombre = nombre;
  c.desplazamiento = pos_;
  pos_ += largo;
  --quedan_;
  return true;
}

// ---- Keyboard ----

char16_t const* TIndiceGeoCodesMPVF::Keyboard_Layout(char const* codigo) {
  static struct {
    char const* codigo;
    char16_t const* teclado;
  } const kTeclados[] = {{"AR", kTecladoAR}, {"ES", kTecladoES}, {"FR", kTecladoFR}, {"GR", kTecladoGR},
                         {"GE", kTecladoGE}, {"HE", kTecladoHE}, {"TU", kTecladoTU}};
  for (auto const& t : kTeclados)
    if (codigo != nullptr && std::strcmp(codigo, t.codigo) == 0) return t.teclado;
  return nullptr;
}

char16_t const* TIndiceGeoCodesMPVF::Get_Search_Keyboard() {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (con_teclado_ && !teclado_.empty()) {
    // A string that begins with "**" is not a layout but a reference to a built-in one: "**ES"
    // selects the Spanish-coded table. Any other string is returned as it stands.
    if (teclado_.size() < 2 || teclado_[0] != u'*' || teclado_[1] != u'*') return teclado_.c_str();
    char codigo[3] = {0, 0, 0};
    // Characters beyond ASCII would change when narrowed to char, so such a code is left empty and
    // matches no layout.
    if (teclado_.size() >= 4 && teclado_[2] < 128 && teclado_[3] < 128) {
      codigo[0] = static_cast<char>(teclado_[2]);
      codigo[1] = static_cast<char>(teclado_[3]);
    }
    if (char16_t const* t = Keyboard_Layout(codigo)) return t;
  }
  return nullptr;
}

// ---- Word trees ----

template <class T>
int32_t TIndiceGeoCodesMPVF::Read_Value(TstItem<T>& v, TFicheroZKV& f, DString const& palabra, bool packed,
                                        bool solo_cabecera, bool en_posicion, int32_t max_items, int64_t fin) {
  // Reading only the header moves the file past the value, while reading at a stored position
  // brings the file back; the two cannot be asked for together.
  if (solo_cabecera && en_posicion) throw TErrorTexto("Bad call");
  if (fin < 0 || fin > fin_) fin = fin_;
  int64_t volver = f.PosActual64();
  int64_t inicio = en_posicion ? v.posicion : volver;
  if (inicio < 0 || inicio >= fin) return -1;
  v.palabra = palabra;
  v.items.Clear(true);
  int64_t queda = fin - inicio;
  int32_t tam = 0;
  int32_t cuenta = 0;
  uint8_t cab[4] = {0, 0, 0, 0};
  if (packed) {
    // Near the end of the index fewer than 4 bytes may remain; the rest of the header then reads
    // as zeros.
    int64_t n = std::min<int64_t>(4, queda);
    if (!f.LeeBytesPos(inicio, cab, static_cast<int>(n))) return -1;
    TBitReader r(cab, 4);
    // The packed header is a 16-bit count and one bit for the form; in the series form 15 more
    // bits give the size in bytes.
    cuenta = static_cast<int32_t>(r.Read(16, false));
    bool serie = r.Read(1, false) != 0;
    if (serie) {
      tam = static_cast<int32_t>(r.Read(15, false));
      // The size includes the 4 header bytes, so a smaller one is damage.
      if (tam < 4) return -1;
    } else {
      tam = static_cast<int32_t>((static_cast<int64_t>(cuenta) * T::kBits + T::kExtra + 7) / 8);
    }
    v.cuenta = static_cast<int16_t>(cuenta);
    if (tam > queda) return -1;
    // Skips the value without decoding it, but records its position so that the items can be read
    // later.
    if (solo_cabecera) {
      v.posicion = inicio;
      f.Posicionate64(inicio + tam);
      return tam;
    }
    // Limits the items kept, while v.cuenta still tells how many there are in all.
    int32_t quiero = std::min(cuenta, max_items);
    // The items of a fixed-width value may run past its stated size by the bits of its header.
    int64_t leer = serie ? tam : std::min<int64_t>(queda, (static_cast<int64_t>(quiero) * T::kBits + 17 + 7) / 8);
    std::vector<uint8_t> datos(static_cast<size_t>(leer));
    if (!f.LeeBytesPos(inicio, datos.data(), static_cast<int>(leer))) return -1;
    TBitReader rd(datos.data(), leer);
    if (serie) {
      rd.Read(32, false);
      // A series has to be decoded whole, so room is made for every value even when only the first
      // few are kept.
      std::vector<int32_t> valores(static_cast<size_t>(cuenta));
      try {
        TSerieEnteros s{valores.data(), cuenta, 0};
        Decode_Integer_Series(rd, s);
      } catch (TErrorTexto const&) {
        return -1;
      }
      if (rd.Agotado()) return -1;
      for (int32_t k = 0; k < quiero; ++k) v.items.Insert_New().valor = valores[static_cast<size_t>(k)];
    } else {
      rd.Read(17, false);
      for (int32_t k = 0; k < quiero; ++k) v.items.Insert_New().valor = rd.Read(T::kBits, false);
      if (rd.Agotado()) return -1;
    }
    v.posicion = inicio;
    if (en_posicion) f.Posicionate64(volver);
    else f.Posicionate64(inicio + tam);
    return tam;
  }
  if (queda < 2 || !f.LeeBytesPos(inicio, cab, 2)) return -1;
  cuenta = static_cast<int16_t>(U16(cab));
  if (cuenta < 0) return -1;
  // The plain form is a 2-byte count and 4 bytes per item: 3 items take 14 bytes.
  tam = 2 + 4 * cuenta;
  if (tam > queda) return -1;
  v.cuenta = static_cast<int16_t>(cuenta);
  v.posicion = inicio;
  if (solo_cabecera) {
    f.Posicionate64(inicio + tam);
    return tam;
  }
  int32_t quiero = std::min(cuenta, max_items);
  // The extra byte keeps the buffer from being empty when there are no items.
  std::vector<uint8_t> datos(static_cast<size_t>(quiero) * 4 + 1);
  if (quiero > 0 && !f.LeeBytesPos(inicio + 2, datos.data(), quiero * 4)) return -1;
  for (int32_t k = 0; k < quiero; ++k) v.items.Insert_New().valor = static_cast<int32_t>(U32(datos.data() + 4 * k));
  f.Posicionate64(inicio + 2 + 4 * static_cast<int64_t>(quiero));
  return tam;
}

// Walks a ternary search tree in the file with an explicit stack, so a deep or damaged tree cannot
// exhaust the call stack. "?" stands for one character and "*" for the rest of the word. Matches
// go to `exactos` or `prefijos`, and `truncado` tells that some part could not be read. The caller
// holds both locks.
template <class T>
void TIndiceGeoCodesMPVF::Search_Tree(TArbolPalabras& arbol, char const* patron, TContextoBusqueda<T>& ctx,
                                      bool packed) {
  TFicheroZKV& f = ctx.fichero != nullptr ? *ctx.fichero : *fichero_;
  std::string pat(patron != nullptr ? patron : "");
  arbol.largo_patron = static_cast<int32_t>(pat.size());
  int32_t const largo = arbol.largo_patron;
  int64_t fin = std::min(arbol.fin, fin_);
  uint8_t r4[4];
  if (arbol.inicio < inicio_ || arbol.inicio + 4 > fin || !f.LeeBytesPos(arbol.inicio, r4, 4)) {
    ctx.truncado = true;
    return;
  }
  // The root is a file position, while the links inside the nodes count from the root. A negative
  // root is an empty tree and no error.
  arbol.raiz = static_cast<int32_t>(U32(r4));
  if (arbol.raiz < 0) return;
  // One node being visited. Stage 0 reads it and goes down, 1 takes the lower sibling, 2 the
  // higher one, and 3 removes it. `ip` is the place in the pattern, and `profundidad` is the depth
  // counted from 1.
  struct TMarco {
    int64_t pos;
    int32_t ip;
    int32_t profundidad;
    int etapa;
    int32_t c;
    int flags;
    int64_t menor, mayor;
  };
  // A node takes at least 2 bytes, so more visits than this mean that damaged links lead back into
  // the tree.
  int64_t max_nodos = (fin - arbol.inicio) / 2 + 1;
  int64_t visitados = 0;
  std::string clave;
  try {
    std::vector<TMarco> pila;
    pila.push_back(TMarco{arbol.raiz, 0, 1, 0, 0, 0, 0, 0});
    while (!pila.empty()) {
      TMarco& m = pila.back();
      // Past the end of the pattern this is 0, the same character that marks the end of a word.
      unsigned char t = static_cast<unsigned char>(m.ip < largo ? pat[static_cast<size_t>(m.ip)] : 0);
      bool comodin = t == '?' || t == '*';
      if (m.etapa == 0) {
        if (m.pos < arbol.inicio || m.pos >= fin || ++visitados > max_nodos) {
          ctx.truncado = true;
          pila.pop_back();
          continue;
        }
        uint8_t b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int64_t n = std::min<int64_t>(8, fin - m.pos);
        if (!f.LeeBytesPos(m.pos, b, static_cast<int>(n))) {
          ctx.truncado = true;
          pila.pop_back();
          continue;
        }
        TBitReader r(b, n);
        // A character of 8 bits, 3 flags (1 child, 2 lower sibling, 4 higher sibling) and 26 bits
        // for each link. The header takes 2 bytes without links, 5 with only a lower link and 8
        // with a higher one.
        m.c = static_cast<int32_t>(r.Read(8, false));
        m.flags = static_cast<int>(r.Read(3, false));
        int hs = 2;
        if (m.flags & 2) {
          m.menor = arbol.raiz + r.Read(26, false);
          hs = 5;
        }
        if (m.flags & 4) {
          m.mayor = arbol.raiz + r.Read(26, false);
          hs = 8;
        }
        if (r.Agotado() || hs > n) {
          ctx.truncado = true;
          pila.pop_back();
          continue;
        }
        m.etapa = 1;
        // All frames share one key string, so it is cut back to this node's depth before use.
        clave.resize(static_cast<size_t>(m.profundidad - 1));
        int64_t hijo = m.pos + hs;
        if (m.c == 0) {
          // Word end: its value follows the header.
          TstItem<T> valor;
          f.Posicionate64(hijo);
          // A word's end counts only when the pattern is used up or stands at "*".
          if (t == 0 || t == '*') {
            if (Read_Value(valor, f, DString(clave.c_str()), packed, false, false, kMaxItems, fin) < 0) {
              ctx.truncado = true;
            } else {
              // Counts every item of every word met, including words left out below as repeated.
              ctx.total += valor.cuenta;
              valor.palabra.SetCodepage(codepage);
              // With the pattern "AB*" the word "AB" ends at depth 3 and is exact, while "ABC"
              // ends at depth 4 and is a prefix match.
              if (m.profundidad > largo) {
                bool repetido = false;
                // Words that share their first item lead to the same result, so only the first of
                // them is listed.
                for (int32_t k = 0; k < ctx.prefijos.Count() && !repetido; ++k)
                  repetido = ctx.prefijos[k].items.Count() > 0 && valor.items.Count() > 0 &&
                             ctx.prefijos[k].items[0].valor == valor.items[0].valor;
                if (!repetido) ctx.prefijos.Add(&valor);
              } else {
                ctx.exactos.Add(&valor);
                ++ctx.n_exactos;
              }
            }
          }
        } else if ((comodin || t == static_cast<unsigned char>(m.c)) && (m.flags & 1) && t != 0) {
          // A "*" stays in place and so accepts each further character; anything else moves on by
          // one.
          int32_t siguiente = t == '*' ? m.ip : m.ip + 1;
          // Records which characters can follow: for "AB*" the depth is 3, and the letters found
          // after "AB" are marked. This happens even when the limit stops the descent.
          if (m.profundidad == largo) ctx.siguientes[m.c & 0xFF] = 1;
          if (ctx.prefijos.Count() < ctx.limite) {
            // Copied first because push_back may move the stack and leave `m` dangling; `m` is not
            // used after the push.
            int32_t prof = m.profundidad;
            clave.push_back(static_cast<char>(m.c));
            pila.push_back(TMarco{hijo, siguiente, prof + 1, 0, 0, 0, 0, 0});
          }
        }
        continue;
      }
      if (m.etapa == 1) {
        m.etapa = 2;
        // With the list full, siblings deeper than the pattern are skipped. Those within it are
        // still visited, so the marks for the next characters stay complete.
        if (m.profundidad > largo && ctx.prefijos.Count() >= ctx.limite) {
          pila.pop_back();
          continue;
        }
        clave.resize(static_cast<size_t>(m.profundidad - 1));
        // Siblings are compared as signed bytes, so characters from 0x80 up come before the ASCII
        // ones. An unsigned comparison would follow the wrong link for accented letters.
        signed char ts = static_cast<signed char>(t), cs = static_cast<signed char>(m.c);
        // A wildcard fits either side, so both siblings are visited; a plain character needs only
        // one. The sibling keeps the same depth and pattern place, being another choice for the
        // same letter.
        if ((m.flags & 2) && (comodin || ts < cs)) {
          TMarco nuevo{m.menor, m.ip, m.profundidad, 0, 0, 0, 0, 0};
          pila.push_back(nuevo);
        }
        continue;
      }
      if (m.etapa == 2) {
        m.etapa = 3;
        clave.resize(static_cast<size_t>(m.profundidad - 1));
        signed char ts = static_cast<signed char>(t), cs = static_cast<signed char>(m.c);
        if ((m.flags & 4) && (comodin || ts > cs)) {
          TMarco nuevo{m.mayor, m.ip, m.profundidad, 0, 0, 0, 0, 0};
          pila.push_back(nuevo);
        }
        continue;
      }
      pila.pop_back();
    }
  } catch (std::bad_alloc const&) {
    // Running out of memory reaches the callers as the same error type that Read_Value throws.
    throw TErrorTexto("Sin memoria disponible");
  }
}

bool TIndiceGeoCodesMPVF::Search_Areas(char const* patron, TContextoBusqueda<AreaIdx>& ctx) {
  TCriticalSectionLock bloqueo(&seccion, true);
  // Indexes below version 5 have no area tree; false tells this apart from a search that found
  // nothing.
  if (version < 5 || fichero_ == nullptr) return false;
  TCriticalSectionLock bloqueo_fichero(&fichero_->seccion, true);
  // The file is shared, so its position is put back after the search has moved it.
  int64_t volver = fichero_->PosActual64();
  // Word values are bit-packed from version 7 on; versions 5 and 6 use the plain form.
  Search_Tree(arbol_areas, patron, ctx, version >= 7);
  fichero_->Posicionate64(volver);
  return true;
}

// The template bodies are in this source file, so other units can link only against the item types
// instantiated here; a new type needs its own lines.
template QUORV_API int32_t TIndiceGeoCodesMPVF::Read_Value<AreaIdx>(TstItem<AreaIdx>&, TFicheroZKV&, DString const&,
                                                                   bool, bool, bool, int32_t, int64_t);
template QUORV_API int32_t TIndiceGeoCodesMPVF::Read_Value<POIIdx>(TstItem<POIIdx>&, TFicheroZKV&, DString const&,
                                                                  bool, bool, bool, int32_t, int64_t);
template QUORV_API void TIndiceGeoCodesMPVF::Search_Tree<AreaIdx>(TArbolPalabras&, char const*,
                                                                  TContextoBusqueda<AreaIdx>&, bool);
template QUORV_API void TIndiceGeoCodesMPVF::Search_Tree<POIIdx>(TArbolPalabras&, char const*,
                                                                 TContextoBusqueda<POIIdx>&, bool);
