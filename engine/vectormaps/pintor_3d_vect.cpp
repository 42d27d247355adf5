/*
 * Draws buildings as extruded blocks and roads as flat ribbons through the OpenGL driver, in the
 * packed grid units of a vector cell. Prepare_Cell_3D has to run before the features of a cell: it
 * fills pintor_alturas, one ground height per point, which Paint_Block_3D averages and
 * Paint_Road_Ribbon follows. Cell_Texture_Sources puts raster levels into the paint parameters,
 * and the block painter later looks up its tiles there, falling back to plain colour when a tile
 * is not loaded. Coordinates are clamped to 16 bits before they reach the driver, and the caller
 * must already have pushed the cell's transform. Settings and the tick source sit behind atomic
 * pointers, so they can be swapped while the program runs.
 */
#include "engine/vectormaps/pintor_3d_vect.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/vectormaps/pintor_vect.h"
#include "engine/viewer/alt_server.h"
#include "platform/tick_count.h"

namespace {

// These own settings stand in until others are bound. The three setting pointers are never null,
// because binding null puts these back; g_tick is different, and null there means the platform's
// counter.
TboolConfig g_suelo_propio(true);
TboolConfig g_textura_propio(true);
TintConfig g_rasterizacion_propio(0);
std::atomic<TboolConfig*> g_suelo{&g_suelo_propio};
std::atomic<TboolConfig*> g_textura{&g_textura_propio};
std::atomic<TintConfig*> g_rasterizacion{&g_rasterizacion_propio};
std::atomic<uint32_t (*)()> g_tick{nullptr};

// The pointer is loaded once into a local, so a reset to null between the test and the call does
// no harm.
uint32_t Tick() {
  auto t = g_tick.load();
  return t != nullptr ? t() : plat::TickCount();
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it into -25536
// and throw the vertex to the other side of the cell.
int16_t Corta16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

TColorIG Color_Estilo(uint32_t c) { return TColorIG(c & 0xFFFFFFu); }

// The last test subtracts rather than adds, so a huge primer_punto cannot overflow. With 10 points
// in the cell and 4 in the feature, 6 is the last start accepted.
bool Valida(TDibVect const& c, int32_t feature) {
  if (feature < 0 || feature >= c.num_features || c.puntos == nullptr || c.features == nullptr) return false;
  TFeatureVect const& f = c.features[feature];
  return f.Point_Count() > 0 && f.primer_punto >= 0 && f.primer_punto <= c.num_puntos - f.Point_Count();
}

// The driver pointer is part of the test because Prepare_Cell_3D dereferences it straight
// afterwards.
bool Dibujo_GL(IDCcoord& dc) {
  IDC_QuorvGPS* q = dynamic_cast<IDC_QuorvGPS*>(&dc);
  return dc.driver != nullptr && dc.OpenGLActivo() && q != nullptr && q->pass_3d_active;
}

// Draw_Vector_Cell compares this counter with the face limit to decide when to stop; contexts of
// other classes are not counted.
void Cuenta_Caras(IDCcoord& dc, int n) {
  if (IDC_QuorvGPS* q = dynamic_cast<IDC_QuorvGPS*>(&dc)) q->building_faces += n;
}

// The feature's packed points as 16-bit vertices at the ground heights, or at `alto` when given.
std::vector<int16_t> Vertices(TDibVect const& c, TFeatureVect const& f, int32_t const* alto) {
  int const n = f.Point_Count();
  std::vector<int16_t> v(static_cast<size_t>(n) * 3);
  for (int k = 0; k < n; ++k) {
    int32_t const i = f.primer_punto + k;
    int32_t x = 0, y = 0;
    c.Packed_Point(i, x, y);
    // `alto` wins over the ground heights, and a cell whose heights are not made yet lies at 0.
    int32_t const z = alto != nullptr ? *alto : (c.pintor_alturas != nullptr ? c.pintor_alturas[i] : 0);
    v[3 * k] = Corta16(x);
    v[3 * k + 1] = Corta16(y);
    v[3 * k + 2] = Corta16(z);
  }
  return v;
}

// The first of `cuantos` entries from a 1-based start into a table of `total`; -1 when the start is
// 0 or the entries do not all lie in the table.
int32_t Entradas(uint32_t inicio, int32_t cuantos, int32_t total) {
  if (inicio == 0 || cuantos < 0) return -1;
  // Widened to 64 bits so that a start near the top of the unsigned range cannot wrap. For 4
  // entries in a table of 8, start 5 gives index 4, while start 6 would need entry 9 and gives -1.
  int64_t const primero = int64_t{inicio} - 1;
  return primero + cuantos <= total ? static_cast<int32_t>(primero) : -1;
}

// The heights written as text on the features of the height layers.
void Alturas_De_Nombres(TDibVect& c) {
  for (int32_t i = 0; i < c.num_features; ++i) {
    TFeatureVect const& f = c.features[i];
    int32_t const capa = f.Layer_Id();
    if (capa != 63 && capa != 1061 && capa != 1062) continue;
    if (!Valida(c, i)) continue;
    char const* nombre = c.Name(i);
    if (nombre == nullptr) continue;
    // Text without a leading number reads as 0, which leaves those points open to the elevation
    // source.
    int16_t const h = Corta16(std::strtol(nombre, nullptr, 10));
    for (int k = 0; k < f.Point_Count(); ++k) c.pintor_alturas[f.primer_punto + k] = h;
  }
}

// Raised and lowered roads: a bridge runs straight between its raised ends, other roads blend the
// raise of their end levels.
void Niveles_Vias(TDibVect& c) {
  // Works in place and adds to the heights, so a second run over the same cell would raise its
  // roads twice. Alturas_Suelo calls it once, when no retry is pending any more.
  for (int32_t i = 0; i < c.num_features; ++i) {
    TFeatureVect const& f = c.features[i];
    int const n = f.Point_Count();
    if (f.Kind() != kGeomPolyline || n < 2 || !Valida(c, i)) continue;
    int const s = f.Start_Level(), e = f.End_Level();
    if (s == 0 && e == 0) continue;
    int16_t* h = c.pintor_alturas + f.primer_punto;
    if (s == 1 && e == 1 && n >= 3) {
      // Both ends are read before the loop, which overwrites them. The heights in between are
      // discarded: ends at 10 and 20 with five points give 15 and 25, and the middle point gets 15
      // + 10 * 2 / 4 = 20.
      int64_t const a = int64_t{h[0]} + 5, b = int64_t{h[n - 1]} + 5;
      for (int k = 0; k < n; ++k) h[k] = Corta16(a + (b - a) * k / (n - 1));
    } else {
      // Keeps the ground's shape and adds a sliding raise. With levels 1 and 0 over three points
      // the raises are 5, 3 and 0, since the integer division truncates -5 / 2 to -2.
      int64_t const a = 5 * s, b = 5 * e;
      for (int k = 0; k < n; ++k) h[k] = Corta16(h[k] + a + (b - a) * k / (n - 1));
    }
  }
}

// The cell's grid units onto its frame, for the elevation source.
TMatriz4 Rejilla_4(TDibVect const& c) {
  // A cell with no extent gets scale 0 instead of a division by zero. With coordinates 0 to 1000
  // on a frame from 200 to 300, sx is 0.1 and unit 500 lands on 250.
  double const lado = static_cast<double>(c.max_coordenada - c.min_coordenada);
  double const sx = lado != 0 ? (c.este - c.oeste) / lado : 0.0;
  double const sy = lado != 0 ? (c.norte - c.sur) / lado : 0.0;
  TMatriz4 m;
  m.SetRow(0, sx, 0.0, 0.0, c.oeste - c.min_coordenada * sx);
  m.SetRow(1, 0.0, sy, 0.0, c.sur - c.min_coordenada * sy);
  return m;
}

// Needs c.dibujo, which Draw_Vector_Cell creates beforehand. The first call allocates and fills
// the heights; later calls return at once unless a retry is pending and its tick has come.
void Alturas_Suelo(TDibVect& c, IDCcoord& dc) {
  TDibujoCelda* d = c.dibujo;
  if (d == nullptr || c.num_puntos <= 0 || c.puntos == nullptr) return;
  uint32_t const ahora = Tick();
  // The signed difference survives the wrap of the tick counter: a retry at 5 seen from 0xFFFFFFFE
  // gives -7, so it is still in the future.
  if (c.pintor_alturas != nullptr &&
      (d->reintento_alturas == 0 || static_cast<int32_t>(ahora - d->reintento_alturas) < 0))
    return;
  // The trailing parentheses zero the array, and that matters because 0 stands for a height not
  // filled yet.
  if (c.pintor_alturas == nullptr) c.pintor_alturas = new int16_t[static_cast<size_t>(c.num_puntos)]();
  // Before the terrain: the elevation source fills only the heights that are still 0.
  Alturas_De_Nombres(c);
  d->reintento_alturas = 0;
  TAltServer* alt = dc.terrain;
  if (alt != nullptr && alt->Has_Elevation()) {
    // With the frame's budget spent, the next paint tries again.
    uint32_t reintento = ahora != 0 ? ahora : 1;
    if (alt->presupuesto.Start()) {
      reintento = 0;
      alt->Fill_Terrain_Block(c.num_puntos, c.puntos, c.pintor_alturas, Rejilla_4(c), reintento);
      alt->presupuesto.Stop();
    }
    // 0 is reserved for heights that are complete, which is why a current tick of 0 was replaced
    // by 1. With the budget spent, the present tick is stored and the next call finds it already
    // due.
    d->reintento_alturas = reintento;
  }
  // The road levels wait for the final terrain. Raised earlier, the points would no longer be 0
  // and the elevation source would pass over them.
  if (d->reintento_alturas == 0) Niveles_Vias(c);
}

// The companion raster's tile of the cell when it is loaded, pinned in `pin`.
TDibIG* Textura_Companera(TParamsPintadoVect const& p, TBlockerCelda& pin) {
  // The image belongs to the cached cell, so the caller has to keep `pin` in scope until it has
  // finished drawing with it. A cell still loading gives null, and the caller uses plain colour.
  TFuentesTexturaCelda const& t = p.texturas;
  TCacheCeldas_GENERAL* cache = Global_Cell_Cache();
  if (t.companero == nullptr || cache == nullptr || !Draw_Building_Texture_Setting()) return nullptr;
  TCeldaRaster_GENERAL* celda = cache->Find_Cell(t.companero, t.fila, t.columna, pin, true);
  if (celda == nullptr || !celda->Is_Loaded()) return nullptr;
  return &celda->imagen;
}

// A false result from FillPolygonShort is remembered as 1 in the feature, and later paints draw
// the outline directly as one triangle fan. Dibuja_Area reads and writes the same field for flat
// areas.
void Dibuja_Plano(IDCDriver& gl, TFeatureVect& f, int16_t const* v, int n, void const* pares) {
  if (f.teselado == 1) {
    if (pares != nullptr)
      gl.DrawTexturedArrays(v, IDCDriver::kTypeShort, pares, IDCDriver::kTypeShort, n, IDCDriver::kTriangleFan);
    else
      gl.DrawShortArray(v, nullptr, n, IDCDriver::kTriangleFan);
  } else {
    f.teselado = gl.FillPolygonShort(v, n, pares, pares != nullptr ? IDCDriver::kTypeShort : 0) ? 2 : 1;
  }
}

// The roof, front faces culled; whether it was textured.
void Techo(TDibVect& c, TFeatureVect& f, bool del_fichero, TColorIG const& color, int16_t const* v, int n,
           IDCDriver& gl, IDCcoord& dc, TParamsPintadoVect const& p) {
  gl.SetCullFace(1);
  // May be null for a block drawn from its layer style. It is read only under del_fichero or once
  // `pares` is set, which itself requires del_fichero.
  TRegistro3D const* r = f.registro3d;
  bool hecho = false;
  int32_t const par = del_fichero ? Entradas(r->lista_pares, n, c.num_pares) : -1;
  // A pair is two 16-bit values, so entry 3 starts at element 6.
  uint16_t const* pares = par >= 0 && c.pares != nullptr ? c.pares + 2 * static_cast<size_t>(par) : nullptr;
  // valor_p chooses the texture: 0xFFFF means the companion raster's tile, and other values name,
  // together with valor_q, a cell of the ground raster.
  if (pares != nullptr && r->valor_p == 0xFFFF) {
    TBlockerCelda pin;
    TDibIG* tile = Textura_Companera(p, pin);
    // If the bind then fails, the untextured branch below replaces this white with the roof
    // colour.
    if (tile != nullptr) gl.SetColor(TColoresIG::F_White());
    if (tile != nullptr && gl.BindTexture(*tile, false, true)) {
      gl.DrawTexturedArrays(v, IDCDriver::kTypeShort, pares, IDCDriver::kTypeShort, n, IDCDriver::kTriangleFan);
      hecho = true;
    }
  } else if (pares != nullptr && r->valor_p != 0xFFFF && p.texturas.suelo != nullptr) {
    TBlockerCelda pin;
    int subidos = 0;
    TCeldaRaster_GENERAL* celda =
        Global_Find_Loaded_Cell(p.texturas.suelo, subidos, r->valor_q, r->valor_p, pin, true);
    if (celda != nullptr) gl.SetColor(TColoresIG::F_White());
    if (celda != nullptr && gl.BindTexture(celda->imagen, false, true)) {
      if (subidos > 0) gl.SetupTextureMatrix(subidos, c.rango_pares_1, r->valor_q, r->valor_p);
      Dibuja_Plano(gl, f, v, n, pares);
      // Puts the cell's own texture scale back after the special matrix; otherwise the next
      // textured roof would be mapped with this roof's matrix.
      if (subidos > 0) gl.SetTextureScale(c.rango_pares_1, c.rango_pares_2);
      hecho = true;
    }
  }
  if (hecho) {
    gl.EndTexture();
  } else {
    gl.EndTexture();
    gl.SetColor(color);
    Dibuja_Plano(gl, f, v, n, nullptr);
    Cuenta_Caras(dc, 1);
  }
  gl.SetCullFace(0);
}

}  // namespace

// The addresses are kept, not the values, so a bound setting must stay alive until another one, or
// null, replaces it.
void Bind_3D_Paint_Settings(TboolConfig* suelo_para_techo, TboolConfig* draw_building_texture,
                            TintConfig* rasterization_mode) {
  g_suelo.store(suelo_para_techo != nullptr ? suelo_para_techo : &g_suelo_propio);
  g_textura.store(draw_building_texture != nullptr ? draw_building_texture : &g_textura_propio);
  g_rasterizacion.store(rasterization_mode != nullptr ? rasterization_mode : &g_rasterizacion_propio);
}

TboolConfig& Ground_For_Roof_Setting() { return *g_suelo.load(); }
TboolConfig& Draw_Building_Texture_Setting() { return *g_textura.load(); }
TintConfig& Rasterization_Mode_Setting() { return *g_rasterizacion.load(); }

void Set_3D_Tick_Source(uint32_t (*tick)()) { g_tick.store(tick); }

void Cell_Texture_Sources(TMapaVectorialFast& mapa, TLevelVectorialFast& nivel, TDibVect const& celda, int32_t fila,
                          int32_t columna, TParamsPintadoVect& params) {
  // Cleared first, so that each early return below leaves no source rather than a stale one.
  params.texturas = TFuentesTexturaCelda();
  // The ground raster the cell text names, at its level-0 level.
  if (Ground_For_Roof_Setting() && celda.texto_celda.c_str()[0] != 0) {
    float indice = 0.0f;
    TLevelRaster_BASE* l = Global_Find_Level_By_File(celda.texto_celda.c_str(), indice);
    if (l != nullptr && l->level_index == 0.0f) {
      params.texturas.suelo = l;
      params.texturas.nivel_suelo = 0;
    }
  }
  TDibIGformat* companero = mapa.raster_companero;
  auto* visor = companero != nullptr ? dynamic_cast<TVisorQuorvGPSFormat_Cache*>(companero->visor) : nullptr;
  TCacheCeldas_GENERAL* cache = Global_Cell_Cache();
  // The vector level's index doubles as the raster level's index, so it has to lie within the
  // raster's level count.
  if (visor == nullptr || cache == nullptr || nivel.indice < 0 || nivel.indice >= visor->Num_Levels()) return;
  TLevelRaster_BASE* nivel_raster = visor->Level(nivel.indice);
  if (fila < 0 || columna < 0 || fila >= nivel_raster->cells_down || columna >= nivel_raster->cells_across) return;
  params.texturas.nivel_raster = nivel.indice;
  params.texturas.fila = fila;
  params.texturas.columna = columna;
  // Set only after the range checks have passed, since Textura_Companera tests this pointer alone
  // before it uses the row and column.
  params.texturas.companero = nivel_raster;
  // Asks for the tile; a loader may bring it in for a later paint.
  TParamsSubTDib sub;
  TBlockerCelda pin;
  cache->Busca_o_Crea(nivel_raster, fila, columna, sub, pin);
}

void Prepare_Cell_3D(TDibVect& celda, IDCcoord& dc, TParamsPintadoVect&) {
  Alturas_Suelo(celda, dc);
  if (celda.registros3d == nullptr) celda.Shade_By_Style();
  if (Dibujo_GL(dc) && celda.rango_pares_1 > 0 && celda.rango_pares_2 > 0)
    dc.driver->SetTextureScale(celda.rango_pares_1, celda.rango_pares_2);
}

// Draws one of three shapes: a sloping plane, a standing face, or walls with a roof. Colours and
// heights come from the feature's record or, failing that, from its layer's style.
void Paint_Block_3D(TDibVect& c, int32_t feature, int32_t, IDCcoord& dc, TParamsPintadoVect const& p) {
  if (dc.driver == nullptr || !Valida(c, feature)) return;
  IDCDriver& gl = *dc.driver;
  TFeatureVect& f = c.features[feature];
  int const n = f.Point_Count();
  TRegistro3D const* r = f.registro3d;
  // With sombreado_por_estilo set, the record's colour, top and base are ignored in favour of the
  // layer style, but its height list, shading and valor_e are still read below.
  bool const del_fichero = r != nullptr && c.sombreado_por_estilo == 0;
  // The mean ground height gives the block one level footing on a slope: 10, 12, 17 and 21 give
  // 15. It stays 0 when flag_3d is set.
  int64_t g = 0;
  if (c.pintor_alturas != nullptr && c.flag_3d == 0) {
    for (int k = 0; k < n; ++k) g += c.pintor_alturas[f.primer_punto + k];
    g /= n;
  }
  TColorIG pared, techo;
  int64_t alto = 0, base = 0;
  if (del_fichero) {
    pared = techo = Color_565_A_888(r->color);
    alto = g + r->top;
    base = g + r->base;
  } else if (f.capa != nullptr) {
    TEstiloCapa const& st = f.capa->Current_Style();
    pared = Color_Estilo(st.color_pluma);
    techo = Color_Estilo(st.color_brocha);
    // 12.5 on ground at 30 gives 1280. NaN becomes 0 and the range is clamped before the cast,
    // because converting a double that does not fit is undefined.
    double const a = std::floor(static_cast<double>(f.capa->segundo_valor_float) * 100.0 + static_cast<double>(g));
    alto = static_cast<int64_t>(std::clamp(a == a ? a : 0.0, -1e9, 1e9));
    base = g;
  } else {
    return;
  }
  int32_t const top16 = Corta16(alto), base16 = Corta16(base);
  std::vector<int16_t> v = Vertices(c, f, &top16);
  // A list of heights per point replaces the flat top, but only when the table holds all n
  // entries.
  int32_t const lista = r != nullptr ? Entradas(r->lista_alturas, n, c.num_alturas) : -1;
  if (lista >= 0 && c.alturas != nullptr)
    for (int k = 0; k < n; ++k) v[3 * k + 2] = Corta16(c.alturas[lista + k]);
  int bits = 0;
  // The scale is measured at the first vertex alone, for the middle row of the clip, and decides
  // for the whole block.
  int32_t const u = dc.GetUnitsPerPixelAt3D(v[0], v[1], v[2], (p.clip.top + p.clip.bottom) / 2, bits);
  if (f.capa != nullptr && !f.capa->Visible_At_Scale(static_cast<float>(u), bits)) return;
  gl.SetDepthTest(true);
  int const e = r != nullptr ? r->valor_e : 0;
  if (del_fichero && e == 1 && n == 4) {
    // Points 2 and 3 drop to the base while 0 and 1 stay up, which gives one sloping plane with no
    // walls.
    v[3 * 2 + 2] = v[3 * 3 + 2] = Corta16(base16);
    Techo(c, f, del_fichero, techo, v.data(), n, gl, dc, p);
    return;
  }
  if (del_fichero && r->lista_pares != 0 && n == 2) {
    int16_t const t0 = v[2], t1 = v[5];
    // Two points make an upright face: both tops, then both bases in reverse, so the four corners
    // run round the outline. It therefore needs four texture pairs, not n.
    int16_t const quad[12] = {v[0], v[1], t0, v[3], v[4], t1, v[3], v[4], Corta16(base16), v[0], v[1], Corta16(base16)};
    int32_t const par = Entradas(r->lista_pares, 4, c.num_pares);
    uint16_t const* pares = par >= 0 && c.pares != nullptr ? c.pares + 2 * static_cast<size_t>(par) : nullptr;
    // Declared outside the lookup so that the tile stays pinned until the face is drawn.
    TBlockerCelda pin;
    TDibIG* tile = pares != nullptr ? Textura_Companera(p, pin) : nullptr;
    bool textura = false;
    if (tile != nullptr) {
      gl.SetColor(TColoresIG::F_White());
      textura = gl.BindTexture(*tile, false, false);
    }
    if (!textura) {
      gl.SetColor(techo);
      gl.EndTexture();
    }
    gl.SetCullFace(1);
    if (textura)
      gl.DrawTexturedArrays(quad, IDCDriver::kTypeShort, pares, IDCDriver::kTypeShort, 4, IDCDriver::kTriangleFan);
    else
      gl.DrawShortArray(quad, nullptr, 4, IDCDriver::kTriangleFan);
    if (textura) gl.EndTexture();
    // Culling belongs to the face: the walls of the features after it face both ways.
    gl.SetCullFace(0);
    Cuenta_Caras(dc, 1);
    return;
  }
  gl.EndTexture();
  if (alto - base > 10 && e == 0) {
    // The shading table holds one colour per wall; without a complete run of n entries the walls
    // share the style or record colour.
    int32_t const sombra = r != nullptr && c.sombreado != nullptr ? Entradas(r->inicio_sombreado, n, c.num_sombreado) : -1;
    for (int k = 0; k < n; ++k) {
      // Wraps to the first point to close the outline: with n = 4, wall 3 joins points 3 and 0.
      int const j = (k + 1) % n;
      int16_t const quad[12] = {v[3 * k], v[3 * k + 1], v[3 * k + 2], v[3 * j], v[3 * j + 1], v[3 * j + 2],
                                v[3 * j], v[3 * j + 1], Corta16(base16), v[3 * k], v[3 * k + 1], Corta16(base16)};
      gl.SetColor(sombra >= 0 ? Color_Estilo(c.sombreado[sombra + k]) : pared);
      gl.DrawQuadShort(quad);
    }
    Cuenta_Caras(dc, 2 * n);
  }
  // Comes after the walls and needs at least three points to span a surface.
  if (n >= 3) Techo(c, f, del_fichero, techo, v.data(), n, gl, dc, p);
}

void Paint_Road_Ribbon(TDibVect& c, int32_t feature, int32_t minimo, int32_t metros, int32_t estilo, IDCcoord& dc,
                       TParamsPintadoVect const& p) {
  if (dc.driver == nullptr || !Valida(c, feature)) return;
  if (Rasterization_Mode_Setting() == 2) return;
  IDCDriver& gl = *dc.driver;
  TFeatureVect const& f = c.features[feature];
  int const n = f.Point_Count();
  if (n < 2) return;
  std::vector<int16_t> v = Vertices(c, f, nullptr);
  int k = 0;
  int32_t const u = dc.GetUnitsPerPixelAt3D(v[0], v[1], v[2], 0, k);
  if (f.capa != nullptr && !f.capa->Visible_At_Scale(static_cast<float>(u), k)) return;
  // u / 2^k is the number of units per pixel, and k is bounded so that the shifts below stay
  // defined.
  k = std::clamp(k, 0, 30);
  // Half of `minimo` pixels, in units. With u = 80, k = 3 and minimo = 5 it is 25; against 20
  // metres the ribbon becomes 25 wide and counts as 25 * 8 / 80 = 2 pixels, just enough to be
  // drawn as a ribbon.
  int64_t const h = ((int64_t{u} * minimo) >> k) >> 1;
  int64_t ancho = metros, pixeles = metros;
  if (h > metros) {
    ancho = h;
    pixeles = u > 0 ? (h << k) / u : 0;
    if (pixeles < 2 && p.pasada == 0) return;
  }
  if (metros >= 1 && pixeles >= 2) {
    // Converts the width to packed units: 20 with a unidad of 0.5 gives 52. A result of 0 draws
    // nothing, not even the thin line.
    double const s_real = c.unidad > 0 ? std::floor(static_cast<double>(ancho) * 1.3 / c.unidad) : 0.0;
    int64_t const s = static_cast<int64_t>(std::clamp(s_real, 0.0, 65535.0));
    gl.SetCullFace(1);
    if (s >= 1) {
      // Per segment the offset across it (ox, oy) is also the half step along it (oy, ox).
      std::vector<int64_t> ox(static_cast<size_t>(n) - 1), oy(static_cast<size_t>(n) - 1);
      std::vector<bool> usa(static_cast<size_t>(n) - 1);
      bool alguno = false;
      for (int i = 0; i + 1 < n; ++i) {
        int64_t const dx = v[3 * (i + 1)] - v[3 * i], dy = v[3 * (i + 1) + 1] - v[3 * i + 1];
        int64_t const largo = std::llround(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        // Repeated points give a segment without direction; leaving it unused also avoids dividing
        // by 0.
        if (largo == 0) continue;
        // For dx = 30, dy = 40 and s = 10 the length is 50 and the offsets are 4 and 3, a vector 5
        // long: half the width.
        int64_t a = (dy * s / largo) >> 1, b = (dx * s / largo) >> 1;
        if (estilo == 1236 || estilo == 1237) {
          // Styles 1236 and 1237 are the fill over a casing drawn in the earlier pass. An offset
          // of 4 becomes 2 and one of -4 becomes -2, so the casing shows along both sides.
          a += a > 0 ? -2 : 2;
          b += b > 0 ? -2 : 2;
        }
        ox[static_cast<size_t>(i)] = a;
        oy[static_cast<size_t>(i)] = b;
        usa[static_cast<size_t>(i)] = alguno = true;
      }
      if (alguno) {
        int primero = 0, ultimo = n - 2;
        while (!usa[static_cast<size_t>(primero)]) ++primero;
        while (!usa[static_cast<size_t>(ultimo)]) --ultimo;
        std::vector<int16_t> tira;
        tira.reserve(static_cast<size_t>(n + 1) * 6);
        auto pon = [&tira](int64_t x, int64_t y, int16_t z) {
          tira.push_back(Corta16(x));
          tira.push_back(Corta16(y));
          tira.push_back(z);
        };
        // The strip opens with a tip half a width behind the first point, along the first usable
        // segment, which covers the gap at joints between roads.
        pon(v[0] - oy[static_cast<size_t>(primero)], v[1] - ox[static_cast<size_t>(primero)], v[2]);
        for (int i = 0; i < n; ++i) {
          // At an inner point the offsets of both adjoining segments are averaged, so the edges
          // meet without a gap: (4, 3) and (2, 5) give (3, 4).
          int64_t sx = 0, sy = 0, cuenta = 0;
          for (int j : {i - 1, i}) {
            if (j < 0 || j > n - 2 || !usa[static_cast<size_t>(j)]) continue;
            sx += ox[static_cast<size_t>(j)];
            sy += oy[static_cast<size_t>(j)];
            ++cuenta;
          }
          if (cuenta > 1) sx /= cuenta, sy /= cuenta;
          // Left edge before right edge at each point; swapping them would reverse the winding,
          // and culling is on.
          pon(v[3 * i] - sx, v[3 * i + 1] + sy, v[3 * i + 2]);
          pon(v[3 * i] + sx, v[3 * i + 1] - sy, v[3 * i + 2]);
        }
        int const z = 3 * (n - 1);
        pon(v[z] + oy[static_cast<size_t>(ultimo)], v[z + 1] + ox[static_cast<size_t>(ultimo)], v[z + 2]);
        // Two vertices for each point plus the two tips, so a road of two points sends six.
        gl.DrawShortArray(tira.data(), nullptr, n * 2 + 2, IDCDriver::kTriangleStrip);
      }
    }
    gl.SetCullFace(0);
    return;
  }
  // Reached when the style has no width in metres or the ribbon would be under 2 pixels.
  gl.DrawShortArray(v.data(), nullptr, n, IDCDriver::kLineStrip);
}
