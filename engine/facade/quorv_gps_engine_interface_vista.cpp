// The map view, the moving map and navigation: the viewer's view, zoom, keys, 3D and going-to
// operations with the arguments the application does not pass, and the fleet control's position in
// the shapes the application wants.

#include "engine/facade/quorv_gps_engine_interface.h"

#include "engine/elements/baliza.h"
#include "engine/facade/control_flota.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/sign_post_paint.h"

namespace {

// The viewer's command that sets the 3D mode named by its text parameter.
constexpr int32_t kComandaModo3D = 269;
// The drawing context's paint kind of the OpenGL driver.
constexpr int kPintadoOpenGL = 2;
// Degrees per unit of a 32-bit angle word (180 / 2^30).
constexpr double kGradosPorPalabra = 180.0 / 1073741824.0;

}  // namespace

void TQuorvGPSEngineInterface::Actu_Pantalla() {
  Protegida("Actu_Pantalla", false, [&] {
    visor->Actu_Pantalla();
    return true;
  });
}

bool TQuorvGPSEngineInterface::IsOkToRepaint() {
  return Protegida("IsOkToRepaint", false, [&] { return visor->IsOkToRepaint(); });
}

void TQuorvGPSEngineInterface::ZoomWheel(int32_t pasos, TPointIG& punto) {
  Protegida("ZoomWheel", false, [&] {
    // The viewer's own step factor.
    visor->ZoomWheel(pasos, &punto, -1.0f);
    return true;
  });
}

void TQuorvGPSEngineInterface::CursorFlechas_KeyUp(int32_t tecla) {
  Protegida("CursorFlechas_KeyUp", false, [&] {
    // A key let go carries no hold time.
    visor->CursorFlechas_KeyUp(tecla, -1);
    return true;
  });
}

void TQuorvGPSEngineInterface::CursorFlechas_Click() {
  Protegida("CursorFlechas_Click", false, [&] {
    visor->CursorFlechas_Click();
    return true;
  });
}

// The viewer keeps the pressed point in screen pixels, and the ground position is worked out from
// it at each call. It is false when that pixel has no ground position.
bool TQuorvGPSEngineInterface::GetLastCoordClick(TPuntoCoord& posicion) {
  return Protegida("GetLastCoordClick", false, [&] { return visor->Screen_To_Ground(visor->punto_abajo, posicion); });
}

double TQuorvGPSEngineInterface::GetEscalaMPix() {
  return Protegida("GetEscalaMPix", 0.0, [&] { return datos->GetEscalaMPix(); });
}

void TQuorvGPSEngineInterface::SetPixelPosMobile(TPointIG& pixel, TPointIG& alternativo) {
  Protegida("SetPixelPosMobile", false, [&] {
    visor->SetPixelPosMobile(pixel, alternativo);
    return true;
  });
}

// Only sets a flag for the viewer to read; nothing is moved or repainted from here.
void TQuorvGPSEngineInterface::PauseMovingMapCentering(bool pausa) { visor->centrado_pausado = pausa; }

int32_t TQuorvGPSEngineInterface::Get3DMode() {
  return Protegida("Get3DMode", int32_t{0}, [&] { return visor->Get3DMode(); });
}

bool TQuorvGPSEngineInterface::IsReal3DPosible() const {
  // Const to the application; the viewer may open a relief of the catalogue to answer.
  auto* yo = const_cast<TQuorvGPSEngineInterface*>(this);
  // The cast is needed because Protegida is called through a non-const facade. The const of this
  // method covers the facade's own pointer, not the viewer behind it.
  return yo->Protegida("IsReal3DPosible", false, [&] { return visor->IsReal3DPosible(); });
}

// The mode travels as text through the viewer's command, as it has no direct setter here: mode 2
// is sent as the parameter "2". Get3DMode reads the mode back straight from the viewer.
void TQuorvGPSEngineInterface::Set3DMode(int32_t modo) {
  Protegida("Set3DMode", false, [&] {
    DString parametro;
    parametro.strcatnum(modo);
    return visor->Execute_Command(kComandaModo3D, nullptr, parametro.c_str(), -1);
  });
}

bool TQuorvGPSEngineInterface::RequieresOpenGL() {
  // Answers for the driver the viewer's drawing context has at this moment, not for what the
  // device could do.
  return Protegida("RequieresOpenGL", false, [&] { return visor->idc.GetDriver() == kPintadoOpenGL; });
}

void TQuorvGPSEngineInterface::Moving_Map_Goto_Geocode(TGeoCode const& lugar) {
  Protegida("Moving_Map_Goto_Geocode", false, [&] { return visor->Moving_Map_Goto_Geocode(lugar); });
}

// The viewer gets the address of the caller's own waypoint, not a copy of it, so the caller should
// not assume it comes back unchanged.
void TQuorvGPSEngineInterface::Moving_Map_Goto_Waypoint(TBaliza& baliza) {
  Protegida("Moving_Map_Goto_Waypoint", false,
            [&] { return visor->Moving_Map_Goto_Waypoint(&baliza, nullptr, false, 0); });
}

bool TQuorvGPSEngineInterface::Simulate(TGeoCode& inicio, TGeoCode& destino) {
  // The viewer answers with a pointer, and null means that no simulation was made. The application
  // gets just the yes or no, so the object stays on the engine's side.
  return Protegida("Simulate", false, [&] { return visor->Simulate(inicio, destino, true, true, true) != nullptr; });
}

bool TQuorvGPSEngineInterface::GetLastSimulateGeocodes(TGeoCode& inicio, TGeoCode& destino) {
  return Protegida("GetLastSimulateGeocodes", false, [&] { return visor->GetLastSimulateGeocodes(inicio, destino); });
}

void TQuorvGPSEngineInterface::RecalculaRutaRouting() {
  Protegida("RecalculaRutaRouting", false, [&] {
    visor->RecalculaRutaRouting();
    return true;
  });
}

bool TQuorvGPSEngineInterface::Carga_Mapa_Vectorial_Routing(int32_t tipo, char const* fichero) {
  return Protegida("Carga_Mapa_Vectorial_Routing", false, [&] {
    // Quietly, on the caller's thread.
    return visor->Carga_Mapa_Vectorial_Routing(false, tipo != 0, nullptr, fichero);
  });
}

bool TQuorvGPSEngineInterface::HayMapasRutablesOnRoad() {
  // The index may not exist yet, and then the answer is that there are no such maps.
  return Protegida("HayMapasRutablesOnRoad", false,
                   [&] { return datos->indice != nullptr && datos->indice->Has_Type1_Maps(); });
}

bool TQuorvGPSEngineInterface::Navegacion_Activada() {
  return Protegida("Navegacion_Activada", false, [&] {
    // There may be no current mobile, which counts as no navigation rather than as an error.
    TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
    return movil != nullptr && movil->Navigation_Active();
  });
}

bool TQuorvGPSEngineInterface::ControlFlota_EsActivo() {
  return Protegida("ControlFlota_EsActivo", false, [&] { return datos->flota.Is_Active(); });
}

// The current position in degrees. An angle word of 536870912, which is 2^29, gives 90 degrees,
// and one of -2^30 gives -180.
void TQuorvGPSEngineInterface::GetCoords(float& longitud, float& latitud) {
  Protegida("GetCoords", false, [&] {
    TPuntoCoord posicion;
    datos->flota.Get_Current_Position(posicion);
    // The product is made in double and narrowed at the end. A float keeps steps of about 0.000015
    // degrees beyond 128 degrees of longitude, between one and two metres at the equator, so these
    // values suit display better than further calculation.
    longitud = static_cast<float>(posicion.lon * kGradosPorPalabra);
    latitud = static_cast<float>(posicion.lat * kGradosPorPalabra);
    return true;
  });
}

void TQuorvGPSEngineInterface::GetStringCoords(DString& sistema, DString& etiqueta_1, DString& etiqueta_2,
                                               DString& valor_1, DString& valor_2) {
  Protegida("GetStringCoords", false, [&] {
    datos->flota.GetStringCoords(sistema, etiqueta_1, etiqueta_2, valor_1, valor_2);
    return true;
  });
}

bool TQuorvGPSEngineInterface::GetStaticNavigation() {
  return Protegida("GetStaticNavigation", false, [&] {
    // The configured setting counts only while there is a current mobile; without one the answer
    // is false whatever the configuration says.
    if (datos->flota.Get_Current_Mobile() == nullptr) return false;
    return static_cast<int32_t>(config->UseStaticNavigation_p) != 0;
  });
}

bool TQuorvGPSEngineInterface::SetStaticNavigation(bool) { return false; }

bool TQuorvGPSEngineInterface::ReconnectGPS() {
  return Protegida("ReconnectGPS", false, [&] {
    // Asked before anything is stopped and kept for the return value, so the answer tells of the
    // source as it was before the restart.
    bool const hay_fuente = datos->flota.Has_Source(-1);
    // Without a source nothing is touched. With one the order matters: the live link must be down
    // before the moving map starts it again, and the repaint comes last so that it is asked for
    // after the restart.
    if (hay_fuente) {
      // As the device transfers do: the live link goes down and the moving map starts it again.
      visor->Stop_Live_Sources();
      visor->Restart_MovingMap();
      visor->Request_Repaint();
    }
    return hay_fuente;
  });
}

// The picture belongs to the glyph that the sign painter answers with, so the caller draws it but
// must not free it. Null means there is no glyph for the character.
TDibIG* TQuorvGPSEngineInterface::GetDibLaneInfoChar(char caracter) {
  return Protegida("GetDibLaneInfoChar", static_cast<TDibIG*>(nullptr), [&]() -> TDibIG* {
    TDibIGyMask* glifo = TSignPostPaint::GetDibLaneInfoChar(caracter);
    return glifo != nullptr ? &glifo->Dib : nullptr;
  });
}
