// The real-time sentence reader over the virtual port, as a receiver's bytes reach it in pieces: each
// piece is one pass without waiting, and every sentence that comes out runs from one "$" to the first
// LF after it.
//
// Input: pieces separated by 0xFF bytes. The reader is called only while it has something to take
// (the virtual port waits 100 ms on an empty input), for the first 8 pieces.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/puerto_com.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static TPuertoCom* port = [] {
    auto* p = new TPuertoCom;
    p->Connect(kPuertoVirtual, 4800, true);
    return p;
  }();
  static TProtocoloNMEA* nmea = new TProtocoloNMEA;
  port->Pending.Empty();
  port->Pending_Length = 0;
  std::string texto(reinterpret_cast<char const*>(datos), n);
  std::size_t desde = 0;
  for (int pieza = 0; pieza < 8 && desde <= texto.size(); ++pieza) {
    std::size_t fin = texto.find('\xff', desde);
    if (fin == std::string::npos) fin = texto.size();
    std::string pieza_texto = texto.substr(desde, fin - desde);
    Set_Virtual_Port_Input(pieza_texto.c_str());
    // The virtual input is a C text: it ends at a 0 byte.
    std::size_t restante = std::strlen(pieza_texto.c_str());
    for (int i = 0; i < 64; ++i) {
      std::string pendiente(port->Pending.c_str(), static_cast<std::size_t>(port->Pending_Length));
      std::size_t lf_pendiente = pendiente.find('\n', pendiente.find('$'));
      bool completa = pendiente.find('$') != std::string::npos && lf_pendiente != std::string::npos;
      if (!completa) {
        if (restante == 0) break;
        restante -= restante < 1000 ? restante : 1000;
      }
      DString s;
      int32_t t = 0;
      TErrorPr error;
      int32_t lf = nmea->Read_NMEA_Line(*port, s, false, t, error);
      if (lf < 0) break;
      std::string sentencia(s.c_str());
      if (sentencia.empty() || sentencia.front() != '$' || sentencia.back() != '\n' ||
          sentencia.find('\n') != sentencia.size() - 1) {
        std::abort();
      }
    }
    desde = fin + 1;
  }
  return 0;
}
