#include "engine/gps/protocolo_externo.h"

#include <memory>
#include <string>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

// Called by plug-in code: nothing may be thrown back across it.
int32_t Recibe_Baliza(TPlugInWaypointReception* recepcion, TPlugInWaypoint const* registro) {
  if (recepcion == nullptr || registro == nullptr || recepcion->list == nullptr ||
      recepcion->size != static_cast<int32_t>(sizeof(TPlugInWaypointReception))) {
    return 0;
  }
  try {
    return Plugin_Waypoint_Callback(*registro, *static_cast<TBalizasBase*>(recepcion->list)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

bool Plugin_Waypoint_Callback(TPlugInWaypoint const& registro, TBalizasBase& lista) {
  auto baliza = std::make_unique<TBaliza>(&lista);
  if (!baliza->From_Plugin_Record(registro)) return false;
  if (lista.Insert_Waypoint(baliza.get(), -1, false) < 0) return false;
  baliza.release();
  // Marked as the element base marks: the list's own bookkeeping (extent, scales) runs over every
  // waypoint, so the receiver does it once when the plug-in is done (Finish_Plugin_Waypoints).
  lista.TElementoGPS::TeModifique();
  return true;
}

TPlugInWaypointReception Plugin_Waypoint_Reception(TBalizasBase& lista) {
  TPlugInWaypointReception recepcion{};
  recepcion.size = static_cast<int32_t>(sizeof recepcion);
  recepcion.list = &lista;
  recepcion.add = Recibe_Baliza;
  return recepcion;
}

void Finish_Plugin_Waypoints(TBalizasBase& lista) { lista.TeModifique(); }

TProtocolo_Externo::TProtocolo_Externo(char const* entry) : TProtocolo("Extern Source", nullptr) {
  std::string texto = entry != nullptr ? entry : "";
  std::size_t barra = texto.find('|');
  if (barra == std::string::npos) return;
  std::size_t fin = texto.find('|', barra + 1);
  Name = texto.substr(0, barra).c_str();
  Protocol_Name = texto.substr(barra + 1, fin == std::string::npos ? std::string::npos : fin - barra - 1).c_str();
  Plugin = TListaMapasPlugIn::Global().Find_GPS_Protocol(Protocol_Name.c_str());
}

int32_t TProtocolo_Externo::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_Externo::Capability_45() { return false; }
