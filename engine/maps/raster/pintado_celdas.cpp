#include "engine/maps/raster/pintado_celdas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/gl3d/interface_grafico_cvar.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_var.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/filtro_dib.h"
#include "engine/graphics/linea_ig.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/malla_celda.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"

namespace {

// At most this many cells of one level in 2D.
constexpr int64_t kMaxCeldas2D = 1024;
constexpr int kMaxCeldas3DDefecto = 4;
// An edge less than a tenth of a cell before a cell border takes the next cell too.
constexpr float kMargenBorde = 0.0999999f;
constexpr double kBordeExacto = 1e-8;
// The progress of a cell the cache does not have at all.
constexpr double kProgresoSinCelda = 0.02;
constexpr double kCalidadMinima = 0.05;
constexpr double kCalidadCompleta = 0.99;
// The fallback three levels up when nothing nearer is cached.
constexpr int kFactorUltimoRecurso = 8;
// Es_Ok flags of an image that can be drawn: pixels, a texture or power-of-two sides.
constexpr int kImagenUsable = 15;
constexpr int kLineaParada = 81;

TInterfaceGraficoCVAR* Proyeccion(IDC* dc) { return dynamic_cast<IDCvar*>(dc); }

int Modo_Proyeccion(IDC* dc) {
  TInterfaceGraficoCVAR* p = Proyeccion(dc);
  return p != nullptr ? p->mode : 0;
}

// The image of a loaded cell that can be drawn; null otherwise. A cell being loaded is not looked at:
// its loader writes the image.
TDibIG* Imagen_Usable(TCeldaRaster_GENERAL* celda, TParamsSubTDib const& params) {
  if (celda == nullptr || !celda->Is_Loaded()) return nullptr;
  TDibIG* imagen = celda->Get_Filtered_Image(false, nullptr, params.modo_sombreado);
  return imagen != nullptr && imagen->Es_Ok(kImagenUsable) ? imagen : nullptr;
}

// Whether the painting mirrors a positive-height raster's bottom-counted rows onto its cells, which
// are cut from the top: into a bitmap, and onto a drawing context in 2D, plain or transformed (the
// transform takes the picture's pixel grid, which is the same for both row orders). The 3-D
// placements are left to their matrices.
bool Filas_Espejadas(TVisorQuorvGPSFormat_BASE const& visor, TParamsSubTDib const& params) {
  if (visor.height <= 0) return false;
  return params.dc == nullptr || params.modo_dibujo == 0;
}

// The rows of a bitmap `alto` rows high turned over: memory rows to picture rows and back. The
// transformed blit samples each source pixel at its top-left corner, so row j's corner goes to the
// corner of row alto - 1 - j.
TMatriz3 Vuelta_Y(int32_t alto) {
  TMatriz3 m;
  m.m[1][1] = -1.0;
  m.m[1][2] = static_cast<double>(alto - 1);
  return m;
}

TMatriz3 Escala_XY(double sx, double sy) {
  TMatriz3 m;
  m.m[0][0] = sx;
  m.m[1][1] = sy;
  return m;
}

}  // namespace

bool Paint_Level_Scaled(TVisorQuorvGPSFormat_Cache& visor, TRectIG const& origen, TRectIG const& destino,
                        TParamsSubTDib& params, int nivel) {
  if (nivel < 0 || nivel >= visor.Num_Levels()) return false;
  TLevelRaster_BASE& level = *visor.Level(nivel);
  double const s = level.scale;
  if (!(s > 0.0)) return false;
  double const area[4] = {origen.left / s, origen.top / s, origen.right / s, origen.bottom / s};
  if (Modo_Proyeccion(params.dc) == 0) return Paint_Level(level, area, destino, params);
  double guardada[10];
  std::copy(params.geometria_vista, params.geometria_vista + 10, guardada);
  double const kx = 1.0 / (visor.cell_step_x * s);
  double const ky = 1.0 / (visor.cell_step_y * s);
  for (int i = 0; i < 10; i += 2) {
    params.geometria_vista[i] *= kx;
    params.geometria_vista[i + 1] *= ky;
  }
  bool const ok = Paint_Level(level, area, destino, params);
  std::copy(guardada, guardada + 10, params.geometria_vista);
  return ok;
}

bool Paint_Level(TLevelRaster_BASE& level, double const* area, TRectIG const& destino, TParamsSubTDib& params) {
  TVisorQuorvGPSFormat_BASE* visor = level.mapa;
  if (visor == nullptr || visor->CacheCeldas == nullptr) return false;
  TRegistroPintado r;
  r.step_x = visor->cell_step_x;
  r.step_y = visor->cell_step_y;
  // A positive height counts the area's rows from the bottom, as its bitmaps hold them, while the
  // cell rows are cut from the top: the area is mirrored into picture rows, and the target rows of a
  // picture row run the other way.
  double const alto = std::fabs(static_cast<double>(visor->height)) / level.scale;
  r.abajo_arriba = Filas_Espejadas(*visor, params);
  double const mirada[4] = {area[0], r.abajo_arriba ? alto - area[3] : area[1], area[2],
                            r.abajo_arriba ? alto - area[1] : area[3]};
  area = mirada;
  r.area = TRectIG(static_cast<int32_t>(area[0]), static_cast<int32_t>(area[1]), static_cast<int32_t>(area[2]),
                   static_cast<int32_t>(area[3]));
  auto ultimo = [](double borde, int32_t paso, int32_t primero) {
    float const dividido = static_cast<float>(borde) / static_cast<float>(paso);
    int32_t i = static_cast<int32_t>(dividido + kMargenBorde);
    if (std::fabs(static_cast<double>(i) - dividido) < kBordeExacto && i > primero) --i;
    return i;
  };
  int32_t c0 = static_cast<int32_t>(static_cast<float>(area[0]) / static_cast<float>(r.step_x));
  int32_t r0 = static_cast<int32_t>(static_cast<float>(area[1]) / static_cast<float>(r.step_y));
  int32_t c1 = ultimo(area[2], r.step_x, c0);
  int32_t r1 = ultimo(area[3], r.step_y, r0);
  c0 = std::max(c0, 0);
  r0 = std::max(r0, 0);
  c1 = std::min(c1, level.cells_across - 1);
  r1 = std::min(r1, level.cells_down - 1);
  if (c1 < c0 || r1 < r0) return params.estado_resultado != 0;
  int64_t const celdas = static_cast<int64_t>(c1 - c0 + 1) * (r1 - r0 + 1);
  if (celdas > kMaxCeldas2D && params.modo_dibujo == 0) {
    params.texto = "Too many raster cells to draw at this zoom";
    return false;
  }
  LineSlopeIntercept(r.linea_x, area[0], area[2], destino.left, destino.right);
  if (r.abajo_arriba) {
    LineSlopeIntercept(r.linea_y, area[1], area[3], destino.bottom, destino.top);
  } else {
    LineSlopeIntercept(r.linea_y, area[1], area[3], destino.top, destino.bottom);
  }
  TMonitorProc propio;
  r.monitor = params.monitor != nullptr ? params.monitor : &propio;
  r.monitor->Start(static_cast<int32_t>(std::min<int64_t>(celdas, INT32_MAX)));
  r.celdas_parciales = visor->Consulta_31();
  r.area_real = TRectIG(0, 0, level.width, std::abs(level.height));

  if (params.modo_dibujo != 0) {
    int limite = Max_Tiles_Drawing_3D();
    if (limite <= 0) limite = kMaxCeldas3DDefecto;
    Vector<TCapaDeCeldas_BASE::TCeldaPorPintar> lista(16, 16);
    int const n = Choose_Cells_3D(level, r0, r1, c0, c1, lista, params.geometria_vista, 1.0, limite);
    // Farthest first: the nearer cells are drawn over them.
    for (int i = n - 1; i >= 0; --i) {
      r.column = lista[i].column;
      r.row = lista[i].row;
      if (!Draw_Cell(level, r, destino, params) && r.parado) return false;
    }
  } else {
    for (int32_t fila = r0; fila <= r1; ++fila) {
      for (int32_t col = c0; col <= c1; ++col) {
        r.column = col;
        r.row = fila;
        if (!Draw_Cell(level, r, destino, params) && r.parado) return false;
      }
    }
  }
  if (r.celdas_dibujadas > 0) {
    params.calidad_media = std::max(r.suma_calidad / r.celdas_dibujadas, kCalidadMinima);
  } else {
    params.calidad_media = 1.0;
  }
  params.escala_tile = std::atomic_ref<double>(visor->last_tile_scale).load();
  if (params.estado_resultado == 0 && params.modo_dibujo != 0) params.estado_resultado = 2;
  return params.estado_resultado != 0;
}

double Side_Test(vector2D const& d, vector2D const& o, double signo) {
  static constexpr double kEsquinas[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (auto const& k : kEsquinas) {
    double const vx = o.x + k[0];
    double const vy = o.y + k[1];
    if (signo * (d.x * vy - d.y * vx) > 0.0) return 1.0;
  }
  return -1.0;
}

int Choose_Cells_3D(TCapaDeCeldas_BASE& /*level*/, int r0, int r1, int c0, int c1,
                    Vector<TCapaDeCeldas_BASE::TCeldaPorPintar>& lista, double const g[10], double signo, int limite) {
  vector2D const e(g[0], g[1]);
  vector2D const a(g[2], g[3]);
  vector2D const b(g[4], g[5]);
  vector2D const c(g[6], g[7]);
  vector2D const d(g[8], g[9]);
  vector2D const lado1(a.x - d.x, a.y - d.y);
  vector2D const lado2(b.x - c.x, b.y - c.y);
  float const fx = static_cast<float>(e.x - std::trunc(e.x));
  float const fy = static_cast<float>(e.y - std::trunc(e.y));
  for (int fila = r0; fila <= r1; ++fila) {
    for (int col = c0; col <= c1; ++col) {
      if (Side_Test(lado1, vector2D(col - d.x, fila - d.y), signo) <= 0.0) continue;
      if (Side_Test(lado2, vector2D(col - c.x, fila - c.y), -signo) <= 0.0) continue;
      TCapaDeCeldas_BASE::TCeldaPorPintar& p = lista.Insert_New();
      p.column = col;
      p.row = fila;
      float const dx = std::fabs(static_cast<float>(e.x) - (static_cast<float>(col) + fx));
      float const dy = std::fabs(static_cast<float>(e.y) - (static_cast<float>(fila) + fy));
      p.distance = std::sqrt(dx * dx + dy * dy);
    }
  }
  int const n = lista.Count();
  if (n > 1) {
    lista.QuickSort(
        0, n - 1,
        [](TCapaDeCeldas_BASE::TCeldaPorPintar const* x, TCapaDeCeldas_BASE::TCeldaPorPintar const* y, void*) {
          return x->distance < y->distance ? -1 : (x->distance > y->distance ? 1 : 0);
        },
        nullptr);
  }
  return std::min(n, limite);
}

TMatriz3 Cell_Placement(TLevelRaster_BASE const& level, vector2D const& offset, double factor) {
  TMatriz3 m;
  m *= TMatriz3::Scaling(static_cast<double>(level.scale) * factor);
  m *= TMatriz3::Translation(offset);
  return m;
}

TCeldaRaster_GENERAL* Fallback_Cell(TCacheCeldas_BASE& cache, TLevelRaster_BASE& level, int32_t row, int32_t column,
                                    TParamsSubTDib& params, int& factor, TBlockerCelda& blocker) {
  int const pedido = factor;
  if (factor < 1) factor = 2;
  TVisorQuorvGPSFormat_BASE* visor = level.mapa;
  // Each request takes the cache lock itself: a request may load, which must not run under it.
  for (TLevelRaster_BASE* g = level.coarser; g != nullptr; g = g->coarser) {
    TCeldaRaster_GENERAL* celda = nullptr;
    if (visor != nullptr && visor->Is_Preferred_Layer(static_cast<int>(g->level_index))) {
      celda = cache.Busca_o_Crea(g, row / factor, column / factor, params, blocker);
    } else {
      celda = cache.Find_Cell(g, row / factor, column / factor, blocker, false);
    }
    if (Imagen_Usable(celda, params) != nullptr) return celda;
    blocker.Release();
    factor *= 2;
  }
  if (pedido >= 1) return nullptr;
  // Nothing cached: the cell three levels up is asked for, so that the next paint has a stand-in.
  TLevelRaster_BASE* g = &level;
  for (int f = 1; f < kFactorUltimoRecurso; f *= 2) {
    g = g->coarser;
    if (g == nullptr) return nullptr;
  }
  factor = kFactorUltimoRecurso;
  TCeldaRaster_GENERAL* celda = cache.Busca_o_Crea(g, row / factor, column / factor, params, blocker);
  if (Imagen_Usable(celda, params) != nullptr) return celda;
  blocker.Release();
  return nullptr;
}

bool Draw_Cell(TLevelRaster_BASE& level, TRegistroPintado& r, TRectIG const& destino, TParamsSubTDib& params) {
  TVisorQuorvGPSFormat_BASE* visor = level.mapa;
  TCacheCeldas_BASE& cache = *visor->CacheCeldas;
  int32_t const c = r.column;
  int32_t const f = r.row;
  TRectIG const celda_rect(c * r.step_x, f * r.step_y, (c + 1) * r.step_x, (f + 1) * r.step_y);
  TRectIG inter;
  if (!TRectIG::Intersect(celda_rect, r.area, inter)) return true;
  TRectIG s(inter.left - celda_rect.left, inter.top - celda_rect.top, inter.right - celda_rect.left,
            inter.bottom - celda_rect.top);
  TRectIG d = destino;
  if (params.modo_dibujo == 0 || params.dc == nullptr) {
    d = TRectIG(static_cast<int32_t>(r.linea_x.x * inter.left + r.linea_x.y),
                static_cast<int32_t>(r.linea_y.x * inter.top + r.linea_y.y),
                static_cast<int32_t>(r.linea_x.x * inter.right + r.linea_x.y),
                static_cast<int32_t>(r.linea_y.x * inter.bottom + r.linea_y.y));
    if (d.top > d.bottom) std::swap(d.top, d.bottom);
  }
  int32_t w = r.step_x;
  int32_t h = r.step_y;
  if (r.celdas_parciales) {
    w = std::min(celda_rect.right, r.area_real.right) - celda_rect.left;
    h = std::min(celda_rect.bottom, r.area_real.bottom) - celda_rect.top;
  }
  bool const con_transformacion = params.usar_transformacion_2d != 0 && params.transformacion_2d != nullptr;
  TMatriz3 colocacion;
  if (con_transformacion) {
    colocacion = Cell_Placement(level, vector2D(celda_rect.left, celda_rect.top), 1.0);
  }
  double q = 1.0;
  DString texto;
  TBlockerCelda blocker;
  TCeldaRaster_GENERAL* celda = nullptr;
  {
    TMonitorProc local;
    TMonitorProc* suyo = params.monitor;
    params.monitor = &local;
    celda = cache.Busca_o_Crea(&level, f, c, params, blocker);
    params.monitor = suyo;
  }
  TCeldaRaster_GENERAL* dibujada = celda;
  int factor = 0;
  TBlockerCelda blocker_padre;
  if (celda == nullptr || !celda->Is_Loaded()) {
    if (celda == nullptr) {
      q = kProgresoSinCelda;
    } else {
      celda->Get_Progress(q, texto);
    }
    int fb = -1;
    TCeldaRaster_GENERAL* padre = Fallback_Cell(cache, level, f, c, params, fb, blocker_padre);
    if (padre != nullptr) {
      dibujada = padre;
      factor = fb;
      int32_t const bx = (c % fb) * r.step_x / fb;
      int32_t const by = (f % fb) * r.step_y / fb;
      s = TRectIG(bx + s.left / fb, by + s.top / fb, std::min(bx + s.right / fb, r.step_x),
                  std::min(by + s.bottom / fb, r.step_y));
      if (con_transformacion) {
        colocacion = Cell_Placement(level, vector2D(padre->column * r.step_x, padre->row * r.step_y), fb);
      }
    }
  }
  bool const ok = level.Lee_Zona_Ex(dibujada, d, destino, s, params, q, texto, r.destino_creado, w, h,
                                    con_transformacion ? &colocacion : nullptr, factor);
  if (ok) {
    r.suma_calidad += q;
    if (Modo_Proyeccion(params.dc) == 2 && dibujada != nullptr && dibujada->grid_refresh_tick != 0) {
      uint32_t const t = dibujada->grid_refresh_tick;
      if (params.refresco_malla_min == 0 || t < params.refresco_malla_min) params.refresco_malla_min = t;
    }
  }
  ++r.celdas_dibujadas;
  bool const fallida = dibujada != nullptr && dibujada->error.load() != 0;
  blocker.Release();
  blocker_padre.Release();
  if (fallida && params.modo_dibujo != 2) cache.Purge_Failed_Cells();
  if (ok) {
    r.monitor->Incre(1);
    if (r.monitor->HayStop()) {
      params.texto = TIdiomaDefGPS::Texto('E', kLineaParada);
      r.parado = true;
      return false;
    }
  }
  return ok;
}

bool TLevelRaster_BASE::Lee_Zona_Ex(TCeldaRaster_GENERAL* celda, TRectIG d, TRectIG const& t, TRectIG s,
                                    TParamsSubTDib& params, double progreso, DString const& texto,
                                    bool& destino_creado, int32_t w, int32_t h, TMatriz3 const* m, int /*factor*/) {
  if (celda == nullptr || mapa == nullptr) return false;
  // A cell being loaded is not looked at: its loader writes the image.
  TDibIG* imagen = celda->Is_Loaded() ? celda->Get_Filtered_Image(false, params.monitor, params.modo_sombreado)
                                      : nullptr;
  // The mesh draws a texture: a bitmap with a texture, or sides that are powers of two to make one.
  bool const malla = params.modo_dibujo == 2;
  auto utilizable = [malla](TDibIG const* d) { return d != nullptr && (malla ? d->Es_Ok(2) : d->Es_Ok(1)); };
  bool con_pixeles = utilizable(imagen);
  if (!con_pixeles && imagen != nullptr && imagen->Es_Ok(2) && params.modo_dibujo == 0) celda->error.store(1);
  if (!con_pixeles && malla && imagen != nullptr && imagen->Es_Ok(1)) {
    celda->texture_source_width = imagen->Width();
    celda->texture_source_height = imagen->AHeight();
    imagen->ConvertToPower2();
    con_pixeles = utilizable(imagen);
    // The grid was made for the old size.
    delete celda->elevation_grid;
    celda->elevation_grid = nullptr;
  }
  TMatriz3 correccion;
  bool con_correccion = false;
  if (!con_pixeles) {
    if (mapa->display_flags[0] == 0 || mapa->placeholder == nullptr) return false;
    imagen = mapa->placeholder;
    con_pixeles = utilizable(imagen);
    // In floating point: a cell larger than the placeholder gives factors below 1.
    double sx = 1.0;
    double sy = 1.0;
    if (w > 0 && h > 0) {
      sx = static_cast<double>(imagen->Width()) / w;
      sy = static_cast<double>(imagen->AHeight()) / h;
    }
    s = TRectIG(static_cast<int32_t>(s.left * sx), static_cast<int32_t>(s.top * sy),
                static_cast<int32_t>(s.right * sx), static_cast<int32_t>(s.bottom * sy));
    correccion = Escala_XY(1.0 / sx, 1.0 / sy);
    con_correccion = true;
  }
  if (s.right <= s.left || s.bottom <= s.top || !con_pixeles) return true;
  // The source rows are the cell's picture rows from its top: a bottom-up image holds them the other
  // way round in memory.
  bool const espejo = Filas_Espejadas(*mapa, params);
  bool const con_matriz = params.dc != nullptr && params.usar_transformacion_2d != 0 &&
                          params.transformacion_2d != nullptr && !malla;
  // A transformed blit turns a bitmap of another depth top-down before binding it, so there the
  // memory rows are the picture rows; a 16-bit one is bound as it lies.
  bool const filas_memoria = espejo && imagen->Height() > 0 && (!con_matriz || imagen->Bits_Per_Pixel() == 16);
  int32_t const alto_imagen = imagen->AHeight();
  if (filas_memoria) {
    s.bottom = std::min(s.bottom, alto_imagen);
    s.FlipaY(alto_imagen);
  }
  if (params.dc != nullptr) {
    if (mapa->height > 0) d.FlipaY(t.top + t.bottom);
    TAdvStetchDIBitsData opciones;
    if (params.color_transparente != nullptr) {
      opciones.flags |= 1;
      opciones.transparente = *params.color_transparente;
    }
    if (params.valor_display != 255) {
      opciones.flags |= 2;
      opciones.alpha = params.valor_display;
    }
    TMatriz3 matriz;
    if (params.usar_transformacion_2d != 0 && params.transformacion_2d != nullptr) {
      matriz = *params.transformacion_2d;
      if (m != nullptr) matriz *= *m;
      if (con_correccion) matriz *= correccion;
      // The source rectangle counts memory rows: the placement takes picture rows.
      if (filas_memoria) matriz *= Vuelta_Y(alto_imagen);
      opciones.matriz = &matriz;
    }
    if (malla) {
      TMatriz3 colocacion;
      if (m != nullptr) colocacion = *m;
      if (con_correccion) colocacion *= correccion;
      Draw_Cell_Mesh(*celda, params, *imagen, s, colocacion, 0);
    } else {
      // The rasterizer blits a 16-bit bitmap's rows in memory order: a bottom-up one is drawn into
      // the target turned over, so that its last memory row lands at the top.
      // Without flags the context draws a transformed cell into its target rectangle, as a plain one.
      TRectIG destino_blit = d;
      bool const por_matriz = opciones.matriz != nullptr && opciones.flags != 0;
      if (filas_memoria && imagen->Bits_Per_Pixel() == 16 && !por_matriz && !params.dc->OpenGLActivo() &&
          params.dc->rasterizer != nullptr) {
        std::swap(destino_blit.top, destino_blit.bottom);
      }
      params.dc->StretchDIBits_Adv(destino_blit, s, *imagen, &opciones);
    }
    params.estado_resultado = 2;
    if ((progreso < kCalidadCompleta || !texto.IsEmpty()) && params.mostrar_progreso != 0) {
      Draw_Load_Progress(mapa->progress_bar != 0, *params.dc, d, progreso, texto);
    }
    return true;
  }
  if (params.estado_resultado == 2) return true;
  if (params.dib == nullptr) return false;
  if (!destino_creado) {
    int32_t const dw = t.right;
    int32_t const dh = mapa->height < 0 ? -t.bottom : t.bottom;
    int bpp = mapa->bits_per_pixel;
    if (bpp < 16 && mapa->palette_count <= 0) bpp = 24;
    if (bpp == 24) bpp = 16;
    if (mapa->filter != nullptr) {
      int const del_filtro = mapa->filter->Accepts(*imagen);
      if (del_filtro == 8 || del_filtro == 16 || del_filtro == 24 || del_filtro == 32) bpp = del_filtro;
    }
    bool const creado = dw >= 1 && dh != 0 &&
                        params.dib->Crea(dw, dh, bpp, bpp <= 8 ? mapa->palette_count : 0,
                                         bpp <= 8 ? mapa->palette : nullptr);
    if (!creado) {
      params.texto = "Error creating dib TLevelRaster_BASE::Lee_Zona_Ex, ";
      DString tam;
      tam.Dsprintf("dw=%d dh=%d", dw, dh);
      params.texto += tam;
      return false;
    }
    destino_creado = true;
  }
  s.right = std::min(s.right, imagen->Width());
  s.bottom = std::min(s.bottom, imagen->AHeight());
  if (s.right > s.left && s.bottom > s.top) params.dib->StretchDIBits(d, s, *imagen);
  params.estado_resultado = 1;
  return true;
}

void Draw_Load_Progress(bool barra, IDC& dc, TRectIG const& d, double progreso, DString const& texto) {
  if (!barra && texto.IsEmpty()) return;
  int const cx = (d.left + d.right) / 2;
  int const cy = (d.top + d.bottom) / 2;
  int const mitad = d.Width() / 2;
  int const cuarto = mitad / 2;
  if (barra) {
    dc.SetPen(TColorIG(), 6, 0);
    dc.MoveTo(cx - cuarto, cy);
    dc.LineTo(cx + cuarto, cy);
    dc.SetPen(TColoresIG::F_LtRed(), 4, 0);
    dc.MoveTo(cx - cuarto, cy);
    dc.LineTo(static_cast<int>(mitad * progreso + cx - cuarto), cy);
  }
  if (!texto.IsEmpty()) dc.TextOut(cx - cuarto, cy - 20, texto.c_str(), 0);
}
