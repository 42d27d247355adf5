// An MLR receiver's bytes, fed from memory through the virtual port: the binary packet reader with its
// records (tracks and waypoints), and the identification's line handling. Every input ends: with
// records, a name, or a TErrorPr.
//
// Input: the first byte chooses track packets, waypoint packets or identification lines; the rest are
// the receiver's bytes.

#include <cstdint>
#include <string>

#include "engine/elements/baliza.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocolo_mlr.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/punt_vol.h"

namespace {

void Pon(TPuertoCom& port, std::string const& bytes) {
  char* p = port.Pending.pchar(static_cast<int>(bytes.size() + 1));
  std::copy(bytes.begin(), bytes.end(), p);
  p[bytes.size()] = '\0';
  port.Pending_Length = static_cast<int32_t>(bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static TPuertoCom* port = [] {
    auto* p = new TPuertoCom;
    p->Connect(kPuertoVirtual, 4800, true);
    return p;
  }();
  static TProtocoloMLR* mlr = new TProtocoloMLR;
  if (n == 0) return 0;
  std::string bytes(reinterpret_cast<char const*>(datos + 1), n - 1);
  try {
    if (datos[0] % 3 == 2) {
      // The lines end with an answer, so that no read waits for the silence of the port; 0 bytes
      // become blanks, since pending bytes that begin with one read as none.
      for (char& c : bytes) {
        if (c == '\0') c = ' ';
      }
      bytes += "\r\n$PMLR,IDGPS,1,MLR,4,5,6,7\r\n";
      Pon(*port, bytes);
      DString nombre, t2, t3;
      DString* textos[3] = {&t2, &t3, nullptr};
      int32_t codigo = 0;
      TErrorPr error;
      mlr->Identify(nullptr, nombre, *port, codigo, nullptr, false, textos, 4, error);
    } else {
      char const tipo = datos[0] % 3 == 0 ? 'T' : 'W';
      Pon(*port, bytes);
      TPaqueteMLR paquete;
      paquete.Wait_For_Start(*port, tipo, nullptr);
      for (int i = 0; i < 64; ++i) {
        paquete.Read_Packet(*port, nullptr, false);
        for (int32_t r = 0; r < paquete.Records.Count(); ++r) {
          if (tipo == 'T') {
            TPuntVol p;
            Decode_Track_Record(paquete.Records[r], p);
          } else {
            TBaliza b(nullptr);
            Decode_Waypoint_Record(paquete.Records[r], b);
          }
        }
        if (paquete.State == TPaqueteMLR::kFin) break;
      }
      paquete.Describe_Packet();
    }
  } catch (TErrorPr const&) {
  }
  port->Pending.Empty();
  port->Pending_Length = 0;
  return 0;
}
