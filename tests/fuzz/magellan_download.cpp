// A Magellan receiver's answers to a download, fed from memory: the bytes stand in the port's pending
// input, followed by the end commands, and the acknowledgements go to the virtual port. Every download
// ends: with its lists, or with a TErrorPr.
//
// Input: the first byte chooses waypoints, routes or tracks; the rest are the receiver's lines.

#include <cstdint>
#include <string>

#include "engine/elements/balizas.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocolo_magellan.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/vol_gps.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static TPuertoCom* port = [] {
    auto* p = new TPuertoCom;
    p->Connect(kPuertoVirtual, 4800, true);
    return p;
  }();
  static TProtocoloMagellan* mag = new TProtocoloMagellan;
  if (n == 0) return 0;
  // Without the end commands the download would wait for the silence of the port.
  std::string bytes(reinterpret_cast<char const*>(datos + 1), n - 1);
  bytes += "\r\n$PMGNCMD,END*3D\r\n$PMGNCMD,END*3D\r\n";
  // Pending bytes that begin with a 0 read as none, and the port would be read (100 ms a try on the
  // virtual port): the 0 bytes become blanks so that every input runs from memory.
  for (char& c : bytes) {
    if (c == '\0') c = ' ';
  }
  char* p = port->Pending.pchar(static_cast<int>(bytes.size() + 1));
  std::copy(bytes.begin(), bytes.end(), p);
  p[bytes.size()] = '\0';
  port->Pending_Length = static_cast<int32_t>(bytes.size());
  try {
    switch (datos[0] % 3) {
      case 0: {
        TBalizas lista;
        mag->Download_Waypoints(nullptr, lista, *port, nullptr);
        break;
      }
      case 1: {
        VectorP<TBalizasBase> rutas(2, 2, true);
        mag->Download_Routes(nullptr, rutas, *port, nullptr);
        break;
      }
      default: {
        TListaVolGPS tracks(1, 1, true);
        tracks.Insert(new TVolGPS(), -1);
        mag->Download_Tracks(nullptr, tracks, *port, nullptr, false, nullptr);
        break;
      }
    }
  } catch (TErrorPr const&) {
  }
  port->Pending.Empty();
  port->Pending_Length = 0;
  return 0;
}
