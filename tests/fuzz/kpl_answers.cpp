// Answers of the live-tracking service: the input split at "&", CR and LF as the protocols split it,
// read by the answer parser into a list that holds the poll's placeholder, and read whole by the
// sender's login reader. Records carry the protocol's source name and a valid position lies on the
// globe; an accepted login with a device number has a number from 1 up.
//
// Input: an answer text.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/gps/protocolo_kpl.h"
#include "tests/fuzz/support/datums_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  std::string texto(reinterpret_cast<char const*>(datos), n);
  std::vector<DString> items;
  std::string actual;
  for (char c : texto + "&") {
    if (c == '&' || c == '\r' || c == '\n') {
      if (!actual.empty()) items.push_back(DString(actual.c_str()));
      actual.clear();
    } else if (c != 0) {
      actual += c;
    }
  }
  std::unique_ptr<TProtocolo_KPL> protocolo(new TProtocolo_KPL());
  TListaDatosGPS lista;
  lista[0].Name = "XXXXXXXXXXXXXXXXXXXX";
  DString error;
  bool const ok = protocolo->Parse_Answer(items, lista, error);
  if (!ok && error.IsEmpty()) std::abort();
  for (int32_t i = 0; i < lista.Count(); ++i) {
    TDatosGPSActual const& f = lista[i];
    if (f.Name == "XXXXXXXXXXXXXXXXXXXX") continue;
    if (!(f.Source_Name == "Friends")) std::abort();
    if (f.Position_Record && f.Position.Rellenado()) {
      double lon = 0, lat = 0;
      f.Position.Get_Position(lon, lat);
      if (!(std::fabs(lat) <= 90.5) || !(std::fabs(lon) <= 180.5)) std::abort();
    }
  }
  if (protocolo->Polling_Interval() > TProtocolo_KPL::kIntervaloMaximo) std::abort();
  uint32_t numero = 0;
  DString pendiente;
  std::string sin_ceros;
  for (char c : texto) {
    if (c != 0) sin_ceros += c;
  }
  TThreadEnvioPuntosQTP::Parse_Login_Answer(sin_ceros.c_str(), numero, pendiente);
  if (numero != 0 && sin_ceros.find("imei=") == std::string::npos) std::abort();
  return 0;
}
