/*
 * Draws one raster cell as a 3D mesh with heights from the elevation server. Draw_Cell_Mesh gets
 * or renews the cell's elevation grid and shading map, checks that the grid divides the texture
 * evenly, then sends the wanted part as triangle strips, grid lines or both, depending on the mode
 * setting. Grid and shading map stay with the cell between draws, and a refresh tick says when to
 * renew them. The settings and the clock are global pointers with defaults until others are bound.
 */
#include "engine/maps/raster/malla_celda.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"
#include "engine/gl3d/interface_grafico_cvar.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/elevation/filtro_dib_dem.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"
#include "engine/viewer/alt_server.h"
#include "platform/tick_count.h"

namespace {

constexpr int32_t kMaxMuestras = 128;
constexpr int32_t kMargenRango = 2;
// The colour of a vertex of a grid that is still to be replaced.
constexpr uint32_t kColorProvisional = 16752543;
constexpr int32_t kColorSuperficieDefecto = 46260;
// The shading filter's no-data value: no 16-bit sample equals it, since the server writes missing
// heights as 0.
constexpr int32_t kSinDatoSombreado = -2147483647 - 1;

TintConfig g_modo_propio(0);
TcolorConfig g_color_propio(false, nullptr, nullptr, nullptr, TColorIG(kColorSuperficieDefecto));
std::atomic<TintConfig*> g_modo{&g_modo_propio};
std::atomic<TintConfigRtng*> g_sombreado{nullptr};
std::atomic<TcolorConfig*> g_color{&g_color_propio};

uint32_t Tick_Plataforma() { return plat::TickCount(); }
std::atomic<TFuenteTick> g_tick{Tick_Plataforma};

// Wrap-safe: the tick lies ahead of now.
bool Futuro(uint32_t tick, uint32_t ahora) { return static_cast<int32_t>(tick - ahora) > 0; }

// The cell's elevation grid as heights; without a grid every height is the cell's constant height
// (0 when negative).
class TRejillaAlturas {
 public:
  // Without a usable grid the size stays 2 by 2, which makes one flat square of the whole cell.
  explicit TRejillaAlturas(TCeldaRaster_BASE const& celda)
      : grid_(celda.elevation_grid != nullptr && celda.elevation_grid->Es_Ok(1) ? celda.elevation_grid : nullptr),
        constante_(static_cast<int16_t>(std::clamp(celda.constant_height, 0, 32767))) {
    if (grid_ != nullptr) {
      ancho = grid_->Width();
      alto = grid_->AHeight();
    }
  }
  int16_t Altura(int32_t x, int32_t y) const {
    if (grid_ == nullptr || x < 0 || y < 0 || x >= ancho || y >= alto) return constante_;
    return static_cast<int16_t>(grid_->GetPixelIndex(x, y) & 0xFFFF);
  }
  // Draw_Cell_Mesh may widen the mesh past the grid; here those far samples repeat the last row or
  // column, where Altura gives the constant height.
  int16_t Altura_Limitada(int32_t x, int32_t y) const { return Altura(std::min(x, ancho - 1), std::min(y, alto - 1)); }
  bool Hay() const { return grid_ != nullptr; }

  int32_t ancho = 2;
  int32_t alto = 2;

 private:
  TDibIG const* grid_;
  int16_t constante_;
};

// Divides by 256, so even full light darkens slightly: a red of 200 becomes 199 at 255 and 100 at
// 128.
TColorIG Por_Sombra(TColorIG c, int s) {
  return TColorIG(c.Red() * s / 256, c.Green() * s / 256, c.Blue() * s / 256);
}

int Valor_Sombra(TDibIG const* mapa, int32_t x, int32_t y) {
  if (mapa == nullptr || !mapa->Es_Ok(1) || x < 0 || y < 0 || x >= mapa->Width() || y >= mapa->AHeight()) return 255;
  return static_cast<int>(mapa->GetPixelIndex(x, y) & 0xFF);
}

int32_t Nivel(TCeldaRaster_BASE const& celda) {
  return celda.level != nullptr ? static_cast<int32_t>(celda.level->level_index) : 0;
}

bool Sombreado_Activo(TCeldaRaster_BASE const& celda) {
  return Shading_Setting() != 0 && celda.visor != nullptr && celda.visor->display_flags[2] != 0;
}

// One strip or line of at most two rows of the largest grid, built in place.
struct TTira {
  // Nothing here checks n against these sizes. Draw_Cell_Mesh keeps strips within them by refusing
  // grids above 128 samples a side, so two rows make at most 256 vertices.
  int16_t v[2 * kMaxMuestras * 3];
  int16_t t[2 * kMaxMuestras * 2];
  TColorIG c[2 * kMaxMuestras];
  int n = 0;

  // The 16-bit vertex of a grid position with its texture coordinates.
  void Vertice(int32_t x, int32_t y, int16_t z, int32_t desplazamiento) {
    // The vertex is in texture pixels, the texture coordinate in grid steps: x 3 with a shift of 4
    // gives vertex 48 and coordinate 3.
    v[3 * n] = static_cast<int16_t>(x << desplazamiento);
    v[3 * n + 1] = static_cast<int16_t>(y << desplazamiento);
    v[3 * n + 2] = z;
    t[2 * n] = static_cast<int16_t>(x);
    t[2 * n + 1] = static_cast<int16_t>(y);
    ++n;
  }
};

}  // namespace

// The pointers are kept, not the values, so bound objects must live until others are bound. Null
// brings back the default for mode and colour, and makes Shading_Setting answer 1.
void Bind_Mesh_Settings(TintConfig* modo, TintConfigRtng* sombreado, TcolorConfig* color_superficie) {
  g_modo.store(modo != nullptr ? modo : &g_modo_propio);
  g_sombreado.store(sombreado);
  g_color.store(color_superficie != nullptr ? color_superficie : &g_color_propio);
}

int32_t Render_Mode_3D_Setting() { return *g_modo.load(); }

int32_t Shading_Setting() {
  TintConfigRtng* s = g_sombreado.load();
  return s != nullptr ? static_cast<int32_t>(*s) : 1;
}

TColorIG Surface_3D_Color_Setting() { return g_color.load()->AsTColorIG(); }

// Returns the earlier source so that a caller can put it back; null selects the platform clock.
TFuenteTick Set_Mesh_Tick_Source(TFuenteTick fuente) {
  return g_tick.exchange(fuente != nullptr ? fuente : Tick_Plataforma);
}

// True means the cell has a grid to draw with, kept or just rendered. A refresh tick of 0 marks a
// final grid; another value keeps the grid while that tick lies ahead.
bool Make_Elevation_Grid(TCeldaRaster_BASE& celda, TParamsSubTDib& params, TMatriz4 const& modelo,
                         TDibIG const& textura) {
  bool const sombreado = Sombreado_Activo(celda);
  if (celda.elevation_grid != nullptr) {
    // A final grid made without shading has no shading map; the tick of 1 ends its final state, so
    // that both can be made.
    if (sombreado && celda.shading_map == nullptr && celda.grid_refresh_tick == 0) celda.grid_refresh_tick = 1;
    if (celda.grid_refresh_tick == 0) return true;
    if (Futuro(celda.grid_refresh_tick, g_tick.load()())) return true;
  }
  int32_t const w = textura.Width();
  int32_t const h = textura.AHeight();
  TAltServer* servidor = params.servidor_alturas;
  if (w == 0 || h == 0 || servidor == nullptr) return false;
  TTimeBudget& presupuesto = servidor->presupuesto;
  // A refused Start is still paired with a Stop. It comes before the delete, so an old grid stays
  // in use.
  if (!presupuesto.Start()) {
    presupuesto.Stop();
    return false;
  }
  // From here the old grid is gone: if the render fails, the cell is flat at its constant height
  // until a later call succeeds.
  delete celda.elevation_grid;
  celda.elevation_grid = nullptr;
  auto grid = std::make_unique<TDibIG>();
  uint32_t refresco = 0;
  float valor_sombra = 0.0f;
  bool const ok = servidor->Render_Terrain_Image(*grid, modelo, w, h, Nivel(celda), refresco, valor_sombra);
  if (ok) {
    celda.elevation_grid = grid.release();
    celda.grid_refresh_tick = refresco;
    if (sombreado) Make_Shading_Map(celda, valor_sombra);
  }
  presupuesto.Stop();
  return ok;
}

void Make_Shading_Map(TCeldaRaster_BASE& celda, float sombreado) {
  delete celda.shading_map;
  celda.shading_map = nullptr;
  if (celda.elevation_grid == nullptr) return;
  auto mapa = std::make_unique<TDibIG>();
  TFiltroDibDemSombras filtro(true, static_cast<int32_t>(sombreado), kSinDatoSombreado);
  filtro.Apply(*celda.elevation_grid, *mapa, nullptr, 1.0, nullptr, 1);
  celda.shading_map = mapa.release();
}

// Picks the colours of one vertex pair. With a texture it is the shade as grey, or without shading
// the provisional tint while the grid awaits renewal and white once it is final. Without a texture
// it is the surface colour, shaded if asked, or the image's own pixel when no surface colour is
// set.
void Vertex_Colours(TCeldaRaster_BASE const& celda, TDibIG const& imagen, TColorIG colores[2], int32_t x1, int32_t y1,
                    int32_t x2, int32_t y2, int32_t desplazamiento, TColorIG base, bool texturado, bool coloreado,
                    bool sombreado) {
  int32_t const xs[2] = {x1, x2};
  int32_t const ys[2] = {y1, y2};
  for (int i = 0; i < 2; ++i) {
    if (texturado) {
      if (sombreado) {
        int const s = Valor_Sombra(celda.shading_map, xs[i], ys[i]);
        colores[i] = TColorIG(s, s, s);
      } else {
        colores[i] = celda.grid_refresh_tick != 0 ? TColorIG(static_cast<int>(kColorProvisional)) : TColoresIG::F_White();
      }
    } else if (coloreado) {
      colores[i] = sombreado ? Por_Sombra(base, Valor_Sombra(celda.shading_map, xs[i], ys[i])) : base;
    } else {
      int32_t const px = xs[i] << desplazamiento;
      int32_t const py = ys[i] << desplazamiento;
      // A texture that let its pixels go has no colours to read.
      bool const hay = imagen.Es_Ok(1) && px < imagen.Width() && py < imagen.AHeight();
      colores[i] = hay ? imagen.GetPixel(px, py) : TColoresIG::F_White();
    }
  }
}

// False means that nothing was drawn; those exits all come before PushMatriz3, so the matrix stack
// stays balanced. A failed Make_Elevation_Grid is no reason to stop, as the heights then fall back
// to a constant.
bool Draw_Cell_Mesh(TCeldaRaster_BASE& celda, TParamsSubTDib& params, TDibIG& textura, TRectIG const& origen,
                    TMatriz3 const& m, int32_t margen) {
  if (params.dc == nullptr || !params.dc->OpenGLActivo()) return false;
  IDCDriver& driver = *params.dc->driver;
  auto* proyeccion = dynamic_cast<TInterfaceGraficoCVAR*>(params.dc);
  if (proyeccion == nullptr) return false;
  int32_t const modo = Render_Mode_3D_Setting();
  TColorIG const base = Surface_3D_Color_Setting();
  int32_t const tw = textura.Width();
  int32_t const th = textura.AHeight();

  TMatriz3 total = params.transformacion_modelo_3d != nullptr ? *params.transformacion_modelo_3d * m : m;
  TMatriz4 modelo;
  modelo.FromMatriz3(total);
  Make_Elevation_Grid(celda, params, modelo, textura);

  TRejillaAlturas const alturas(celda);
  int32_t gw = alturas.ancho;
  int32_t gh = alturas.alto;
  // margen is the least number of grid steps: 16 asks for 17 samples a side even when the cell has
  // no grid.
  if (margen > 0) {
    gw = std::max(gw, margen + 1);
    gh = std::max(gh, margen + 1);
  }
  if (gw > kMaxMuestras || gh > kMaxMuestras) return false;
  if (gw - 1 <= 0 || gh - 1 <= 0 || tw <= 0 || th <= 0) return false;
  // Vertices are texture pixels: the spacing of the grid must be an exact power of two of them.
  // One shift serves both directions.
  if (tw % (gw - 1) != 0) return false;
  // A texture 256 wide with 17 samples gives 16 pixels a step and a shift of 4. With 18 samples,
  // 256 does not divide by 17; a step of 12 is refused because 12 & 11 is 8, not 0.
  int32_t const cociente = tw / (gw - 1);
  if ((cociente & (cociente - 1)) != 0 || th != cociente * (gh - 1)) return false;
  int32_t desplazamiento = 0;
  while ((1 << desplazamiento) < cociente) ++desplazamiento;

  float const fx = static_cast<float>(gw - 1) / static_cast<float>(tw);
  float const fy = static_cast<float>(gh - 1) / static_cast<float>(th);
  // Rounds outward to whole steps: at 16 pixels a step, left 40 becomes 2 (from 2.5) and right 100
  // becomes 7 (from 6.25 plus 0.99).
  auto x0 = static_cast<int32_t>(static_cast<float>(origen.left) * fx);
  auto x1 = static_cast<int32_t>(static_cast<float>(origen.right) * fx + 0.99f);
  auto y0 = static_cast<int32_t>(static_cast<float>(origen.top) * fy);
  auto y1 = static_cast<int32_t>(static_cast<float>(origen.bottom) * fy + 0.99f);
  if (margen == 0 && celda.texture_source_width < 0) {
    x0 -= kMargenRango;
    y0 -= kMargenRango;
    x1 += kMargenRango;
    y1 += kMargenRango;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, gw - 1);
  y1 = std::min(y1, gh - 1);

  // Modes 0 and 5 are textured, 3 draws lines only, and 4 and 5 add lines to the surface; other
  // values give an untextured surface alone.
  bool const texturado = modo == 0 || modo == 5;
  bool const sombreado = celda.shading_map != nullptr && Shading_Setting() != 0;
  // A textured grid still to be replaced is tinted, so colours go with it as well.
  bool const con_colores = !texturado || sombreado || celda.grid_refresh_tick != 0;
  bool const coloreado = base.color != 0;

  proyeccion->PushMatriz3(total, false, true);
  driver.SetColor(TColoresIG::F_White());

  if (modo != 3) {
    bool ligada = false;
    if (texturado) {
      // The placeholder belongs to the viewer, not to this cell, so soltar stays false for it.
      bool const propia = celda.visor == nullptr || &textura != celda.visor->placeholder;
      bool const soltar = propia && celda.visor != nullptr && celda.visor->display_flags[1] != 0;
      ligada = driver.BindTexture(textura, soltar, false);
      driver.SetTextureScale(gw - 1, gh - 1);
    }
    driver.SetDepthTest(true);
    driver.SetDepthMask(true);
    driver.SetDepthFunc(IDCDriver::kDepthLEqual);
    TTira tira_;
    auto tira = [&](int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
      // Colours go in first, while n still marks this pair; each Vertice call moves n on.
      if (con_colores) Vertex_Colours(celda, textura, tira_.c + tira_.n, a1, b1, a2, b2, desplazamiento, base,
                                      texturado, coloreado, sombreado);
      tira_.Vertice(a1, b1, alturas.Altura(a1, b1), desplazamiento);
      tira_.Vertice(a2, b2, alturas.Altura(a2, b2), desplazamiento);
    };
    auto dibuja = [&]() {
      driver.DrawVertexColorArrays(tira_.v, tira_.t, con_colores ? tira_.c : nullptr, tira_.n,
                                   IDCDriver::kTriangleStrip);
      tira_.n = 0;
    };
    int32_t const cuadrante = params.cuadrante_vista;
    if (cuadrante == 1 || cuadrante == 3) {
      // Strips run along y here and along x in the other branch, which reverses the winding of the
      // triangles; hence the opposite cull sign.
      driver.SetCullFace(1);
      for (int32_t k = x0 + 1; k <= x1; ++k) {
        // Quadrant 3 takes the columns backwards: with x0 2 and x1 7, k from 3 to 7 gives x from 7
        // down to 3. Quadrant 2 does the same with rows.
        int32_t const x = cuadrante == 3 ? x1 + x0 + 1 - k : k;
        for (int32_t y = y0; y <= y1; ++y) tira(x - 1, y, x, y);
        dibuja();
      }
    } else {
      driver.SetCullFace(-1);
      for (int32_t k = y0 + 1; k <= y1; ++k) {
        int32_t const y = cuadrante == 2 ? y1 + y0 + 1 - k : k;
        for (int32_t x = x0; x <= x1; ++x) tira(x, y - 1, x, y);
        dibuja();
      }
    }
    driver.SetCullFace(0);
    driver.DisableColorArray();
    driver.DisableTexCoordArray();
    if (ligada) driver.EndTexture();
    driver.SetDepthFunc(IDCDriver::kDepthLess);
  }

  if (modo == 3 || modo == 4 || modo == 5) {
    TColorIG const gris = TColoresIG::F_Gray();
    driver.SetColor(gris);
    driver.SetLineWidth(1.0f);
    TTira linea;
    auto punto = [&](int32_t x, int32_t y) { linea.Vertice(x, y, alturas.Altura_Limitada(x, y), desplazamiento); };
    auto traza = [&]() {
      driver.DrawShortArray(linea.v, nullptr, linea.n, IDCDriver::kLineStrip);
      linea.n = 0;
    };
    for (int32_t y = y0; y <= y1; ++y) {
      // The colour set in the driver holds for the lines that follow, so grey is set again at the
      // second line, after an outer first line may have changed it.
      if (y == 0 || y == gh - 1) driver.SetColor(TColoresIG::F_LtBlue());
      else if (y == y0 + 1) driver.SetColor(gris);
      for (int32_t x = 0; x <= x1; ++x) punto(x, y);
      traza();
    }
    for (int32_t x = x0; x <= x1; ++x) {
      if (x == 0 || x == gw - 1) driver.SetColor(TColoresIG::F_LtRed());
      else if (x == x0 + 1) driver.SetColor(gris);
      for (int32_t y = 0; y <= y1; ++y) punto(x, y);
      traza();
    }
  }
  proyeccion->PopMatriz3();
  return true;
}
