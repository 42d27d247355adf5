#include "engine/graphics/idc_quorv_gps.h"

#include <atomic>

#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"

namespace {

TintConfig g_modo_propio(0);
TintConfig g_usa_perfiles_propio(1);
TintConfigRtngMode g_vehiculo_propio(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", g_modo_propio,
                                     g_usa_perfiles_propio);
TintConfigRtng g_niebla_propia(false, "3D", "Use_3D_Fog", nullptr, "1,1,1,1,1,1,1,1", g_vehiculo_propio,
                               g_modo_propio, g_usa_perfiles_propio, true);
TintConfigRtng g_modo_3d_propio(false, "Vistas", "Preferred_3Dmode", nullptr, "0,0,0,0,0,0,0,0", g_vehiculo_propio,
                                g_modo_propio, g_usa_perfiles_propio, true);
std::atomic<TintConfigRtng*> g_niebla{&g_niebla_propia};
std::atomic<TintConfigRtng*> g_modo_3d{&g_modo_3d_propio};

}  // namespace

void Bind_IDC_QuorvGPS_Settings(TintConfigRtng* use_3d_fog, TintConfigRtng* preferred_3dmode) {
  g_niebla.store(use_3d_fog != nullptr ? use_3d_fog : &g_niebla_propia);
  g_modo_3d.store(preferred_3dmode != nullptr ? preferred_3dmode : &g_modo_3d_propio);
}

TintConfigRtng& Use_3D_Fog_Setting() { return *g_niebla.load(); }
TintConfigRtng& Preferred_3Dmode_Setting() { return *g_modo_3d.load(); }

IDC_QuorvGPS::IDC_QuorvGPS() {
  camera_distance = 300.0f;
  // The zoom box and the selection box are drawn on the map itself.
  overlay_dc = this;
}

IDC_QuorvGPS::~IDC_QuorvGPS() = default;

TRectIG IDC_QuorvGPS::GetMapRect() { return map_rect_set ? map_rectangle : GetClientRect(); }

// ---- The controller's conversions ----

void IDC_QuorvGPS::Screen_To_World(TPointIG const& pixel, vector2D& world) {
  cvar_inv_2D_2D(vector2D(pixel.x, pixel.y), world);
}

void IDC_QuorvGPS::World_To_Screen(vector2D const& world, vector2D& screen) { cvar_2D_2D(world, screen); }

void IDC_QuorvGPS::World_To_Pixel(vector2D const& world, TPointIG& pixel) { cvar_2D_Pt(world, pixel); }
