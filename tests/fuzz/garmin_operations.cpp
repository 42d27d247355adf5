// The Garmin device operations on what a device answers: the downloads of waypoints, routes and
// tracks and the position reading, each with the capabilities the input chooses. The engine opens
// the slave end of a pseudo-terminal pair as the serial port; the device's side is the input, written
// into the master end before the operation starts; what the engine sends is drained afterwards.
//
// Input: byte 0 the operation (waypoints, routes, tracks, tracks with split, position, PVT), byte 1
// the record types (waypoint D100/D108/D110, track point D300/D301/D304, header none/D310/D312), then
// the bytes the device sends (at most 2048).

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/puerto_pty.h"

namespace {

int g_maestro = -1;
TPuertoCom* g_port = nullptr;

void Abre() {
  g_port = fuzz_support::Puerto_Pty_COM1(9600, g_maestro);
  // The shortest wait for a packet, so that a silent line ends an operation at once.
  TConfigComm ajustes = *TConfig::Global().Link_Settings();
  ajustes.Comm_Timeout_Garmin = 1;
  TConfig::Global().Set_Link_Settings(ajustes);
}

void Vacia_Maestro() {
  char b[4096];
  while (read(g_maestro, b, sizeof(b)) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (g_port == nullptr) Abre();
  if (n < 2) return 0;
  uint8_t const operacion = datos[0] % 6;
  uint8_t const tipos = datos[1];
  datos += 2;
  n -= 2;
  if (n > 2048) n = 2048;
  TProtocoloGarmin proto;
  static int32_t const kWpt[] = {100, 108, 110};
  static int32_t const kPunto[] = {300, 301, 304};
  static int32_t const kCabecera[] = {-1, 310, 312};
  proto.Caps.Waypoint_Type = kWpt[tipos % 3];
  proto.Caps.Track_Point_Type = kPunto[(tipos / 3) % 3];
  proto.Caps.Track_Header_Type = kCabecera[(tipos / 9) % 3];
  proto.Caps.Link_Protocol = (tipos & 0x40) != 0 ? 2 : 1;
  proto.Caps.Route_Header_Type = (tipos & 0x80) != 0 ? 202 : 201;
  proto.Caps.Pvt_Protocol = operacion == 5 ? 800 : -1;
  proto.Caps.Pvt_Type = 800;
  g_port->Purge(true);
  if (n > 0 && write(g_maestro, datos, n) != static_cast<ssize_t>(n)) std::abort();
  try {
    switch (operacion) {
      case 0: {
        TBalizas balizas;
        proto.Download_Waypoints(nullptr, balizas, *g_port, nullptr);
        break;
      }
      case 1: {
        VectorP<TBalizasBase> rutas(4, 4, true);
        proto.Download_Routes(nullptr, rutas, *g_port, nullptr);
        break;
      }
      case 2:
      case 3: {
        TListaVolGPS tracks(4, 4, true);
        tracks.Insert(new TVolGPS());
        proto.Download_Tracks(nullptr, tracks, *g_port, nullptr, operacion == 3, nullptr);
        break;
      }
      default: {
        TListaDatosGPS fijos;
        TErrorPr error;
        proto.Pregunta_Datos_Actual(fijos, *g_port, nullptr, 1, error, 0);
        break;
      }
    }
  } catch (TErrorPr const&) {
    // Every failure of the device is a TErrorPr; anything else escapes and is a fault.
  }
  Vacia_Maestro();
  return 0;
}
