// The coordinate text parsers on any text: a free-form angle, the file form of positions (geographic
// and UTM), the IGC form and a typed UTM point (easting, northing and zone on three lines). What a
// parser accepts must be a position the system can write and read back to the same value (to the
// UTM text's tenth of a metre in the UTM form).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/geo/coord_texto.h"
#include "engine/geo/punto_coord.h"
#include "tests/fuzz/support/datums_fuzz.h"

namespace {

void Falla(char const* que, std::string const& texto) {
  std::fprintf(stderr, "coord_texto: %s\n--- text ---\n%s\n", que, texto.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  std::string const texto(reinterpret_cast<char const*>(datos), n);
  char const* t = texto.c_str();

  bool latitud = false;
  double grados = 0;
  DString error;
  if (Parse_Angle_Text(t, latitud, grados, error)) {
    if (!std::isfinite(grados) || (latitud && std::fabs(grados) > 90)) Falla("an angle out of its range", texto);
    DString escrito;
    TPuntoGrados g(latitud ? 0 : grados, latitud ? grados : 0);
    if (latitud) {
      g.Latitude_Text(escrito, 0);
    } else {
      g.Longitude_Text(escrito, 0);
    }
    bool otra = false;
    double vuelta = 0;
    if (std::fabs(grados) < 1e6 &&
        (!Parse_Angle_Text(escrito.c_str(), otra, vuelta, error) || otra != latitud ||
         std::fabs(vuelta - grados) > 1e-7)) {
      Falla("an accepted angle does not read back from its own text", texto);
    }
  } else if (error.IsEmpty()) {
    Falla("a refused angle without a text", texto);
  }

  for (int tipo : {0, 1}) {
    TPuntoCoord p;
    if (!p.String_a_Coord(t, ", \t", tipo)) continue;
    if (!p.Rellenado()) Falla("an accepted position that is not set", texto);
    DString escrito;
    p.To_String(escrito, ",", tipo);
    TPuntoCoord q;
    if (!q.String_a_Coord(escrito.c_str(), ",", tipo)) {
      Falla("a position does not read back from its file form", texto + "\n--- written ---\n" + escrito.c_str());
    }
    if (tipo == 1 && !q.Same_Position(p)) {
      Falla("a position does not read back from its file form", texto + "\n--- written ---\n" + escrito.c_str());
    }
    if (tipo == 0) {
      // Within the UTM text's tenth of a metre (a point near a pole is written as degrees), the
      // longitude possibly a turn away.
      double plon = 0, plat = 0, qlon = 0, qlat = 0;
      p.Get_Position(plon, plat);
      q.Get_Position(qlon, qlat);
      double const dlon = std::remainder(qlon - plon, 360.0) * std::cos(plat * 0.017453292519943295);
      if (std::hypot(qlat - plat, dlon) * 111320 > 0.15) {
        Falla("a UTM position does not read back from its file form",
              texto + "\n--- written ---\n" + escrito.c_str());
      }
    }
  }

  TPuntoGrados igc;
  if (igc.Parse_IGC(t)) {
    DString a;
    igc.Format_IGC(a);
    if (texto.compare(0, 17, a.c_str()) != 0 && texto.compare(0, 17, std::string(a.c_str()).substr(0, 17)) != 0) {
      // The same position may have been written with other digits only where the text is not in the
      // form's own digits: read again, it must give the same text.
      TPuntoGrados b;
      DString c;
      if (!b.Parse_IGC(a.c_str())) Falla("a written IGC position does not read", texto);
      b.Format_IGC(c);
      if (c != a) Falla("an IGC position does not write twice the same", texto);
    }
  }

  size_t const l1 = texto.find('\n');
  size_t const l2 = l1 == std::string::npos ? l1 : texto.find('\n', l1 + 1);
  if (l2 != std::string::npos) {
    TPuntoUTM u;
    if (u.Set_From_Text(texto.substr(0, l1).c_str(), texto.substr(l1 + 1, l2 - l1 - 1).c_str(),
                        texto.substr(l2 + 1).c_str(), error)) {
      TPuntoCoord p;
      p.Set_UTM(u);
      if (!p.Rellenado()) Falla("an accepted UTM text that does not convert", texto);
    }
  }
  return 0;
}
