/*
 * Serves sub-images, colours and values of a large raster from a pyramid of levels, each half the
 * size of the one before, whose cells come from the shared cell cache. Open comes before any read:
 * it opens the source, copies its size, then either marks the raster as whole, which sends
 * painting and colour reads straight to the source, or copies the palette and builds the levels.
 * Painting turns the source-to-target ratio into one level, while value reads start at full
 * resolution and walk towards coarser levels. The settings are shared by the viewers through
 * atomic pointers and read under one lock.
 */
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/gl3d/interface_grafico_cvar.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/idc_var.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/pintado_celdas.h"

namespace {

// The value reads return this for "nothing here", so a stored pixel holding the same number counts
// as missing and GetPixel_Index goes on to the next level.
constexpr int32_t kSinValor = -32767;
// Levels stop this many halvings short of the longest side: the smallest is 64 to 128 pixels long.
constexpr int kHalvingsMenos = 6;
// Taken off the biased logarithm before its integer part, so a ratio just past a power of two keeps
// the finer level.
constexpr float kMargenNivel = 0.01f;
// Value reads at a zoom below 2 try this many levels before they give up.
constexpr int kIntentosCerca = 4;

// The atomic pointers start at these defaults and Bind_Cached_Viewer_Settings puts them back for a
// null member, so the readers dereference the pointers without a check.
TboolConfig g_cache_webmaps_propio(false, "Directorios", "use_cache_webmaps", nullptr, false);
TintConfig g_niveles_3d_propio(false, "3D", "MultiResolution3DLevels", nullptr, 1);
TintConfig g_prop_3d_propio(false, "3D", "MultiResolution3DProp", nullptr, 3);
std::atomic<TboolConfig*> g_cache_webmaps{&g_cache_webmaps_propio};
std::atomic<TintConfig*> g_niveles_3d{&g_niveles_3d_propio};
std::atomic<TintConfig*> g_prop_3d{&g_prop_3d_propio};
TintConfig g_max_tiles_propio(false, "3D", "MaxTilesDrawing3D", nullptr, -1);
std::atomic<TintConfig*> g_max_tiles{&g_max_tiles_propio};

// A setting is read from its store on first use; viewers are made on loader threads too.
TCriticalSection& Seccion_Ajustes() {
  // Being local, it is constructed on the first call, whichever thread makes it, and does not
  // depend on the order of static initialisation.
  static TCriticalSection seccion;
  return seccion;
}

// The pointer is loaded again on each call, so a newly bound setting counts from the next read.
int Lee_Int(std::atomic<TintConfig*>& ajuste) {
  TCriticalSectionLock lock(&Seccion_Ajustes(), true);
  return *ajuste.load();
}

// The projection of a context that projects in 3D, else null.
TInterfaceGraficoCVAR* Proyeccion_3D(IDC* dc) {
  // A null context gives a null cast, so requests without a drawing context simply have no
  // projection.
  auto* var = dynamic_cast<IDCvar*>(dc);
  return var != nullptr && var->mode != 0 ? var : nullptr;
}

}  // namespace

// Keeps the pointers, not copies: a bound setting must outlive its use here. The four are stored
// one by one, so a thread reading meanwhile may meet a mix of old and new settings.
void Bind_Cached_Viewer_Settings(TCachedViewerSettings const& a) {
  g_cache_webmaps.store(a.use_cache_webmaps != nullptr ? a.use_cache_webmaps : &g_cache_webmaps_propio);
  g_niveles_3d.store(a.multi_resolution_levels != nullptr ? a.multi_resolution_levels : &g_niveles_3d_propio);
  g_prop_3d.store(a.multi_resolution_prop != nullptr ? a.multi_resolution_prop : &g_prop_3d_propio);
  g_max_tiles.store(a.max_tiles_3d != nullptr ? a.max_tiles_3d : &g_max_tiles_propio);
}

int Max_Tiles_Drawing_3D() { return Lee_Int(g_max_tiles); }

TVisorQuorvGPSFormat_Cache::TVisorQuorvGPSFormat_Cache(TVisorGrandesBitmaps* fuente, int32_t cell_w, int32_t cell_h,
                                                       bool hilos, double sesgo, bool leer_cache_disco,
                                                       bool barra_progreso, bool ecw, int32_t limite_hilos,
                                                       int32_t solape)
    : level_limit(-1),
      levels(10, 10, true),
      level_bias(sesgo),
      power_of_two_levels(0),
      levels_built(0),
      ecw_flag(ecw ? 1 : 0),
      background_only(0) {
  cell_width = cell_w;
  cell_height = cell_h;
  // A step below 1 would divide by zero in every cell index.
  cell_step_x = std::max(1, cell_w - solape);
  cell_step_y = std::max(1, cell_h - solape);
  overlap = solape;
  // Works from the steps, so it follows them. Cells of 256 x 256 without overlap give shifts of 8;
  // an overlap of 1 gives steps of 255 and shifts of 0, and Get_Level_Value then divides.
  Update_Cell_Shifts();
  source = fuente;
  threaded = hilos ? 1 : 0;
  cell_thread_limit = limite_hilos;
  progress_bar = barra_progreso ? 1 : 0;
  if (leer_cache_disco) {
    TCriticalSectionLock lock(&Seccion_Ajustes(), true);
    disk_cache = *g_cache_webmaps.load() ? 1 : 0;
  } else {
    disk_cache = 0;
  }
  CacheCeldas = Global_Cell_Cache();
}

TVisorQuorvGPSFormat_Cache::~TVisorQuorvGPSFormat_Cache() { TVisorQuorvGPSFormat_Cache::Close(); }

// Can run twice, as it does when the destructor follows an explicit Close: the pointers it frees
// are nulled. whole_image keeps its value, so the reads that go to the source test it for null.
void TVisorQuorvGPSFormat_Cache::Close() {
  if (CacheCeldas != nullptr) {
    for (int32_t i = 0; i < levels.Count(); ++i) CacheCeldas->Cancel_Level_Loads(&levels[i]);
  }
  // Each level empties itself from the cache, waiting for its loaders.
  levels.Clear(true);
  delete[] palette;
  palette = nullptr;
  palette_count = 0;
  // Freed only after the levels, since their loaders may ask it for cells until the levels have
  // emptied.
  delete source;
  source = nullptr;
  filter = nullptr;
  levels_built = 0;
}

// levels_built turns 1 only once the pyramid stands; a source that fits in memory returns true
// with it still 0.
bool TVisorQuorvGPSFormat_Cache::Open(TStringNomFitx const& nombre, DString& error, int opcion, char const* opciones) {
  levels_built = 0;
  file_name = nombre;
  if (source == nullptr) {
    error = "The cached raster viewer has no source: it was closed";
    return false;
  }
  if (!source->Open(nombre, error, opcion, opciones)) return false;
  width = source->width;
  height = source->height;
  bits_per_pixel = source->Get_Bits_Per_Pixel();
  valor_subclase = source->valor_subclase;
  whole_image = 0;
  if (source->Fits_In_Memory()) {
    whole_image = 1;
    return true;
  }
  for (int32_t i = 0; i < levels.Count(); ++i) {
    if (CacheCeldas != nullptr) CacheCeldas->Cancel_Level_Loads(&levels[i]);
  }
  levels.Clear(true);
  delete[] palette;
  palette = nullptr;
  palette_count = 0;
  int num = 0;
  // The table is a new array owned by the caller: it is copied into the palette and then freed,
  // also when the count is 0.
  int32_t* tabla = source->Get_Value_Table(num);
  if (tabla != nullptr && num > 0) {
    palette = new uint32_t[static_cast<size_t>(num)];
    std::memcpy(palette, tabla, sizeof(uint32_t) * static_cast<size_t>(num));
    palette_count = num;
  }
  delete[] tabla;
  power_of_two_levels = 1;

  int64_t const ancho = width;
  // The sign of the height holds the row order, so sizes are worked out from its magnitude.
  int64_t const alto = std::llabs(static_cast<long long>(height));
  int64_t const lado = std::max(ancho, alto);
  // A longest side of 40000 gives floor(15.29) - 6 = 9 levels, the last one 40000 / 256 = 156
  // pixels long.
  int n = lado > 0 ? static_cast<int>(std::floor(std::log2(static_cast<double>(lado)))) - kHalvingsMenos : -1;
  if (level_limit > 0 && n > level_limit) n = level_limit;
  // A positive count from the source replaces the computed one and is not held to level_limit,
  // which was applied before it. Whatever comes out, at least one level is asked for.
  int const pedido = source->Get_Source_Value();
  if (pedido > 0) n = pedido;
  if (n < 0) n = 1;
  if (n < 1) n = 1;

  TLevelRaster_BASE* anterior = nullptr;
  for (int i = 0; i < n; ++i) {
    int32_t w = 0;
    int32_t h = 0;
    if (anterior == nullptr) {
      w = width;
      h = height;
    } else {
      // Division rounds towards zero, so a negative height keeps its sign and mirrors the positive
      // one: -5 gives -2, where a shift would give -3.
      w = anterior->width / 2;
      h = anterior->height / 2;
      // A level under one pixel holds nothing: the pyramid ends before it.
      if (w < 1 || h == 0) break;
    }
    auto* nivel = new TLevelRaster_BASE(this);
    nivel->width = w;
    nivel->height = h;
    nivel->level_index = static_cast<float>(i);
    nivel->scale = static_cast<float>(std::ldexp(1.0, i));
    // Rounds up, so that a partial cell at the edge counts: with a step of 256, widths of 1000 and
    // 1024 need 4 cells and 1025 needs 5.
    nivel->cells_across = (w - 1) / cell_step_x + 1;
    nivel->cells_down = (std::abs(h) - 1) / cell_step_y + 1;
    if (anterior != nullptr) {
      anterior->coarser = nivel;
      nivel->finer = anterior;
    }
    levels.Insert(nivel);
    anterior = nivel;
  }
  levels_built = 1;
  return true;
}

bool TVisorQuorvGPSFormat_Cache::Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) {
  if (whole_image != 0) return source != nullptr && source->Generate_Sub_Bitmap(origen, destino, params);
  // The nested call finds multithread at 1 and passes this test, so it recurses only once.
  if (background_only != 0 && params.multithread == 0) {
    // The caller's record comes back as it was given, results apart.
    params.multithread = 1;
    bool const ok = Generate_Sub_Bitmap(origen, destino, params);
    params.multithread = 0;
    return ok;
  }
  int const ancho_destino = destino.right - destino.left;
  if (ancho_destino < 1 || levels.Count() == 0) return false;
  int const derecha = origen.right == width ? width - 1 : origen.right;
  float const razon = Adjust_Zoom_Ratio(
      static_cast<float>(static_cast<double>(derecha - origen.left) / ancho_destino), params);
  float const v = static_cast<float>(static_cast<float>(std::log2(static_cast<double>(razon))) - level_bias);
  // Adding 1 before the cut rounds up to the coarser level. With no bias, ratio 1 gives 0.99 and
  // level 0, ratio 2 gives 1.99 and level 1, ratio 3 gives 2.57 and level 2.
  double const posicion = static_cast<double>(v) - kMargenNivel + 1.0;
  // A ratio of zero gives minus infinity and a negative one NaN; both take level 0 here, because
  // converting them to int is undefined.
  int nivel = posicion >= 0.0 && std::isfinite(posicion) ? static_cast<int>(posicion) : 0;
  int const ultimo = levels.Count() - 1;
  if (nivel > ultimo) nivel = ultimo;

  TInterfaceGraficoCVAR* proyeccion = Proyeccion_3D(params.dc);
  // In 3D, coarser levels are painted first as a backdrop, but not while the user is interacting.
  // Their results are ignored: the return value is that of the chosen level alone.
  if (proyeccion != nullptr && nivel < ultimo) {
    int const k = Lee_Int(g_niveles_3d);
    if (k >= 1 && !proyeccion->IsInteracting()) {
      if (params.dc->OpenGLActivo()) params.dc->driver->DisableClipPlanes();
      int const paso = Lee_Int(g_prop_3d);
      // Coarsest first: the finer levels are drawn over them.
      for (int j = k; j >= 1; --j) {
        // From level 1, with 2 backdrops spaced 3 apart and 12 levels, this paints 7, then 4,
        // before level 1 itself. A spacing of zero or less yields no coarser level and is skipped,
        // as is the last level. The sum is 64-bit so that large settings cannot overflow.
        int64_t const fondo = nivel + static_cast<int64_t>(j) * paso;
        if (fondo <= nivel || fondo >= ultimo) continue;
        Paint_Level_Scaled(*this, origen, destino, params, static_cast<int>(fondo));
      }
    }
  }
  return Paint_Level_Scaled(*this, origen, destino, params, nivel);
}

bool TVisorQuorvGPSFormat_Cache::Read_Extra_Data(DString& texto, DString& error) {
  return source != nullptr && source->Read_Extra_Data(texto, error);
}

TColorIG TVisorQuorvGPSFormat_Cache::GetPixel(int x, int y, int zoom) {
  if (whole_image != 0) return source != nullptr ? source->GetPixel(x, y) : TColorIG();
  if (levels.Count() == 0 || x < 0 || y < 0 || x >= width || y >= std::abs(height) || CacheCeldas == nullptr) {
    return TColorIG();
  }
  int nivel = 0;
  // Counts the halvings of the zoom: 8 passes through 8, 4 and 2 and gives level 3, while 1 or
  // less stays at level 0.
  for (int z = zoom; z >= 2; z /= 2) ++nivel;
  if (nivel >= levels.Count()) nivel = levels.Count() - 1;
  x >>= nivel;
  y >>= nivel;
  // Counted from the bottom for a positive height, as in the value reader below.
  if (height > 0) {
    // Halving can leave a row the level lacks: in a raster 5 high, row 4 becomes 2 on a level 2
    // high, and 2 - 1 - 2 = -1 returns the default colour.
    y = std::abs(levels[nivel].height) - 1 - y;
    if (y < 0) return TColorIG();
  }
  int32_t const columna = x / cell_step_x;
  int32_t const fila = y / cell_step_y;
  TParamsSubTDib params;
  // Pins the cell, so it has to stay in scope until the pixel has been read.
  TBlockerCelda blocker;
  TCeldaRaster_GENERAL* celda = CacheCeldas->Busca_o_Crea(&levels[nivel], fila, columna, params, blocker);
  if (celda == nullptr || !celda->Is_Loaded()) return TColorIG();
  TDibIG* imagen = celda->Get_Filtered_Image(false, nullptr, 1);
  if (imagen == nullptr) return TColorIG();
  int32_t cy = y - fila * cell_step_y;
  // An image with a positive height is stored bottom row first: picture row 0 of a 256-row cell is
  // memory row 255.
  if (height > 0 && imagen->Height() > 0) cy = imagen->AHeight() - 1 - cy;
  return imagen->GetPixel(x - columna * cell_step_x, cy);
}

// The coordinates are pixels of the given level, not of the full raster. The cell comes from the
// memo if it matches, else from the cache, and is read only once loaded.
int32_t TVisorQuorvGPSFormat_Cache::Get_Level_Value(TLevelRaster_BASE* level, int x, int y, bool encolar, bool cerca,
                                                    TPixelMemo* memo) {
  if (level == nullptr || CacheCeldas == nullptr || x < 0 || y < 0) return kSinValor;
  // A positive height counts y from the bottom, as its bitmaps and zones do, while the cells are cut
  // from the top: the cell row is chosen by the picture row, and read back in the cell's memory order.
  bool const abajo_arriba = height > 0;
  if (abajo_arriba) {
    y = std::abs(level->height) - 1 - y;
    if (y < 0) return kSinValor;
  }
  int32_t columna = 0;
  int32_t fila = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  // With a shift of 8, x = 1000 falls in column 3 at offset 232; with a step of 255, in column 3
  // at offset 235. Steps of 1 also have shifts of 0 and divide with the right result.
  if (shift_x != 0 || shift_y != 0) {
    columna = x >> shift_x;
    fila = y >> shift_y;
    cx = x & ((1 << shift_x) - 1);
    cy = y & ((1 << shift_y) - 1);
  } else {
    columna = x / cell_step_x;
    fila = y / cell_step_y;
    cx = x - columna * cell_step_x;
    cy = y - fila * cell_step_y;
  }
  TCeldaRaster_GENERAL* celda = nullptr;
  TBlockerCelda blocker;
  if (memo != nullptr && memo->celda != nullptr && memo->serial == level->serial && memo->column == columna &&
      memo->row == fila) {
    celda = memo->celda;
  } else if (!encolar || cerca) {
    TParamsSubTDib params;
    // A queueing read, or a viewer limited to background loading, must not render the cell on the
    // calling thread.
    params.multithread = encolar || background_only != 0 ? 1 : 0;
    celda = CacheCeldas->Busca_o_Crea(level, fila, columna, params, blocker);
  } else {
    celda = CacheCeldas->Find_Cell(level, fila, columna, blocker, true);
  }
  if (celda == nullptr || !celda->Is_Loaded()) return kSinValor;
  // Only loaded cells enter the memo, and the new one is pinned before its key is written. A
  // disabled memo is left as it was.
  if (memo != nullptr && memo->enabled && celda != memo->celda) {
    memo->blocker.Block(celda);
    memo->celda = celda;
    memo->serial = level->serial;
    memo->column = columna;
    memo->row = fila;
  }
  TDibIG const& imagen = celda->imagen;
  if (abajo_arriba && imagen.Height() > 0) cy = imagen.AHeight() - 1 - cy;
  if (cy < 0) return kSinValor;
  if (celda->direct16 != 0) {
    uint16_t const* bits = imagen.GetBitsMem16();
    if (bits == nullptr) return kSinValor;
    // Rows lie 1 << shift_x words apart: with a shift of 8, column 10 of row 2 is word 522. The
    // cast restores the sign, so a stored 65535 reads as -1.
    return static_cast<int16_t>(bits[cx + (cy << shift_x)]);
  }
  if (cx >= imagen.Width() || cy >= imagen.AHeight()) return kSinValor;
  return static_cast<int32_t>(imagen.GetPixelIndex(cx, cy));
}

// Coordinates and zoom are halved at each step. With zoom 4, levels 0 and 1 are tried as far
// reads; from level 2 the zoom is below 2 and at most four more levels are tried. A raster served
// whole has no levels and gives no value.
int32_t TVisorQuorvGPSFormat_Cache::GetPixel_Index(int x, int y, int zoom, int* intentos, TPixelMemo* memo) {
  if (intentos != nullptr) *intentos = 0;
  if (whole_image != 0 || x < 0 || y < 0 || x >= width || y >= std::abs(height)) return kSinValor;
  int contados = 0;
  for (int32_t i = 0; i < levels.Count(); ++i) {
    bool const cerca = zoom < 2;
    int32_t const v = Get_Level_Value(&levels[i], x, y, intentos != nullptr, cerca, memo);
    if (v != kSinValor) return v;
    if (cerca) {
      ++contados;
      // Holds the near misses only; a value found at the first near level leaves it at 0.
      if (intentos != nullptr) *intentos = contados;
      if (contados >= kIntentosCerca) break;
    }
    x >>= 1;
    y >>= 1;
    zoom >>= 1;
  }
  return kSinValor;
}

// Only widens the range passed in, so the caller must set both limits beforehand. Cells that
// cannot be loaded are passed over, and the result is false when none contributed.
bool TVisorQuorvGPSFormat_Cache::Get_Value_Range(TRectIG const& rect, int32_t& minimo, int32_t& maximo) {
  if (levels.Count() == 0 || CacheCeldas == nullptr) return false;
  int32_t c0 = rect.left / cell_step_x;
  int32_t c1 = rect.right / cell_step_x;
  int32_t r0 = rect.top / cell_step_y;
  int32_t r1 = rect.bottom / cell_step_y;
  int32_t nivel = 0;
  // Each level has the same cell step, so halving a cell index gives the cell above it: columns 2
  // to 9 become 1 to 4, then 0 to 2 on level 2. The last level is used however many cells remain.
  while ((c1 - c0 >= 3 || r1 - r0 >= 3) && nivel < levels.Count() - 1) {
    c0 >>= 1;
    c1 >>= 1;
    r0 >>= 1;
    r1 >>= 1;
    ++nivel;
  }
  if (r1 > r0) return false;
  int contadas = 0;
  for (int32_t r = r1; r <= r0; ++r) {
    for (int32_t c = c0; c <= c1; ++c) {
      TParamsSubTDib params;
      TBlockerCelda blocker;
      TCeldaRaster_GENERAL* celda = CacheCeldas->Busca_o_Crea(&levels[nivel], r, c, params, blocker);
      int32_t mn = 0;
      int32_t mx = 0;
      if (celda != nullptr && celda->Is_Loaded() && celda->Cell_Value_Range(mn, mx)) {
        minimo = std::min(minimo, mn);
        maximo = std::max(maximo, mx);
        ++contadas;
      }
    }
  }
  return contadas > 0;
}

bool TVisorQuorvGPSFormat_Cache::Consulta_15(int32_t& primero, int32_t a, int32_t b, int32_t& ultimo) {
  if (source == nullptr) {
    primero = ultimo = 0;
    return false;
  }
  return source->Consulta_15(primero, a, b, ultimo);
}

bool TVisorQuorvGPSFormat_Cache::Get_Location_Text(double x, double y, double a, double b, DString& texto, int flag) {
  return source != nullptr && source->Get_Location_Text(x, y, a, b, texto, flag);
}

// Without threads it returns false and leaves both outputs untouched.
bool TVisorQuorvGPSFormat_Cache::Consulta_20(double& valor, DString& texto) {
  if (threaded == 0) return false;
  valor = 0.5;
  texto = file_name.nom_fitx_ext();
  return true;
}

// The array passes to the caller, who frees it with delete[] as Open does.
int32_t* TVisorQuorvGPSFormat_Cache::Get_Value_Table(int& num) {
  if (source == nullptr) {
    num = 0;
    return nullptr;
  }
  return source->Get_Value_Table(num);
}

bool TVisorQuorvGPSFormat_Cache::Get_Tile_Description(TPointIG const& punto, DString& texto) {
  return source != nullptr && source->Get_Tile_Description(punto, texto);
}

bool TVisorQuorvGPSFormat_Cache::Consulta_31() { return ecw_flag != 0 || file_name.es_extension("ECW"); }
