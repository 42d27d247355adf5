// One frame of the loaded-map set and the loading status the viewer shows while on-demand images
// arrive.

#include "engine/maps/pinta_mapas.h"

#include <atomic>
#include <cstdio>

#include "engine/base/color_ig.h"
#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/base/thread_zkv.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/raster_multi_mapa.h"
#include "platform/tick_count.h"

namespace {

constexpr uint32_t kPintadoLento = 3000;
constexpr int32_t kMaxLineasLentas = 10;
// A map painted within this many milliseconds counts as shown.
constexpr uint32_t kPintadoReciente = 10000;
// Serves twice in the hill-shading pass of `Paint_Maps`: as the relief's temporary alpha and as
// the record's `valor_display`.
constexpr int32_t kValorSombreado = 257;
constexpr int32_t kModoSombreadoTextura = 2;
constexpr int32_t kModoPintaMapa = 2;
constexpr int32_t kProyeccionConProfundidad = 2;
constexpr int32_t kCapacidadVisibles = 20;

// Loader threads of the merged raster paint the set as well, so the count is shared.
std::atomic<int32_t> g_lineas_lentas{0};

// Claims one of the log lines without passing the limit. A failed exchange reloads `n`, so the
// limit is tested again: of two threads that both read 9, one stores 10 and the other then sees 10
// and gets false.
bool Reserva_Linea_Lenta() {
  int32_t n = g_lineas_lentas.load();
  while (n < kMaxLineasLentas) {
    if (g_lineas_lentas.compare_exchange_weak(n, n + 1)) return true;
  }
  return false;
}

bool Es_Relieve(TMapa const& m) { return m.Tipo_Obj() == TipoObj_Relieve; }

// A relief without a vector map is a raster too, so the counts in `Paint_Maps` hold it under both
// R and V.
bool Es_Raster(TMapa const& m) { return m.Vector_Map == nullptr; }

// The drawn-content flags: 1 rasters other than reliefs, 2 reliefs.
int Contenido(int32_t rasters, int32_t relieves) {
  // Reliefs are already among the rasters, hence the subtraction: 3 rasters with 1 relief give 3,
  // 2 rasters that are both reliefs give 2.
  int flags = 0;
  if (rasters - relieves > 0) flags |= 1;
  if (relieves > 0) flags |= 2;
  return flags;
}

// The relief's alpha back on every way out of its hill-shading paint.
class TAlphaTemporal {
 public:
  // `antes_` takes the old alpha in the initializer list, before the body overwrites it.
  TAlphaTemporal(TMapa& mapa, int32_t alpha) : mapa_(mapa), antes_(mapa.Alpha) { mapa.Alpha = alpha; }
  ~TAlphaTemporal() { mapa_.Alpha = antes_; }
  TAlphaTemporal(TAlphaTemporal const&) = delete;
  TAlphaTemporal& operator=(TAlphaTemporal const&) = delete;

 private:
  TMapa& mapa_;
  int32_t antes_;
};

}  // namespace

int32_t Slow_Paints_Logged() { return g_lineas_lentas.load(); }

// Appends to `lista` without clearing it. The entries are addresses of maps that stay in the set,
// so they are valid only while the set keeps those maps. A visible hypermap with sub-maps is never
// listed itself, even when all of them are hidden; one with an empty sub-map list goes in as a
// plain map.
void Get_Visible_Maps(TCjtoCharts& conjunto, VectorP<TMapa>& lista) {
  VectorP<TMapa>& dibujados = conjunto.Drawn_Maps;
  for (int32_t i = 0; i < dibujados.Count(); ++i) {
    if (!dibujados.Exists(i)) continue;
    TMapa& m = dibujados[i];
    if ((m.flags & TElementoGPS::kFlagVisible) == 0) continue;
    if (m.Hyper_Layers != nullptr && m.Hyper_Layers->sub_mapas.Count() > 0) {
      VectorP<TMapa>& sub = m.Hyper_Layers->sub_mapas;
      for (int32_t k = 0; k < sub.Count(); ++k) {
        if (sub.Exists(k) && (sub[k].flags & TElementoGPS::kFlagVisible) != 0) lista.Insert(&sub[k]);
      }
    } else {
      lista.Insert(&m);
    }
  }
}

bool Paint_One_Map(IDCcoord& dc, TMapa& mapa, TParamsPintaMapas& params, TParamsSubTDib* params_sub,
                   int32_t dibujados) {
  uint32_t const inicio = Tick_Vista();
  TParamsSubTDib propio;
  // With no record from the caller a local one stands in, so the refresh tick can still be read
  // after the paint.
  TParamsSubTDib& registro = params_sub != nullptr ? *params_sub : propio;
  TColorIG* const clave_antes = registro.color_transparente;
  TColorIG clave;
  // The map's own colour key is applied only when the list holds more than one map; a map alone is
  // painted with whatever key the caller's record carries.
  if (dibujados > 1) {
    registro.color_transparente = nullptr;
    uint32_t const t = static_cast<uint32_t>(mapa.Transparent_Colour);
    if (mapa.Transparent_Colour != -1 && t != 0xFF000000u && t != 0) {
      clave = TColorIG(static_cast<int>(t));
      registro.color_transparente = &clave;
    }
  }
  DString texto;
  bool const hecho = mapa.Paint(dc, &texto, params.argumento_a, params.halftone != 0, nullptr, 0, &registro,
                                kModoPintaMapa, static_cast<uint32_t>(params.mascara_partes));
  // The key pointed into this call; the caller's record gets its own back.
  if (dibujados > 1) registro.color_transparente = clave_antes;
  // Each call overwrites this, so after a frame it holds the value of the last raster painted
  // through here.
  params.ultimo_resultado = static_cast<int32_t>(registro.refresco_malla_min);
  uint32_t const ms = plat::TickElapsed(inicio, Tick_Vista());
  // The order of the tests matters: a log line is claimed only once the paint is known to be slow.
  if (ms > kPintadoLento && Reserva_Linea_Lenta()) {
    char cifra[16];
    std::snprintf(cifra, sizeof cifra, "%u", ms);
    DString linea("SlowRepaint Pinta_Mapa_Raster_pda : ");
    linea += cifra;
    linea += " ";
    linea += mapa.nom.nom_fitx_ext();
    linea += "\n";
    RegistraComun(linea.c_str(), false);
  }
  return hecho;
}

void Paint_Maps(TCjtoCharts& conjunto, IDCcoord& dc, TParamsPintaMapas& params, TParamsSubTDib* params_sub) {
  // The cells of the merged raster paint the same maps on the loaders' threads.
  TCriticalSectionLock pintado(conjunto.Paint_Lock(), true);
  TConfig& config = TConfig::Global();
  if (params.clear != 0) {
    TColorIG const fondo =
        static_cast<int>(config.Vision_Nocturna) != 0 ? TColorIG(0, 0, 0) : config.Color_Fondo_Mapa_tn.AsTColorIG();
    dc.Clear(fondo);
  }
  // Tested after the clear, so an empty or hidden set still gets its background; the context's
  // mode and content flags then stay as they were.
  if (!conjunto.Has_Maps() || (conjunto.flags & TElementoGPS::kFlagVisible) == 0) return;

  VectorP<TMapa> lista(kCapacidadVisibles, kCapacidadVisibles, false);
  Get_Visible_Maps(conjunto, lista);
  int32_t R = 0, V = 0, W = 0;
  for (int32_t i = 0; i < lista.Count(); ++i) {
    if (!lista.Exists(i) || lista[i].Blank != 0) continue;
    if (Es_Raster(lista[i])) {
      ++R;
      if (Es_Relieve(lista[i])) ++V;
    } else {
      ++W;
    }
  }
  dc.raster_mode = 0;
  dc.drawn_content = Contenido(R, V);
  // Mode 2 means vector maps over at least one raster. A `modo_raster` of 0 or more replaces this
  // result, so 0 forces plain mode even then.
  if (W > 0 && R > 0) dc.raster_mode = 2;
  if (params.modo_raster >= 0) dc.raster_mode = params.modo_raster;

  int32_t const n = lista.Count();
  int32_t P = 0;
  bool const profundidad = dc.mode == kProyeccionConProfundidad;
  if (profundidad) {
    // Must come before the test of the default map's image, which this call may build.
    Update_Merged_Raster(conjunto, dc);
    // The merged raster, when one was built, is the default map's image.
    if (conjunto.Default_Map.Image != nullptr && Rasterization_Mode() != 0) {
      Paint_One_Map(dc, conjunto.Default_Map, params, params_sub, n);
    } else {
      for (int32_t i = 0; i < n; ++i) {
        if (!lista.Exists(i) || !Es_Raster(lista[i])) continue;
        // The first raster that paints ends the search; a failed one lets the next in the list
        // try.
        if (Paint_One_Map(dc, lista[i], params, params_sub, n)) break;
      }
    }
  } else {
    // Index of the lowest map to paint. With 5 maps and number 2 covering the view, it becomes 2
    // and the next loop paints 2, 1, 0. The last map needs no cover test, as nothing lies below
    // it; an empty list gives -1 and skips both loops.
    int32_t ultimo = n - 1;
    for (int32_t i = 0; i < ultimo; ++i) {
      if (!lista.Exists(i)) continue;
      // A merged-raster cell's paint leaves the loading status to the screen's paint.
      if (dc.keep_progress == 0) lista[i].Load_Progress = 1.0f;
      if (Es_Raster(lista[i]) && lista[i].Covers_View(dc)) {
        ultimo = i;
        break;
      }
    }
    for (int32_t i = ultimo; i >= 0; --i) {
      if (!lista.Exists(i) || !Es_Raster(lista[i])) continue;
      if (Paint_One_Map(dc, lista[i], params, params_sub, n)) ++P;
    }
    if (static_cast<bool>(config.DrawMapsShadingRelief) && P >= 1 && V >= 1) {
      // Runs over the whole list, not just down to `ultimo`, so a relief beneath the covering map
      // still shades it.
      for (int32_t i = 0; i < n; ++i) {
        if (!lista.Exists(i) || !Es_Relieve(lista[i]) || !Es_Raster(lista[i])) continue;
        // A fresh copy for each relief keeps the shading settings out of the caller's record.
        TParamsSubTDib sombra;
        if (params_sub != nullptr) sombra = *params_sub;
        sombra.modo_sombreado = kModoSombreadoTextura;
        sombra.valor_display = kValorSombreado;
        sombra.color_transparente = nullptr;
        TAlphaTemporal alpha(lista[i], kValorSombreado);
        // Calls the map's paint directly, so this pass neither changes `ultimo_resultado` nor
        // counts towards the slow-paint log.
        lista[i].Paint(dc, nullptr, params.argumento_a, params.halftone != 0, nullptr, 0, &sombra, kModoPintaMapa, 255);
      }
    }
  }
  // Replaces the estimate made before painting with the rasters really painted. The depth view
  // does not count them in P, so R is used there.
  dc.drawn_content = Contenido(profundidad ? R : P, V);

  // Runs backwards so that the first vector map of the list ends on top, and after the flags above
  // are set, since the vector painter reads them.
  for (int32_t i = n - 1; i >= 0; --i) {
    if (!lista.Exists(i) || Es_Raster(lista[i])) continue;
    lista[i].Paint(dc, nullptr, params.argumento_a, params.halftone != 0, nullptr, 0, nullptr, kModoPintaMapa, 255);
  }
}

bool Get_Loading_Status(TCjtoCharts& conjunto, float& media, DString& nombres, float& media_2, bool& refresco,
                        IDCcoord* /*dc*/) {
  // The maps' paint fields are written by the merged raster's cells too, and a reload changes a map.
  TCriticalSectionLock pintado(conjunto.Paint_Lock(), true);
  double suma = 0.0, suma_2 = 0.0;
  int32_t cuenta = 0, cuenta_2 = 0, visitados = 0;
  nombres.Empty();
  refresco = false;
  VectorP<TMapa> lista(kCapacidadVisibles, kCapacidadVisibles, false);
  Get_Visible_Maps(conjunto, lista);
  uint32_t const ahora = Tick_Vista();
  double const utc = Reloj_UTC_Ahora();
  for (int32_t i = 0; i < lista.Count(); ++i) {
    if (!lista.Exists(i)) continue;
    TMapa& m = lista[i];
    ++visitados;
    // `refresco` is raised for a map with a reload period even when the reload is not due yet.
    // Loaded at second 1000 with a period of 60, it loads again once the clock passes 1060.
    if (m.Reload_Time > 0.0) {
      refresco = true;
      // The load time is a UTC date, so "now" is one too.
      if (!m.Load_Time.Is_Null() && utc > m.Load_Time.Unix_Seconds() + m.Reload_Time) {
        DString error;
        m.Load_Image(2, error, nullptr, 0, nullptr, nullptr);
      }
    }
    bool const activo = m.Image != nullptr && m.Image->EsDinamico() &&
                        plat::TickElapsed(m.Last_Paint, ahora) <= kPintadoReciente;
    // -1 marks "no figure"; the tests against -0.5 below keep it out of the averages while a true
    // 0 still counts.
    float p = -1.0f, q = -1.0f;
    if (activo) {
      p = m.Load_Progress.load() * 100.0f;
      if (p > 0.01f && p < 99.0f) {
        nombres += m.nom.nom_fitx_ext();
        nombres += " ";
      }
      q = m.Load_Progress_2.load() * 100.0f;
      if (q >= 0.0f && nombres.IsEmpty()) nombres = m.nom.nom_fitx_ext();
    }
    // A map not painted lately is judged by its image alone: 100 if it holds one, 0 if not.
    // Without an image file name it keeps -1 and is not averaged.
    if ((!activo || p < 0.5f) && !m.Image_File.IsEmpty()) p = m.Image != nullptr ? 100.0f : 0.0f;
    if (p > -0.5f) {
      suma += p;
      ++cuenta;
    }
    if (q > -0.5f) {
      suma_2 += q;
      ++cuenta_2;
    }
  }
  TRelieves* relieves = conjunto.Relief_Set;
  if (relieves != nullptr && !static_cast<bool>(TConfig::Global().Dems_as_Maps)) {
    for (int32_t i = 0; i < relieves->Count(); ++i) {
      TRelieve* r = relieves->Get(i);
      // A relief is empty exactly while it holds no grid.
      if (r == nullptr || r->Es_Vacio()) continue;
      ++visitados;
      // Unlike the maps above, a relief counts here without a test of when it was last painted.
      if (r->Image == nullptr || !r->Image->EsDinamico()) continue;
      float const p = r->Load_Progress.load() * 100.0f;
      if (p > 0.01f && p < 99.0f) {
        nombres += r->nom.nom_fitx_ext();
        nombres += " ";
      }
      if (p > -0.5f) {
        suma += p;
        ++cuenta;
      }
    }
  }
  media_2 = cuenta_2 > 0 ? static_cast<float>(suma_2 / cuenta_2) : -1.0f;
  // `media` is left unwritten on this way out, so the caller may read it only if it set a value
  // beforehand; `media_2` is already set, to -1 when no map had a second figure.
  if (cuenta == 0 || visitados == 0) return false;
  media = static_cast<float>(suma / cuenta);
  // Maps at 100 and 50 average 75 and give true; when all stand at 100 the result is false, though
  // `media` is still written.
  return media <= 99.9999f;
}
