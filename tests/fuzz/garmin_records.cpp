// The Garmin record readers on the data of a packet of any type the device may announce, and the
// records read written back and read again.
//
// Input: one byte choosing the record type, then the packet's data (at most 255 bytes, what a frame
// carries).

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/registros_garmin.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr int32_t kTipos[] = {100, 101, 103, 104, 107, 108, 109, 110, 150, 151, 152, 154, 155, 201, 202, 210,
                              300, 301, 302, 303, 304, 310, 311, 312, 600, 601, 700, 800, 114};

void Lee(int32_t tipo, std::vector<uint8_t> const& d) {
  if (tipo < 200) {
    TBaliza b;
    Garmin_Read_Waypoint(d, tipo, b);
    std::vector<uint8_t> w;
    try {
      Garmin_Write_Waypoint(b, tipo, w);
    } catch (TErrorPr const&) {
      return;  // a text beyond the record's room
    }
    TBaliza r;
    Garmin_Read_Waypoint(w, tipo, r);
  } else if (tipo < 300) {
    TVolGPS ruta;
    int32_t numero = 0;
    Garmin_Read_Route_Header(d, tipo, ruta, numero);
    std::vector<uint8_t> w;
    Garmin_Write_Route_Header(ruta, numero, tipo == 202 ? 202 : 201, w);
  } else if (tipo < 310) {
    TPuntVol p;
    Garmin_Read_Track_Point(d, tipo, p);
    std::vector<uint8_t> w;
    Garmin_Write_Track_Point(p, tipo, w);
    if (static_cast<int32_t>(w.size()) != Garmin_Record_Size(tipo)) std::abort();
    TPuntVol r;
    Garmin_Read_Track_Point(w, tipo, r);
    if (r.Joined() != p.Joined()) std::abort();
  } else if (tipo < 400) {
    TVolGPS t;
    Garmin_Read_Track_Header(d, tipo, t);
    std::vector<uint8_t> w;
    Garmin_Write_Track_Header(t, tipo, w);
  } else if (tipo < 700) {
    TTempsUTC t;
    Garmin_Read_Date_Time(d, tipo, t);
  } else if (tipo == 700) {
    TPuntoCoord p;
    Garmin_Read_Position(d, p);
  } else if (tipo == 800) {
    TDatosGPSActual fix;
    Garmin_Read_Pvt(d, tipo, fix);
  } else {
    TDatosGPSActual fix;
    Garmin_Read_Satellites(d, fix);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 1) return 0;
  int32_t const tipo = kTipos[datos[0] % (sizeof(kTipos) / sizeof(kTipos[0]))];
  size_t const largo = n - 1 > 255 ? 255 : n - 1;
  // An exact-size copy, so that any read past the packet is a heap overflow.
  std::vector<uint8_t> d(datos + 1, datos + 1 + largo);
  try {
    Lee(tipo, d);
  } catch (TErrorPr const&) {
  }
  return 0;
}
