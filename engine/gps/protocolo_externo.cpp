#include "engine/gps/protocolo_externo.h"

#include <memory>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"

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
