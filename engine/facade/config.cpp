#include "engine/facade/config.h"

#include <atomic>

#include "engine/base/string_nom_fitx.h"

namespace {

std::atomic<int32_t> contador_logs{0};

}  // namespace

int32_t Engine_Log_Counter() { return contador_logs.load(); }

int32_t Next_Engine_Log_Number() { return contador_logs.fetch_add(1) + 1; }

DString TConfig::Get_Data_Folder() {
  DString carpeta = Data.Folder(0);
  if (carpeta.strlen() > 0) return carpeta;
  return TStringNomFitx::Ret_Path_Exe();
}

TConfig::TConfig()
    : TConfiguracion("gps.ini", kModoIni),
      DrawMapsShadingRelief(true, "Mapa", "DrawMapsShadingRelief", this, false),
      MapsMaxNumber(true, "Mapa", "MapsMaxNumber", this, 3),
      PrimaryMapMode(true, "Mapa", "PrimaryMapMode", this, 1),
      Dems_as_Maps(true, "Mapa", "Dems_as_Maps", this, true),
      DefaultCountry(true, "Mapa", "DefaultCountry", this, ""),
      Scan_forMaps_Interval(true, "Mapa", "Scan_forMaps_Interval", this, TDifTemps(86400.0)),
      LastTime_Scan_forMaps(true, "Mapa", "LastTime_Scan_forMaps", this, TTemps(2000, 1, 1, 0, 0, 0)),
      Scan_forMaps_NextTime(true, "Mapa", "Scan_forMaps_NextTime", this, false),
      Maps2(true, "Directorios", "Maps2", this, ""),
      Data(true, "Directorios", "Data", this, ""),
      Color_Fondo_Mapa_tn(true, "Colores", "Color_Fondo_Mapa_tn", this, TColorIG(204, 204, 153)),
      Salto_Color_Todo_DEM(true, "DEM", "Salto_Color_Todo_DEM", this, 0.0f),
      Sombreado_Todo_DEM(true, "DEM", "Sombreado_Todo_DEM", this, true),
      Pintar_Curvas_Nivel_DEM(true, "DEM", "Pintar_Curvas_Nivel_DEM", this, false),
      Friction_Inertial_Panning(true, "Vistas", "Friction_Inertial_Panning", this, 12),
      Vision_Nocturna(true, "Windows", "Vision_Nocturna", this, 0),
      RasterizationMode(true, "3D", "RasterizationMode", this, 0),
      Tipo_Fondo_3D(true, "3D", "Tipo_Fondo_3D", this, 0),
      Dibujo_Fondo_3D(true, "3D", "Dibujo_Fondo_3D", this, ""),
      Color_Degradado_Arriba4(true, "3D", "Color_Degradado_Arriba4", this, TColorIG(50, 50, 150)),
      Color_Degradado_Abajo4(true, "3D", "Color_Degradado_Abajo4", this, TColorIG(153, 204, 255)) {}

TConfig& TConfig::Global() {
  // Never destroyed: settings read by threads still running while the program ends stay valid.
  static TConfig* config = [] {
    auto* c = new TConfig();
    c->Init();
    return c;
  }();
  return *config;
}
