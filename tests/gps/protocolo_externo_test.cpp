/*
 * Feeds plug-in waypoint records through the add callback of a reception record into a TBalizas
 * list and checks which ones arrive. Registro builds records that differ only in their
 * coordinates, so each refusal comes down to one cause: position, record size, null pointer or
 * locked list.
 */
#include "engine/gps/protocolo_externo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"

namespace {

TPlugInWaypoint Registro(double lon, double lat) {
  TPlugInWaypoint r{};
  r.size = static_cast<int32_t>(sizeof r);
  r.longitude = lon;
  r.latitude = lat;
  r.altitude = 12.5;
  r.name = "P";
  return r;
}

TEST(ProtocoloExterno, WaypointRecordsBecomeWaypointsOfTheList) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TPlugInWaypointReception recepcion = Plugin_Waypoint_Reception(lista);
  TPlugInWaypoint const bueno = Registro(7.42, 43.73);
  EXPECT_EQ(recepcion.add(&recepcion, &bueno), 1);
  ASSERT_EQ(lista.Numero(), 1);
  EXPECT_STREQ(lista.Waypoint(0).nom.c_str(), "P");
  EXPECT_FLOAT_EQ(lista.Waypoint(0).posicion.altitud, 12.5f);
  EXPECT_TRUE(lista.Modificado());

  // Records that do not convert are dropped, and so are records for a record of another layout.
  double const nan = std::numeric_limits<double>::quiet_NaN();
  for (TPlugInWaypoint r : {Registro(181, 0), Registro(0, -90.5), Registro(nan, 1), Registro(1, nan)}) {
    EXPECT_EQ(recepcion.add(&recepcion, &r), 0);
  }
  TPlugInWaypointReception otra = recepcion;
  // add goes by the size field to recognise the layout, so this copy is refused although its
  // waypoint is good.
  otra.size = 20;
  EXPECT_EQ(otra.add(&otra, &bueno), 0);
  EXPECT_EQ(recepcion.add(&recepcion, nullptr), 0);
  // Six refused calls later, the list still holds only the first waypoint.
  EXPECT_EQ(lista.Numero(), 1);

  // A list that refuses edits takes nothing.
  lista.flags |= TElementoGPS::kFlagBloqueado;
  EXPECT_FALSE(Plugin_Waypoint_Callback(bueno, lista));
  EXPECT_EQ(lista.Numero(), 1);
}

}  // namespace
