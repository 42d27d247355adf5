#include "engine/facade/leg_info_text.h"

#include <cmath>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/elements/campo_registrado.h"
#include "engine/geo/punto_coord.h"

namespace {

// Language lines: "DivizADI" (E) 7 distance and 97 the degree sign, "Vuelos" (I) 167 slope distance.

// Altitudes below this are no altitude.
constexpr double kSinAltitud = -950.0;
constexpr int kCampoRumbo = 20;
constexpr int kMagnitudAngulo = 6;
constexpr int kRadianes = 41;
constexpr double kVuelta = 6.283185307179586;

double Altitud(TPuntoCoord const& p) { return p.altitud < kSinAltitud ? 0.0 : static_cast<double>(p.altitud); }

void Longitud(double metros, DString& texto) {
  TEnumUnidades unidad = 0;
  DString valor;
  Unidades_Engine().Convierte_a_Longitud_Oportuna(metros, unidad, valor, true, 0, true);
  texto += valor;
}

}  // namespace

void Leg_Info_Text(TPuntoCoord const& inicio, TPuntoCoord const& fin, DString& texto) {
  try {
    double d = inicio.Distance(fin, 1);
    if (!(d > 0.0)) d = 0.0;
    double const dz = Altitud(fin) - Altitud(inicio);
    double const s = std::sqrt(d * d + dz * dz);
    texto += TIdiomaDefGPS::Texto('E', 7);
    texto += "= ";
    Longitud(d, texto);
    texto += "\r\n";
    texto += TIdiomaDefGPS::Texto('I', 167);
    texto += "= ";
    Longitud(s, texto);
    texto += "\r\n";
    DString abreviatura;
    Abreviacion_Campo(kCampoRumbo, abreviatura);
    texto += abreviatura;
    texto += "=";
    double rumbo = inicio.Bearing_To(fin, 0);
    if (rumbo < 0.0) rumbo = 0.0;
    // Due north may come back as a whole turn in float rounding; it is written "000", not "360".
    if (rumbo >= kVuelta) rumbo -= kVuelta;
    TUnidades const& u = Unidades_Engine();
    double const angulo =
        u.Convierte(rumbo, kMagnitudAngulo, kRadianes, u.Unidad_Por_Defecto(kMagnitudAngulo));
    DString numero;
    numero.Dsprintf("%03d", static_cast<int>(angulo));
    texto += numero;
    texto += TIdiomaDefGPS::Texto('E', 97);
  } catch (...) {
    // The hint shows what could be written.
  }
}
