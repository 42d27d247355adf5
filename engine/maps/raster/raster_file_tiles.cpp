/*
 * Serves pieces of a large raster stored as many tile files, with a grid of files for each
 * resolution level, described by an XML index. Open loads the index and Read_Index checks it and
 * builds the levels. A request then picks a level by its scale, is shifted into that level's
 * pixels and goes to the one tile under its top-left corner, whose own viewer draws it. Drawing
 * and the point queries share a level's short list of tile entries, under that level's lock, and
 * an entry pushed out of the list is deleted after the lock is released.
 */
#include "engine/maps/raster/raster_file_tiles.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/iterador_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/xml_document.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

// Stands for "no limit" in both reduction fields of a level whose cells are narrower than
// kMinCeldaReduccion.
constexpr int32_t kSinReduccion = 9999;
constexpr int32_t kMinCeldaReduccion = 32;
constexpr char const* kRaiz = "QuorvGPSRasterTiled";
// A tile may itself be a tiled raster; an index that names itself would otherwise recurse without end.
constexpr int kMaxAnidados = 8;
// Depth of nested tile drawing on this thread; being per thread, drawings running in parallel do
// not use up each other's limit.
thread_local int anidados = 0;

char const* Texto_No_Legible() { return TIdiomaDefGPS::Formato('E', 253, "", "Unsupported raster file version: "); }
char const* Texto_Sin_Descargar() { return TIdiomaDefGPS::Formato('E', 306, "", "Tile not downloaded"); }

// A missing value reads as 0; a present one must be a whole decimal number of 32 bits.
bool Lee_Entero(TItemXML const& item, char const* clave, int32_t& valor, DString& error) {
  valor = 0;
  CDString const texto = item.Child_Value(clave);
  char const* s = texto.c_str();
  if (s == nullptr || *s == '\0') return true;
  // strtoll sets errno on overflow but never clears it, so an old error would refuse a good
  // number.
  errno = 0;
  char* fin = nullptr;
  // Parsed in 64 bits so that the range test sees the real value: "3000000000" is refused below
  // instead of wrapping to a negative number.
  long long const v = std::strtoll(s, &fin, 10);
  while (fin != nullptr && std::isspace(static_cast<unsigned char>(*fin))) ++fin;
  // "abc" stops at its first character (fin == s) and "12px" stops at the "p"; "12 " passes
  // because the blanks after the digits were skipped.
  if (errno != 0 || fin == s || *fin != '\0' || v < INT32_MIN || v > INT32_MAX) {
    error = "Tiled raster index: the value of \"";
    error += clave;
    error += "\" is not a number: ";
    error += s;
    return false;
  }
  valor = static_cast<int32_t>(v);
  return true;
}

void Error_Valor(DString& error, char const* clave, int32_t valor) {
  DString texto;
  texto.Dsprintf("Tiled raster index: \"%s\" cannot be %d", clave, static_cast<int>(valor));
  error = texto;
}

int Compara_Nombres(DString const* a, DString const* b, void* /*contexto*/) { return a->Strcmp(b->c_str()); }

// The column and row of the tile holding a level-0 point in the level, false outside it.
bool Tile_En(TRasterFileTiles const& nivel, TPointIG const& punto, int32_t& i, int32_t& j) {
  // Tested before the division, which rounds towards zero: x = -1 would otherwise land in column
  // 0.
  if (punto.x < 0 || punto.y < 0) return false;
  // At level 2 with files 256 wide, x = 3000 becomes 750 and falls in column 2. The divisors are
  // at least 1 once Read_Index has succeeded.
  i = (punto.x >> nivel.level_number) / nivel.file_tile_width;
  j = (punto.y >> nivel.level_number) / nivel.file_tile_height;
  return true;
}

}  // namespace

TTileEntry::TTileEntry() : i(-1), j(-1), imagen(nullptr), found(0), opened(0) {}

// The entry owns its image, so deleting an entry also ends the tile's viewer.
TTileEntry::~TTileEntry() { delete imagen; }

// ---- TRasterFileTiles ----

TRasterFileTiles::TRasterFileTiles()
    : level_number(0), file_tile_width(0), file_tile_height(0), cell_width(0), cell_height(0), tx0(0), ty0(0),
      dtx(0), dty(0), order(1), open_tiles(4, 4, true), max_reduction(0), reduction_level(0), lock(nullptr) {}

TRasterFileTiles::~TRasterFileTiles() {
  // Inside a destructor the virtual call runs this class's own Close, which drops the lock but
  // leaves the tile entries to the next line.
  Close();
  open_tiles.Clear(true);
}

void TRasterFileTiles::Close() {
  delete lock;
  // The null lets Close run twice, as when the destructor follows an explicit call.
  lock = nullptr;
}

// Records where each "%" stands and the digit that gives its width: "t_%03d_%02d" gives pos {2,
// 7}, ancho {3, 2} and num 2. A null pattern counts as valid with no fields. After a false the
// outputs may be partly filled and must not be used.
bool TRasterFileTiles::Campos_Patron(char const* patron, int32_t pos[2], int32_t ancho[2], int32_t& num) {
  num = 0;
  if (patron == nullptr) return true;
  for (int32_t k = 0; patron[k] != '\0'; ++k) {
    if (patron[k] != '%') continue;
    // The tests run left to right and stop at the first mismatch, so a pattern that ends in "%" is
    // not read past its terminator.
    if (num == 2 || patron[k + 1] != '0' || !std::isdigit(static_cast<unsigned char>(patron[k + 2])) ||
        patron[k + 3] != 'd') {
      return false;
    }
    pos[num] = k;
    ancho[num] = patron[k + 2] - '0';
    ++num;
    // With the loop's own step this passes the four characters of the field.
    k += 3;
  }
  return true;
}

// Turns a tile's column and row into the numbers used in file names, then puts them into the
// pattern. With tx0 = 100, dtx = 2, ty0 = 50 and dty = 1, tile (5, 3) has the numbers 110 and 53,
// so "t_%03d_%03d.png" becomes "t_110_053.png", or "t_053_110.png" with order 2. Parse_Tile_Name
// is the reverse and must change together with it.
TStringNomFitx TRasterFileTiles::Tile_File_Name(int32_t i, int32_t j) const {
  // 64-bit arithmetic, since step times index can pass 32 bits.
  long long x = static_cast<long long>(tx0) + static_cast<long long>(dtx) * i;
  long long y = static_cast<long long>(ty0) + static_cast<long long>(dty) * j;
  if (order == 2) std::swap(x, y);
  int32_t pos[2] = {0, 0};
  int32_t ancho[2] = {0, 0};
  int32_t num = 0;
  char const* p = pattern.c_str();
  // The pattern was checked when read; a field is filled here, never by a format of the file's text.
  if (!Campos_Patron(p, pos, ancho, num)) return pattern;
  DString nombre;
  int32_t desde = 0;
  // With a single field only the first number is written, the row when order is 2; without fields
  // the pattern itself is the name.
  for (int32_t k = 0; k < num; ++k) {
    nombre += DString(p + desde).Mid(0, pos[k] - desde);
    char campo[32];
    // The width is a minimum: 1234 in a "%02d" field is written whole. The buffer has room for any
    // 64-bit number.
    std::snprintf(campo, sizeof campo, "%0*lld", static_cast<int>(ancho[k]), k == 0 ? x : y);
    nombre += campo;
    // The next literal part begins after the four characters of "%0Nd".
    desde = pos[k] + 4;
  }
  nombre += p + desde;
  return TStringNomFitx(nombre);
}

// Reverse of Tile_File_Name: reads both numbers out of a file name, checks the literal text around
// them and turns them back into column and row, with the tile's rectangle in this level's pixels.
// The outputs are written only once everything has matched.
bool TRasterFileTiles::Parse_Tile_Name(char const* nombre, int32_t& i, int32_t& j, TRectIGd& rect) const {
  // Both steps are divisors further down; an index that leaves one out has 0 there.
  if (nombre == nullptr || dtx == 0 || dty == 0) return false;
  DString const base_patron = TStringNomFitx(pattern).nom_fitx_sinext();
  DString const base = TStringNomFitx(nombre).nom_fitx_sinext();
  int32_t pos[2] = {0, 0};
  int32_t ancho[2] = {0, 0};
  int32_t num = 0;
  // A pattern with one field, or with a field in its folder part, cannot give both numbers from
  // the bare name, so it is refused.
  if (!Campos_Patron(base_patron.c_str(), pos, ancho, num) || num != 2) return false;
  char const* pat = base_patron.c_str();
  char const* s = base.c_str();
  // Each field's text is its width long instead of the four characters of "%0Nd".
  int32_t const largo_esperado = static_cast<int32_t>(std::strlen(pat)) - 8 + ancho[0] + ancho[1];
  // For "t_%03d_%02d", 11 characters long, the expected length is 11 - 8 + 3 + 2 = 8, as in
  // "t_110_53". With the length settled, the fixed offsets below stay inside the name. A number
  // longer than its field's width is therefore refused.
  if (static_cast<int32_t>(std::strlen(s)) != largo_esperado) return false;
  int32_t const p1 = pos[0];
  // The first field's four pattern characters have become ancho[0] digits, which moves the second
  // field: 7 - 4 + 3 = 6 in the example above.
  int32_t const p2 = pos[1] - 4 + ancho[0];
  long long valores[2] = {0, 0};
  int32_t const inicio[2] = {p1, p2};
  for (int32_t k = 0; k < 2; ++k) {
    // "%00d" passes the pattern check but has no fixed number of digits to read.
    if (ancho[k] < 1) return false;
    for (int32_t c = 0; c < ancho[k]; ++c) {
      char const d = s[inicio[k] + c];
      if (!std::isdigit(static_cast<unsigned char>(d))) return false;
      valores[k] = valores[k] * 10 + (d - '0');
    }
  }
  // The literal parts must match too, without regard to case like file names.
  auto iguales = [](char const* a, char const* b, int32_t n) {
    for (int32_t c = 0; c < n; ++c) {
      if (std::tolower(static_cast<unsigned char>(a[c])) != std::tolower(static_cast<unsigned char>(b[c]))) return false;
    }
    return true;
  };
  // Compares the three literal parts: before, between and after the fields.
  if (!iguales(pat, s, p1) || !iguales(pat + pos[0] + 4, s + p1 + ancho[0], pos[1] - pos[0] - 4) ||
      !iguales(pat + pos[1] + 4, s + p2 + ancho[1], static_cast<int32_t>(std::strlen(pat)) - pos[1] - 4)) {
    return false;
  }
  long long columna = valores[0];
  long long fila = valores[1];
  // Undoes the swap made when the name was built, before the first tile's numbers are subtracted.
  if (order == 2) std::swap(columna, fila);
  long long const ci = (columna - tx0) / dtx;
  long long const cj = (fila - ty0) / dty;
  // Nine digits less a very negative tx0 can pass 32 bits: 999999999 + 2147483648 is 3147483647,
  // which the cast would spoil.
  if (ci < INT32_MIN || ci > INT32_MAX || cj < INT32_MIN || cj > INT32_MAX) return false;
  i = static_cast<int32_t>(ci);
  j = static_cast<int32_t>(cj);
  // Computed in double because column times file width can exceed 32 bits.
  double const izquierda = static_cast<double>(i) * file_tile_width;
  double const abajo = static_cast<double>(j) * file_tile_height;
  rect = TRectIGd(izquierda, izquierda + file_tile_width, abajo + file_tile_height, abajo);
  return true;
}

// Looks only among the entries held and never touches the disk. Call it under the level's lock,
// and do not keep the pointer after releasing it: another thread's Get_Tile may push the entry
// out.
TTileEntry* TRasterFileTiles::Busca_Tile(int32_t i, int32_t j) {
  for (int32_t k = 0; k < open_tiles.Count(); ++k) {
    if (open_tiles.Exists(k) && open_tiles[k].i == i && open_tiles[k].j == j) return &open_tiles[k];
  }
  return nullptr;
}

// An entry moves through up to three states: looked for only, opened with an image, or opened and
// failed. A query (abrir false) only looks for the file; a later opening call finds the same entry
// and carries on from there, without searching for the file again.
TTileEntry* TRasterFileTiles::Get_Tile(int32_t i, int32_t j, DString& error, TMonitorProc* monitor, bool abrir,
                                       std::unique_ptr<TTileEntry>* expulsada) {
  TTileEntry* entrada = Busca_Tile(i, j);
  if (entrada != nullptr) {
    if (entrada->imagen != nullptr || !abrir) return entrada;
    // An open that failed repeats its stored text instead of reading the file again.
    if (entrada->opened) {
      error = entrada->error;
      return nullptr;
    }
    // Made by a query: opened in place.
  } else {
    // Keeps at most four entries. New ones go in at the front and a hit does not move an entry, so
    // the one that leaves is the oldest made.
    if (open_tiles.Count() > 3) {
      int32_t const ultimo = open_tiles.Count() - 1;
      // Takes charge of the entry before it leaves the list; if the caller gave no place for it,
      // it is deleted at the end of this block.
      std::unique_ptr<TTileEntry> vieja(&open_tiles[ultimo]);
      open_tiles.Remove_At(ultimo);
      if (expulsada != nullptr) *expulsada = std::move(vieja);
    }
    entrada = new TTileEntry();
    entrada->i = i;
    entrada->j = j;
    open_tiles.Insert(entrada, 0);
    TStringNomFitx nombre = Tile_File_Name(i, j);
    bool encontrado = false;
    // A "*" after the first character makes the name a search mask. The first match supplies the
    // real name, and a folder as first match counts as not found. The offset is 0 for an empty
    // name, so the search does not start past its end.
    if (std::strchr(nombre.c_str() + (nombre.IsEmpty() ? 0 : 1), '*') != nullptr) {
      TIteradorFitx iterador(nombre);
      encontrado = iterador.Siguiente() && !iterador.es_carpeta;
      if (encontrado) nombre = iterador.actual;
    } else {
      encontrado = nombre.Verifica_Existencia_Archivo();
    }
    entrada->found = encontrado ? 1 : 0;
    entrada->nombre = nombre;
  }
  // A query ends here without reading the image, but the entry stays in the list.
  if (!abrir) {
    if (entrada->found) return entrada;
    error = " ";
    return nullptr;
  }
  // Set before the outcome is known, so that a failure also counts as tried.
  entrada->opened = 1;
  bool usable = false;
  if (entrada->found) {
    entrada->imagen = new TDibIGformat();
    DString texto;
    // Being readable is not enough: an image that is not EsDinamico is dropped below like an
    // unreadable one.
    usable = entrada->imagen->Lee(entrada->nombre.c_str(), texto, monitor, "/nocache /forcetiles") &&
             entrada->imagen->EsDinamico();
  }
  if (usable) return entrada;
  if (entrada->found) {
    entrada->error = Texto_No_Legible();
    entrada->error += TStringNomFitx(entrada->nombre).nom_fitx_ext();
  } else {
    entrada->error = " ";
  }
  error = entrada->error;
  // A null image with opened set is what marks a failed entry for later calls, so the unusable
  // image has to go.
  delete entrada->imagen;
  entrada->imagen = nullptr;
  return nullptr;
}

bool TRasterFileTiles::Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) {
  if (file_tile_width < 1 || file_tile_height < 1 || destino.right - destino.left < 1) return false;
  // The top-left corner alone picks the tile. The rest of the rectangle may reach beyond it and is
  // passed on unclipped.
  int32_t const i = origen.left / file_tile_width;
  int32_t const j = origen.top / file_tile_height;
  float const ratio =
      static_cast<float>(origen.right - origen.left - 1) / static_cast<float>(destino.right - destino.left);
  // With max_reduction 4 and a target 256 wide, a source 1025 wide gives 1024 / 256 = 4 and
  // passes, while 1026 is refused.
  if (ratio > static_cast<float>(max_reduction)) {
    params.texto = "The tiled raster level is too detailed for this scale";
    return false;
  }
  // Tested before the count goes up, so a refused call leaves the depth as it was.
  if (anidados >= kMaxAnidados) {
    params.texto = "Tiled rasters nested too deep: an index names itself as a tile";
    return false;
  }
  // Declared outside the block so that it outlives the lock.
  std::unique_ptr<TTileEntry> expulsada;
  bool ok = false;
  {
    ++anidados;
    // Held during the whole drawing: otherwise another thread could push this entry out and delete
    // the viewer in use.
    TCriticalSectionLock cerrojo(lock, true);
    TTileEntry* entrada = Get_Tile(i, j, params.texto, params.monitor, true, &expulsada);
    if (entrada != nullptr && entrada->imagen != nullptr && entrada->imagen->visor != nullptr) {
      int32_t const dx = i * file_tile_width;
      int32_t const dy = j * file_tile_height;
      // The tile's viewer counts from the tile's own corner: with files 1024 wide, left = 2100 is
      // column 2 and becomes 52.
      TRectIG desplazado(origen.left - dx, origen.top - dy, origen.right - dx, origen.bottom - dy);
      ok = entrada->imagen->visor->Generate_Sub_Bitmap(desplazado, destino, params);
    }
    --anidados;
  }
  // The pushed-out tile closes its own viewers, which reach the cell cache: outside the level's lock.
  expulsada.reset();
  return ok;
}

// ---- TRasterFileTilesMultLayer ----

TRasterFileTilesMultLayer::TRasterFileTilesMultLayer()
    : cell_width(0), cell_height(0), file_tile_width(0), file_tile_height(0), valor_pasado(0), levels(2, 2, true),
      preferred_layer(3) {}

TRasterFileTilesMultLayer::~TRasterFileTilesMultLayer() { Close(); }

void TRasterFileTilesMultLayer::Close() { levels.Clear(true); }

bool TRasterFileTilesMultLayer::Open(TStringNomFitx const& nombre, DString& error, int /*opcion*/,
                                     char const* /*opciones*/) {
  // A second Open keeps the levels and their open tiles; reading a changed index takes a Close
  // first.
  if (levels.Count() > 0) return true;
  Close();
  TXMLDocument documento;
  TItemXML raiz;
  if (!documento.Read_File(nombre, raiz, error)) return false;
  if (raiz != kRaiz) {
    error = "A tiled raster index must have the root \"";
    error += kRaiz;
    error += "\", not \"";
    error += raiz.nombre;
    error += "\": ";
    error += nombre.nom_fitx_ext();
    return false;
  }
  return Read_Index(raiz, nombre, error);
}

// Each level is checked completely before it joins the list, and a refusal in the loop empties the
// list again. The raster's own size and the values shared by the levels are set only after the
// loop, because they depend on the first level.
bool TRasterFileTilesMultLayer::Read_Index(TItemXML const& raiz, TStringNomFitx const& nombre, DString& error) {
  Close();
  int32_t w = 0;
  int32_t h = 0;
  int32_t capa = 0;
  if (!Lee_Entero(raiz, "pixelstotx", w, error) || !Lee_Entero(raiz, "pixelstoty", h, error) ||
      !Lee_Entero(raiz, "preferent_layer", capa, error)) {
    return false;
  }
  if (w < 1) {
    Error_Valor(error, "pixelstotx", w);
    return false;
  }
  if (h < 1) {
    Error_Valor(error, "pixelstoty", h);
    return false;
  }
  int32_t preferida = capa >= 1 ? capa : 3;
  TStringNomFitx const carpeta = nombre.Obten_Carpeta();
  for (int32_t k = 0; k < raiz.Num_Children(); ++k) {
    TItemXML const& hijo = raiz.Child(k);
    if (hijo != "level") continue;
    auto nivel = std::make_unique<TRasterFileTiles>();
    int32_t tilex = 0;
    int32_t tiley = 0;
    if (!Lee_Entero(hijo, "nlevel", nivel->level_number, error) ||
        !Lee_Entero(hijo, "filetilex", nivel->file_tile_width, error) ||
        !Lee_Entero(hijo, "filetiley", nivel->file_tile_height, error) || !Lee_Entero(hijo, "tilex", tilex, error) ||
        !Lee_Entero(hijo, "tiley", tiley, error) || !Lee_Entero(hijo, "txyorder", nivel->order, error) ||
        !Lee_Entero(hijo, "tx0", nivel->tx0, error) || !Lee_Entero(hijo, "ty0", nivel->ty0, error) ||
        !Lee_Entero(hijo, "dtx", nivel->dtx, error) || !Lee_Entero(hijo, "dty", nivel->dty, error)) {
      Close();
      return false;
    }
    // The first level lends its cell and file sizes to the whole raster, so its file sizes must be
    // given. A later level may leave them at 0, which means a single file for the whole level.
    bool const primero = levels.Count() == 0;
    // The level is a shift count.
    if (nivel->level_number < 0 || nivel->level_number > kMaxNivel) {
      Error_Valor(error, "nlevel", nivel->level_number);
      Close();
      return false;
    }
    int32_t const minimo = primero ? 1 : 0;
    if (nivel->file_tile_width < minimo || nivel->file_tile_height < minimo) {
      bool const ancho = nivel->file_tile_width < minimo;
      Error_Valor(error, ancho ? "filetilex" : "filetiley", ancho ? nivel->file_tile_width : nivel->file_tile_height);
      Close();
      return false;
    }
    if (tilex < 0 || tiley < 0) {
      Error_Valor(error, tilex < 0 ? "tilex" : "tiley", tilex < 0 ? tilex : tiley);
      Close();
      return false;
    }
    // A missing "txyorder" reads as 0 and becomes 1, column first; only 2 swaps the numbers.
    if (nivel->order == 0) nivel->order = 1;
    // A cached viewer divides by its cell sides.
    nivel->cell_width = tilex > 0 ? tilex : kLadoCeldaPorDefecto;
    nivel->cell_height = tiley > 0 ? tiley : kLadoCeldaPorDefecto;
    CDString const patron = hijo.Child_Value("filename");
    int32_t pos[2];
    int32_t anchos[2];
    int32_t num = 0;
    if (patron.c_str() == nullptr || *patron.c_str() == '\0' ||
        !TRasterFileTiles::Campos_Patron(patron.c_str(), pos, anchos, num)) {
      error = "Tiled raster index: the tile name pattern must hold at most two %0Nd fields and no other \"%\": ";
      error += patron.c_str() != nullptr ? patron.c_str() : "";
      Close();
      return false;
    }
    nivel->pattern = TStringNomFitx(patron.c_str());
    // A relative pattern is joined to the index's folder, so the result does not depend on the
    // current directory.
    if (!nivel->pattern.Path_Absoluto()) {
      TStringNomFitx completo(carpeta);
      completo += patron.c_str();
      nivel->pattern = completo;
    }
    nivel->lock = new TCriticalSection();
    // The list takes over the level here; until then an early return deletes it.
    levels.Insert(nivel.release());
  }
  if (levels.Count() == 0) {
    error = "A tiled raster index without \"level\": ";
    error += nombre.nom_fitx_ext();
    return false;
  }
  width = w;
  // Tiles are read as images of their own, top row first: the raster is top-down like them.
  height = -h;
  preferred_layer = preferida;
  TRasterFileTiles const& primero = levels[0];
  cell_width = primero.cell_width;
  cell_height = primero.cell_height;
  file_tile_width = primero.file_tile_width;
  file_tile_height = primero.file_tile_height;
  for (int32_t k = 1; k < levels.Count(); ++k) {
    TRasterFileTiles& nivel = levels[k];
    // One missing side is enough to replace both. For a raster 10000 wide, level 3 gets a file
    // width of 1250. The floor of 1 keeps a tiny raster from giving a zero divisor.
    if (nivel.file_tile_width == 0 || nivel.file_tile_height == 0) {
      nivel.file_tile_width = std::max(1, width >> nivel.level_number);
      nivel.file_tile_height = std::max(1, h >> nivel.level_number);
    }
    // The first level's cell sides replace whatever later levels gave.
    nivel.cell_width = cell_width;
    nivel.cell_height = cell_height;
  }
  // Once every level has its final sizes: a level of one file would otherwise refuse every scale.
  for (int32_t k = 0; k < levels.Count(); ++k) {
    TRasterFileTiles& nivel = levels[k];
    if (nivel.cell_width >= kMinCeldaReduccion) {
      // Files 1024 wide with cells of 256 give 4: a source up to four times as wide as its target
      // is accepted.
      nivel.max_reduction = nivel.file_tile_width / nivel.cell_width;
      nivel.reduction_level = Log2IfPowerOf2(nivel.max_reduction);
    } else {
      nivel.max_reduction = kSinReduccion;
      nivel.reduction_level = kSinReduccion;
    }
  }
  return true;
}

bool TRasterFileTilesMultLayer::Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino,
                                                    TParamsSubTDib& params) {
  if (destino.right - destino.left < 1 || destino.bottom - destino.top < 1) {
    params.texto = "A tiled raster asked for an empty target";
    return false;
  }
  if (origen.right <= origen.left || origen.bottom <= origen.top) {
    params.texto = "A tiled raster asked for an empty source rectangle";
    return false;
  }
  if (levels.Count() == 0) {
    params.texto = "The tiled raster is not open";
    return false;
  }
  int const deseado = Subsampling_Level(origen, destino);
  params.octavo = valor_pasado;
  int32_t usado = 0;
  if (levels.Count() >= 2) {
    // The last level that fits wins, so the choice relies on the index listing levels from fine to
    // coarse: with levels 0, 2 and 4 and a wanted level of 3, index 1 is used. When none fits, the
    // first level serves.
    for (int32_t k = 0; k < levels.Count(); ++k) {
      if (levels[k].level_number <= deseado) usado = k;
    }
  }
  TRasterFileTiles& nivel = levels[usado];
  int32_t const n = nivel.level_number;
  TRectIG s(origen.left >> n, origen.top >> n, origen.right >> n, origen.bottom >> n);
  // The shift can close up a thin source: 8 to 11 at level 2 becomes 2 to 2, widened here to 2 to
  // 3.
  if (s.right <= s.left) s.right = s.left + 1;
  if (s.bottom <= s.top) s.bottom = s.top + 1;
  // Only the start has to lie inside the raster. The height is stored negative, hence the abs.
  if (s.left < 0 || s.top < 0 || s.left >= (width >> n) || s.top >= (std::abs(height) >> n)) {
    params.texto = "The request starts outside the tiled raster";
    return false;
  }
  return nivel.Generate_Sub_Bitmap(s, destino, params);
}

bool TRasterFileTilesMultLayer::Read_Extra_Data(DString& /*texto*/, DString& /*error*/) { return false; }

bool TRasterFileTilesMultLayer::Consulta_25(int /*a*/, int /*b*/) { return false; }

// Walks the levels in index order and stops at the first whose Get_Tile gives an entry, without
// opening images. The answer 0 means either level 0 or no level.
int TRasterFileTilesMultLayer::Get_Level_At(TPointIG const& punto) {
  for (int32_t k = 0; k < levels.Count(); ++k) {
    TRasterFileTiles& nivel = levels[k];
    int32_t i = 0;
    int32_t j = 0;
    if (!Tile_En(nivel, punto, i, j)) return 0;
    // Made anew for each level, so a pushed-out entry is deleted after that level's lock is
    // released and before the next one is taken.
    std::unique_ptr<TTileEntry> expulsada;
    bool existe = false;
    {
      TCriticalSectionLock cerrojo(nivel.lock, true);
      DString error;
      existe = nivel.Get_Tile(i, j, error, nullptr, false, &expulsada) != nullptr;
    }
    if (existe) return nivel.level_number;
  }
  return 0;
}

bool TRasterFileTilesMultLayer::Get_Tile_Description(TPointIG const& punto, DString& texto) {
  if (levels.Count() == 0) return false;
  TRasterFileTiles& nivel = levels[0];
  int32_t i = 0;
  int32_t j = 0;
  if (!Tile_En(nivel, punto, i, j)) return false;
  std::unique_ptr<TTileEntry> expulsada;
  bool hay = false;
  {
    TCriticalSectionLock cerrojo(nivel.lock, true);
    DString error;
    // The result is ignored: the call is made so that the entry exists for the search that
    // follows.
    nivel.Get_Tile(i, j, error, nullptr, false, &expulsada);
    // A missing tile is described too: its entry stays held.
    TTileEntry* entrada = nivel.Busca_Tile(i, j);
    if (entrada != nullptr) {
      hay = true;
      texto.Empty();
      if (!entrada->found) {
        texto = Texto_Sin_Descargar();
        texto += ": ";
      }
      texto += entrada->nombre;
    }
  }
  return hay;
}

bool TRasterFileTilesMultLayer::Parse_Tile_Name(char const* nombre, int32_t& i, int32_t& j, TRectIGd& rect) const {
  if (levels.Count() == 0) return false;
  return levels[0].Parse_Tile_Name(nombre, i, j, rect);
}

// Appends to the list every file in the pattern's folder that has the pattern's extension; names
// are not compared with the number fields, which Parse_Tile_Name does.
void TRasterFileTilesMultLayer::List_Tile_Files(VectorP<DString>& lista, bool con_extension) const {
  if (levels.Count() == 0) return;
  TStringNomFitx patron = levels[0].pattern;
  TStringNomFitx const extension(patron.extension());
  DString nombre("*");
  if (!extension.IsEmpty()) {
    nombre += ".";
    nombre += extension;
  }
  patron.Set_nom_fitx_ext(nombre.c_str());
  int32_t const inicio = lista.Count();
  TIteradorFitx iterador(patron);
  int32_t n = 0;
  // Folders do not count towards the limit. It cuts before the sort, so in a larger folder the
  // iterator's order decides which files are listed.
  while (n < kMaxListaTiles && iterador.Siguiente()) {
    if (iterador.es_carpeta) continue;
    char const* fichero = iterador.actual.nom_fitx_ext();
    lista.Insert(new DString(con_extension ? DString(fichero) : iterador.actual.nom_fitx_sinext()));
    ++n;
  }
  // Sorts only the names added here; what the list already held stays in place.
  if (lista.Count() - inicio > 1) lista.QuickSort(inicio, lista.Count() - 1, Compara_Nombres, nullptr);
}
