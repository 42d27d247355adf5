/*
 * Decodes NMEA sentences into a GPS fix and writes a fix or a waypoint back as sentence fields.
 * Dispatch_Terminal_Sentence parses raw text, picks a decoder by sentence type and answers 1 when
 * the reading is complete; what must last from one sentence to the next, such as the depth or a
 * half-gathered GSV cycle, stays in TEstadoNmea. Decode_Fix_Sentence is a smaller route for
 * sentences already parsed, whose caller remembers the previous type. The decoders share the
 * coordinate, position and time codecs, and the writers use their formatting counterparts. Fields
 * are positional: field 1 is the first after the type, and index i exists only when Field_Count()
 * is above i.
 */
#include "engine/gps/nmea.h"

#include <cmath>
#include <cstdint>

#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/geo/datum.h"
#include "engine/gps/error_pr.h"

namespace {

constexpr double kGradARad = 3.14159265358979323846 / 180.0;
// Metres in a foot: 100 ft become 30.48 m.
constexpr double kPie = 0.3048;
constexpr double kKelvin = 273.15;
// Kilometres per hour to metres per second: 36 km/h become 10 m/s.
constexpr double kKmhAMs = 1.0 / 3.6;

double Num(CDString campo) { return campo.atof(false); }

// Pass `c` as a capital letter: the lower-case form is computed from it, so 'F' matches both "F"
// and "f".
bool Empieza(CDString campo, char c) {
  char primero = campo[0];
  return primero == c || primero == static_cast<char>(c - 'A' + 'a');
}

// A plain range test, so bytes above 127, negative where char is signed, simply give false.
bool Es_Digito(char c) { return c >= '0' && c <= '9'; }

// The type filter of "Comanda_NMEA_MovingMap": empty accepts both position sentences.
bool Acepta(TConfigComm const& ajustes, char const* tipo) {
  // The filter covers GGA and RMC only; GLL and GGAM are not asked about here. With "RMC" set, a
  // GGA is refused.
  return ajustes.Comanda_NMEA_MovingMap.IsEmpty() || ajustes.Comanda_NMEA_MovingMap == tipo;
}

// A "*" part that was present and did not match.
bool Checksum_Erroneo(TNmeaSentence const& s) { return s.Has_Checksum() && !s.Checksum_Ok; }

// Raw comes without its "$", and the satellites panel expects each sentence to begin with one, so
// it is put back before the sentences are joined.
void Anyade_Con_Dolar(DString& destino, DString const& raw) {
  destino += '$';
  destino += raw;
}

}  // namespace

bool Parse_Coordinate(char const* texto, char const* hemisferio, double& grados) {
  CDString t(texto);
  int n = t.strlen();
  int punto = -1;
  for (int i = 0; i < n; ++i) {
    if (t[i] == '.') {
      // A second point refuses the text, and so does a sign, since the sign comes from the
      // hemisphere alone.
      if (punto >= 0) return false;
      punto = i;
    } else if (!Es_Digito(t[i])) {
      return false;
    }
  }
  // Up to 5 integer digits: dddmm, so no integer part can overflow.
  if (punto < 1 || punto > 5) return false;
  int32_t entero = 0;
  for (int i = 0; i < punto; ++i) entero = entero * 10 + (t[i] - '0');
  double fraccion = 0.0;
  double escala = 1.0;
  for (int i = punto + 1; i < n; ++i) {
    fraccion = fraccion * 10.0 + (t[i] - '0');
    escala *= 10.0;
  }
  // The last two integer digits are the minutes and the rest the degrees: 12345 splits into 123
  // degrees and 45 minutes.
  double minutos = (entero % 100) + fraccion / escala;
  if (minutos >= 60.0) return false;
  double resultado = (entero / 100) + minutos / 60.0;
  CDString h(hemisferio);
  if (h[0] == 'S' || h[0] == 'W') resultado = -resultado;
  grados = resultado;
  return true;
}

// Counts the angle as a whole number of the smallest written minute unit, then takes degrees,
// minutes and fraction from that integer. The sign goes only into the hemisphere letter.
void Format_Coordinate(double grados, DString& texto, DString& hemisferio, bool latitud, int32_t decimales) {
  if (decimales < 0) decimales = 3;
  // Beyond 9 decimals the minutes' units would not fit a 64-bit count of a whole turn.
  if (decimales > 9) decimales = 9;
  if (latitud) {
    hemisferio = grados < 0 ? "S" : "N";
  } else {
    hemisferio = grados < 0 ? "W" : "E";
  }
  double absoluto = std::fabs(grados);
  // NaN, infinity and anything above a whole turn are written as 0; llround has no defined result
  // for a value that does not fit.
  if (!std::isfinite(absoluto) || absoluto > 360.0) absoluto = 0.0;
  int64_t escala = 1;
  for (int32_t i = 0; i < decimales; ++i) escala *= 10;
  // Rounded once, in units of the last written minute digit, so a carry past 59.999 reaches the degrees.
  int64_t unidades = std::llround(absoluto * 60.0 * static_cast<double>(escala));
  // With 3 decimals a degree holds 60000 units. 48.99999999 degrees round to 2940000 units, which
  // give 49 degrees and a rest of 0: "4900.000", not "4860.000".
  int64_t por_grado = 60 * escala;
  int64_t g = unidades / por_grado;
  int64_t resto = unidades % por_grado;
  int64_t minutos = resto / escala;
  int64_t fraccion = resto % escala;
  if (latitud) {
    texto.Dsprintf("%02d%02d.", static_cast<int>(g), static_cast<int>(minutos));
  } else {
    texto.Dsprintf("%03d%02d.", static_cast<int>(g), static_cast<int>(minutos));
  }
  // With 0 decimals the text still ends in ".", which Parse_Coordinate requires.
  if (decimales > 0) {
    DString f;
    // Padded with zeros to the full width: a fraction of 38 at 3 decimals must read "038", or it
    // would mean 0.38.
    f.Dsprintf("%0*lld", static_cast<int>(decimales), static_cast<long long>(fraccion));
    texto += f;
  }
}

// Builds the new position on a copy and assigns it last, so a text that fails to parse or lies out
// of range leaves `punto` as it was.
bool Set_Position(TPuntoCoord& punto, char const* latitud, char const* ns, char const* longitud, char const* ew,
                  int32_t datum) {
  double lat = 0.0;
  double lon = 0.0;
  if (!Parse_Coordinate(latitud, ns, lat) || !Parse_Coordinate(longitud, ew, lon)) return false;
  if (std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) return false;
  TPuntoCoord nuevo = punto;
  // TPuntoGrados takes the longitude first.
  nuevo.Set_Position(TPuntoGrados(lon, lat));
  // The arguments run from source to target: the datum of the input to the engine's own.
  // Format_Position makes the opposite call.
  if (datum != -1) nuevo.Change_Datum(datum, -1);
  punto = nuevo;
  return true;
}

bool Set_Position(TDatosGPSActual& fix, char const* latitud, char const* ns, char const* longitud, char const* ew,
                  int32_t datum) {
  return Set_Position(fix.Position, latitud, ns, longitud, ew, datum);
}

void Format_Position(TPuntoCoord const& punto, DString& latitud, DString& ns, DString& longitud, DString& ew,
                     int32_t datum, int32_t decimales) {
  // Converts a copy, as the caller's point must keep the engine's datum.
  TPuntoCoord p = punto;
  if (datum != -1) p.Change_Datum(-1, datum);
  TPuntoGrados g;
  p.Get_Grados(g);
  Format_Coordinate(g.lat, latitud, ns, true, decimales);
  Format_Coordinate(g.lon, longitud, ew, false, decimales);
}

void Format_Position(TDatosGPSActual const& fix, DString& latitud, DString& ns, DString& longitud, DString& ew,
                     int32_t datum, int32_t decimales) {
  Format_Position(fix.Position, latitud, ns, longitud, ew, datum, decimales);
}

// Fills a copy and assigns it at the end, so a garbled field changes nothing. Without `fecha` the
// day, month and year already in `tiempo` stay, which is why decoders of undated sentences set the
// current time first.
bool Parse_Time(char const* hora, char const* fecha, TTemps& tiempo) {
  CDString h(hora);
  if (h.is_null()) {
    // An empty field takes the device's time as UTC, the time scale of NMEA sentences.
    TTempsUTC ahora;
    ahora.Set_Ahora();
    tiempo = ahora;
    return true;
  }
  // hhmmss at least; every digit position must hold a digit, so that no field is read past its end.
  if (h.strlen() < 6) return false;
  for (int i = 0; i < 4; ++i) {
    if (!Es_Digito(h[i])) return false;
  }
  TTemps nuevo = tiempo;
  nuevo.hour = (h[0] - '0') * 10 + (h[1] - '0');
  nuevo.minute = (h[2] - '0') * 10 + (h[3] - '0');
  // Seconds beyond a minute (a leap second at most) are a garbled field, not a time.
  double const segundos = CDString(h.c_str() + 4).atof(false);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(segundos >= 0.0 && segundos < 61.0)) return false;
  nuevo.seconds = static_cast<float>(segundos);
  if (fecha != nullptr) {
    CDString f(fecha);
    // A bad date refuses the time as well, so hour and date are not mixed from two sentences.
    if (f.strlen() < 6) return false;
    for (int i = 0; i < 6; ++i) {
      if (!Es_Digito(f[i])) return false;
    }
    nuevo.day = (f[0] - '0') * 10 + (f[1] - '0');
    nuevo.month = (f[2] - '0') * 10 + (f[3] - '0');
    // ddmmyy: two digits of year, whatever a receiver writes after them.
    nuevo.year = 2000 + (f[4] - '0') * 10 + (f[5] - '0');
  }
  tiempo = nuevo;
  return true;
}

void Format_Time(TTemps const& tiempo, DString& texto) {
  // Two integer digits of seconds: "5.500" would read as 55 s at the peers.
  texto.Dsprintf("%02d%02d%06.3f", static_cast<int>(tiempo.hour), static_cast<int>(tiempo.minute),
                 static_cast<double>(tiempo.seconds));
}

// Field 6 is the fix quality: "0" is no position and "2" a differential one. True means that the
// sentence was taken, not that it held a position; Position_Valid tells that.
bool Decode_GGA(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada) {
  if (s.Field_Count() < 7) return false;
  // A sentence without date completes today's.
  if (fix.Time.Is_Null()) fix.Time.Set_Ahora();
  fix.Sentence = s.Raw;
  Parse_Time(s.Field(1), nullptr, fix.Time);
  fix.Position_Valid = s.Field(6) != "0";
  fix.DGPS = s.Field(6) == "2";
  if (s.Field_Count() > 7) fix.Satellites = s.Field(7).atoi();
  // A nonzero quality with an empty latitude ends in the other branch and counts as no position.
  if (fix.Position_Valid && s.Field(2).strlen() > 2) {
    if (!Set_Position(fix, s.Field(2), s.Field(3), s.Field(4), s.Field(5), entrada.Datum)) return false;
    fix.Name.Empty();
    // Set_Position keeps the old altitude, so it is reset here and stays "none" unless the fields
    // below give one.
    fix.Position.altitud = TPuntoCoord::kSinAltitud;
    if (s.Field_Count() > 10) {
      fix.HDOP = static_cast<float>(Num(s.Field(8)));
      double a = Num(s.Field(9));
      double n = Num(s.Field(11));
      // An altitude of 0 means none: peers write 0.000 for a point without elevation.
      if (std::fabs(a) >= 0.001) {
        // The unit in field 10 scales the altitude and the separation alike, before the offset in
        // metres is added.
        if (Empieza(s.Field(10), 'F')) {
          a *= kPie;
          n *= kPie;
        }
        double altitud = a + entrada.Altitude_Offset;
        if (entrada.Geoid_Correction) {
          // A separation near 0 counts as not given and is computed for the position, which must
          // therefore be set by now. With altitude 545.4, separation 46.9 and no offset, the
          // stored value is 498.5.
          if (std::fabs(n) < 0.001) n = Geoid_Separation(fix.Position);
          altitud -= n;
        }
        fix.Position.altitud = static_cast<float>(altitud);
      }
    }
  } else {
    fix.Position_Valid = false;
  }
  return true;
}

// The only position sentence here that carries a date (field 9). A shorter one takes today's date
// from the device before its time is read.
bool Decode_RMC(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada) {
  int32_t n = s.Field_Count();
  if (n < 7) return false;
  fix.Sentence = s.Raw;
  if (n >= 10) {
    Parse_Time(s.Field(1), s.Field(9), fix.Time);
  } else {
    fix.Time.Set_Ahora();
    Parse_Time(s.Field(1), nullptr, fix.Time);
  }
  if (s.Field(2) == "A" && s.Field(3).strlen() > 2) {
    if (!Set_Position(fix, s.Field(3), s.Field(4), s.Field(5), s.Field(6), entrada.Datum)) return false;
    fix.Position_Valid = true;
    // RMC has no altitude field, and one left from an earlier sentence would belong to another
    // place.
    fix.Position.altitud = TPuntoCoord::kSinAltitud;
  } else {
    fix.Position_Valid = false;
  }
  // Field 7 is in knots: 10 knots are stored as about 5.14 m/s.
  if (n > 7) fix.Speed = static_cast<float>(Num(s.Field(7)) * kNudosAMs);
  if (n > 8) fix.Course = static_cast<float>(Num(s.Field(8)) * kGradARad);
  if (n >= 12) {
    double variacion = Num(s.Field(10));
    if (Empieza(s.Field(11), 'W')) variacion = -variacion;
    fix.Course_Magnetic = static_cast<float>(variacion * kGradARad + fix.Course);
  } else {
    fix.Course_Magnetic = -1.0f;
  }
  return true;
}

bool Decode_GLL(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada) {
  int32_t n = s.Field_Count();
  if (n < 5) return false;
  fix.Sentence = s.Raw;
  // Without a status field the validity the fix already had decides whether the coordinates are
  // read.
  if (n > 6) fix.Position_Valid = Empieza(s.Field(6), 'A');
  if (fix.Position_Valid && s.Field(1).strlen() > 2) {
    if (!Set_Position(fix, s.Field(1), s.Field(2), s.Field(3), s.Field(4), entrada.Datum)) return false;
    fix.Position.altitud = TPuntoCoord::kSinAltitud;
  } else {
    fix.Position_Valid = false;
  }
  // The current time supplies the date, and the hour too when the sentence has none; Time_Valid
  // then stays false.
  fix.Time.Set_Ahora();
  fix.Time_Valid = false;
  if (n >= 6 && !s.Field(5).is_null()) {
    Parse_Time(s.Field(5), nullptr, fix.Time);
    fix.Time_Valid = true;
  }
  return true;
}

// Reads the fields that Write_GGA writes for "GGAM": the GGA layout up to field 14, then speed in
// 15, course in 16 and name in 17. The later fields are optional and an empty one leaves its value
// alone.
bool Decode_GGAM(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada,
                 TConfigComm const& ajustes) {
  int32_t n = s.Field_Count();
  if (n < 13) return false;
  if (ajustes.Use_Checksum_NMEA && Checksum_Erroneo(s)) return false;
  // The sentence carries no date: today's is kept.
  fix.Time.Set_Ahora();
  fix.Sentence = s.Raw;
  Parse_Time(s.Field(1), nullptr, fix.Time);
  fix.Position_Valid = s.Field(6) != "0";
  fix.Status = 1;
  fix.Satellites = s.Field(7).atoi();
  if (fix.Position_Valid && s.Field(2).strlen() >= 3) {
    if (!Set_Position(fix, s.Field(2), s.Field(3), s.Field(4), s.Field(5), entrada.Datum)) return false;
    fix.HDOP = static_cast<float>(Num(s.Field(8)));
    double altitud = Num(s.Field(9));
    if (Empieza(s.Field(10), 'F')) altitud *= kPie;
    double separacion = Num(s.Field(11));
    if (Empieza(s.Field(12), 'F')) separacion *= kPie;
    // Here an empty field, not a 0, means no altitude, and the separation is added where GGA may
    // subtract it: 100 m and 50 m give 150. Write_GGA sends a separation of 0, so its altitude
    // comes back unchanged.
    fix.Position.altitud = s.Field(9).is_null() ? TPuntoCoord::kSinAltitud
                                                : static_cast<float>(altitud + separacion);
    // -1 stays "none"; anything from -0.5 up is a value in knots or degrees.
    if (n > 15 && !s.Field(15).is_null()) {
      // Converting -1 would give -0.51 and lose the marker, so values below -0.5 are stored as
      // they are.
      double v = Num(s.Field(15));
      fix.Speed = static_cast<float>(v >= -0.5 ? v * kNudosAMs : v);
    }
    if (n > 16 && !s.Field(16).is_null()) {
      double c = Num(s.Field(16));
      fix.Course = static_cast<float>(c >= -0.5 ? c * kGradARad : c);
    }
    if (n > 17 && !s.Field(17).is_null()) fix.Name = s.Field(17);
    if (n > 18 && !s.Field(18).is_null()) fix.Text_18 = s.Field(18);
    if (n > 19 && !s.Field(19).is_null()) fix.Time.Set_Ahora();
    if (n > 20 && !s.Field(20).is_null()) fix.Text_20 = s.Field(20);
  } else {
    fix.Position_Valid = false;
    // Without a position, speed and course become "none" rather than keep values of an earlier
    // point.
    fix.Speed = -1.0f;
    fix.Course = -1.0f;
  }
  return true;
}

// Field 1 is the course in degrees and field 5 the speed in knots.
bool Decode_VTG(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 7) return false;
  fix.Speed = static_cast<float>(Num(s.Field(5)) * kNudosAMs);
  fix.Course = static_cast<float>(Num(s.Field(1)) * kGradARad);
  return true;
}

// The angle comes as 0 to 180 degrees with a side. Left is negated and then turned by a full
// circle, so 30 degrees "L" is stored as 330 degrees, about 5.76 rad. The caller sets the valid
// flag from the result.
bool Decode_Wind(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 5) return false;
  double angulo = Num(s.Field(1)) * kGradARad;
  if (Empieza(s.Field(2), 'L')) angulo = -angulo;
  if (angulo < 0) angulo += 2.0 * 3.14159265358979323846;
  float velocidad = static_cast<float>(Num(s.Field(3)) * kNudosAMs);
  if (s.Type == "VWT") {
    fix.Wind_Direction = static_cast<float>(angulo);
    fix.Wind_Speed = velocidad;
  } else {
    fix.Rel_Wind_Angle = static_cast<float>(angulo);
    fix.Rel_Wind_Speed = velocidad;
  }
  return true;
}

bool Decode_MTW(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 3) return false;
  // Celsius to kelvin: 15 becomes 288.15.
  fix.Water_Temperature = static_cast<float>(Num(s.Field(1)) + kKelvin);
  return true;
}

bool Decode_VHW(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 7) return false;
  fix.Water_Speed = static_cast<float>(Num(s.Field(5)) * kNudosAMs);
  return true;
}

// Goes to the state and not to the fix, because the depth must outlast this reading and reach the
// positions that follow.
bool Decode_DBT(TNmeaSentence const& s, TEstadoNmea& estado) {
  if (s.Field_Count() < 3) return false;
  double profundidad = Num(s.Field(1));
  if (Empieza(s.Field(2), 'F')) profundidad *= kPie;
  estado.Depth_Metres = profundidad;
  return true;
}

bool Decode_HDT(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 3) return false;
  fix.Heading = static_cast<float>(Num(s.Field(1)) * kGradARad);
  return true;
}

// A sixth-degree polynomial in Horner form over a scaled pressure. 1013.25 hPa comes out close to
// 0 m; 260 hPa makes x 0 and gives 10107, cut to 9999; 1051 hPa makes x 1 and gives -310, raised
// to -300.
double Pressure_Altitude(double hpa) {
  double x = (hpa - 260.0) / 791.0;
  double h = ((((((3746.0 * x - 15261.0) * x + 26848.0) * x - 28086.0) * x + 21997.0) * x - 19661.0) * x +
              10107.0);
  // The negated test also turns NaN into -300.
  if (!(h >= -300.0)) h = -300.0;
  if (h > 9999.0) h = 9999.0;
  return h;
}

bool Decode_D(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 13) return false;
  // A value whose word is empty is left as it was, and its flag cleared.
  auto con_bandera = [&](int32_t i, float& valor, bool& bandera, double factor, double suma) {
    if (s.Field(i).is_null()) {
      bandera = false;
      return;
    }
    valor = static_cast<float>(Num(s.Field(i)) * factor + suma);
    bandera = true;
  };
  // For values without a flag: an empty field leaves the last reading standing.
  auto sin_bandera = [&](int32_t i, float& valor, double factor) {
    if (!s.Field(i).is_null()) valor = static_cast<float>(Num(s.Field(i)) * factor);
  };
  // The field is in tenths: "15" is stored as 1.5.
  con_bandera(1, fix.Vario, fix.Vario_Valid, 0.1, 0.0);
  if (s.Field(2).is_null()) {
    fix.Baro_Altitude_Valid = false;
  } else {
    // The factor 0.01 turns pascals into the hPa that Pressure_Altitude takes: 101325 becomes
    // 1013.25.
    fix.Baro_Altitude = static_cast<float>(Pressure_Altitude(Num(s.Field(2)) * 0.01));
    fix.Baro_Altitude_Valid = true;
  }
  sin_bandera(3, fix.Instrument_C, 1.0);
  con_bandera(4, fix.Instrument_D, fix.Instrument_D_Valid, 1.0, 0.0);
  con_bandera(5, fix.Temperature, fix.Temperature_Valid, 1.0, kKelvin);
  sin_bandera(6, fix.Instrument_F, 1.0);
  sin_bandera(7, fix.Airspeed, kKmhAMs);
  sin_bandera(8, fix.Instrument_H, 1.0);
  // The speed field alone decides whether there is wind; the direction is read only along with it.
  if (s.Field(9).is_null()) {
    fix.Wind_Valid = false;
  } else {
    fix.Wind_Speed = static_cast<float>(Num(s.Field(9)) * kKmhAMs);
    fix.Wind_Direction = static_cast<float>(Num(s.Field(10)));
    fix.Wind_Valid = true;
  }
  con_bandera(12, fix.Instrument_L, fix.Instrument_L_Valid, kKmhAMs, 0.0);
  return true;
}

// Short form with the vario only. An empty field keeps the earlier value and flag, whereas
// Decode_D clears the flag.
bool Decode_d(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 2) return false;
  if (!s.Field(1).is_null()) {
    fix.Vario = static_cast<float>(Num(s.Field(1)) * 0.1);
    fix.Vario_Valid = true;
  }
  return true;
}

// Writes the altitude into the position but leaves Position_Valid alone, as the sentence has no
// coordinates. Field 13 is optional.
bool Decode_VABD(TNmeaSentence const& s, TDatosGPSActual& fix) {
  if (s.Field_Count() < 13) return false;
  fix.Position.altitud = static_cast<float>(Num(s.Field(1)));
  fix.Baro_Altitude = static_cast<float>(Num(s.Field(3)));
  fix.Vario = static_cast<float>(Num(s.Field(5)));
  fix.Instrument_D = static_cast<float>(Num(s.Field(9)));
  fix.Temperature = static_cast<float>(Num(s.Field(11)) + kKelvin);
  if (s.Field_Count() > 13) {
    fix.Instrument_M = static_cast<float>(Num(s.Field(13)));
    fix.Flag_M = false;
  }
  fix.Vario_Valid = true;
  fix.Baro_Altitude_Valid = true;
  fix.Instrument_D_Valid = true;
  fix.Temperature_Valid = true;
  return true;
}

bool Decode_WPL(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada) {
  fix.Time.Set_Ahora();
  // The name is taken only after Set_Position has succeeded, so a bad coordinate cannot rename the
  // position held before.
  if (s.Field_Count() >= 6 &&
      Set_Position(fix, s.Field(1), s.Field(2), s.Field(3), s.Field(4), entrada.Datum)) {
    fix.Name = s.Field(5);
    fix.Position_Valid = true;
  }
  return true;
}

// False means "no new position", not "ignored": GSV and GSA return false after storing their text
// in the fix.
bool Decode_Fix_Sentence(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada,
                         char const* tipo_anterior, TConfigComm const& ajustes) {
  // Callers hand over sentences of other programs and devices: a wrong "*" part is never taken.
  if (ajustes.Use_Checksum_NMEA && Checksum_Erroneo(s)) return false;
  if (s.Type == "GGA") return Acepta(ajustes, "GGA") && Decode_GGA(s, fix, entrada);
  if (s.Type == "RMC") return Acepta(ajustes, "RMC") && Decode_RMC(s, fix, entrada);
  if (s.Type == "GGAM") return Decode_GGAM(s, fix, entrada, ajustes);
  if (s.Type == "GSV") {
    // `tipo_anterior` must be the type of the sentence before this one. A GSV after another type
    // starts the text anew; otherwise the sentence is appended, so GSV_Text grows while the cycle
    // is still arriving.
    if (CDString(tipo_anterior) != "GSV") fix.GSV_Text.Empty();
    Anyade_Con_Dolar(fix.GSV_Text, s.Raw);
    return false;
  }
  if (s.Type == "GSA") {
    fix.GSA_Text.Empty();
    Anyade_Con_Dolar(fix.GSA_Text, s.Raw);
  }
  return false;
}

// Works in two passes: position sentences first, which return 1 at once, then the rest.
// Measurements such as wind, water or heading only update the fix and return 0, so they are
// delivered with the next complete reading.
int32_t Dispatch_Terminal_Sentence(TEstadoNmea& estado, char const* texto, TDatosGPSActual& fix,
                                   int32_t& sin_posicion, TConfigPuerto const& entrada, TErrorPr& error,
                                   TConfigComm const& ajustes) {
  TNmeaSentence s;
  if (!s.Parse(texto, error)) return 0;
  // Logging comes before the checksum refusal, so refused sentences are recorded too, followed by
  // a line that marks them. The relaxed load is enough because the switch guards no other data.
  if (TConfig::Global().Log_NMEA.load(std::memory_order_relaxed)) {
    DString linea("$");
    linea += s.Raw;
    linea.Saca_Returns_AntesDespues();
    RegistraComun(linea.c_str(), true);
    if (!s.Checksum_Ok) RegistraComun("ChecksumError!", true);
  }
  if (!s.Checksum_Ok && ajustes.Use_Checksum_NMEA) return 0;
  DString const& tipo = s.Type;
  // The type that came before, for the GSV cycle; kept for every sentence taken, positions included.
  DString anterior = estado.Previous_Type;
  estado.Previous_Type = tipo;

  bool posicion = false;
  // A GGA or RMC that the filter refuses falls through to the last branch and is counted as a
  // sentence without position.
  if (tipo == "GGA" && Acepta(ajustes, "GGA")) {
    if (!Decode_GGA(s, fix, entrada)) return 0;
    estado.Accept_GLL = false;
    posicion = true;
  } else if (tipo == "RMC" && Acepta(ajustes, "RMC")) {
    if (!Decode_RMC(s, fix, entrada)) return 0;
    estado.Accept_GLL = false;
    posicion = true;
  } else if (tipo == "GLL" && estado.Accept_GLL) {
    // The result is not consulted: a GLL ends the reading either way, and Position_Valid tells
    // whether it gave a place.
    Decode_GLL(s, fix, entrada);
    posicion = true;
  } else if (tipo == "GGAM") {
    Decode_GGAM(s, fix, entrada, ajustes);
    estado.Accept_GLL = false;
    posicion = true;
  }
  if (posicion) {
    // The depth sounder's value is recorded as the altitude of the boat's positions.
    if (estado.Depth_Metres >= 0.0) {
      fix.Position.altitud = static_cast<float>(estado.Depth_Metres);
      fix.Depth = static_cast<float>(estado.Depth_Metres);
      fix.Depth_Valid = true;
    }
    fix.Status = 1;
    return 1;
  }

  // A separate chain: these types match nothing in the next one, so they also reach its last
  // branch and raise `sin_posicion`.
  if (tipo == "VTG") {
    Decode_VTG(s, fix);
  } else if (tipo == "VWR") {
    // The flag takes the decoder's result, so a sentence with too few fields clears it.
    fix.Rel_Wind_Valid = Decode_Wind(s, fix);
  } else if (tipo == "VWT") {
    fix.Wind_Valid = Decode_Wind(s, fix);
  } else if (tipo == "MTW") {
    fix.Water_Temperature_Valid = Decode_MTW(s, fix);
  } else if (tipo == "VHW") {
    fix.Water_Speed_Valid = Decode_VHW(s, fix);
  }

  if (tipo == "DBT") {
    if (Decode_DBT(s, estado)) {
      fix.Depth = static_cast<float>(estado.Depth_Metres);
      fix.Depth_Valid = true;
    }
  } else if (tipo == "HDT") {
    fix.Heading_Valid = Decode_HDT(s, fix);
  } else if (tipo == "WPL" && estado.Accept_WPL) {
    Decode_WPL(s, fix, entrada);
    fix.Status = 1;
    return 1;
  } else if (tipo == "GSV") {
    if (s.Field_Count() > 3) {
      // Every talker's groups of one cycle are kept together; a GSV after another type starts a cycle.
      if (anterior != "GSV") estado.GSV_Accumulator.Empty();
      Anyade_Con_Dolar(estado.GSV_Accumulator, s.Raw);
      // Field 1 is the number of sentences in the cycle and field 2 the place of this one. The
      // text is handed over at the last, such as 3 of 3; until then the fix keeps the previous
      // cycle whole.
      if (s.Field(2).atoi() == s.Field(1).atoi()) fix.GSV_Text = estado.GSV_Accumulator;
      // After more than 10 counted sentences without a position, a GSV completes the reading by
      // itself with an invalid position, so the satellites are reported even while there is no
      // fix. This function only raises the count; setting it back is left to the caller.
      if (sin_posicion > 10) {
        fix.Position_Valid = false;
        fix.Status = 1;
        return 1;
      }
    }
  } else if (tipo == "GSA") {
    fix.GSA_Text.Empty();
    Anyade_Con_Dolar(fix.GSA_Text, s.Raw);
    // VDOP is field 17, so it needs a count of 18.
    if (s.Field_Count() >= 18) fix.VDOP = static_cast<float>(Num(s.Field(17)));
  } else if (tipo == "D") {
    if (!Decode_D(s, fix)) return 0;
    fix.Status = 1;
    return 1;
  } else if (tipo == "d") {
    // "D" and "d" are different sentences that differ only in case.
    if (Decode_d(s, fix)) {
      fix.Status = 1;
      return 1;
    }
  } else if (tipo == "VABD") {
    if (Decode_VABD(s, fix)) {
      fix.Status = 1;
      return 1;
    }
  } else {
    ++sin_posicion;
  }
  return 0;
}

DString Nmea_Field_Text(char const* texto) {
  DString t(texto);
  for (int i = 0; i < t.strlen(); ++i) {
    // One blank for each character keeps the length: "A,B*1" becomes "A B 1".
    char c = t[i];
    if (c == '$' || c == '*' || c == ',' || c == '\r' || c == '\n') t[i] = ' ';
  }
  return t;
}

// The order of the Add_Field calls is the format: the readers find each value by its position, so
// a call added or dropped shifts all that follow.
void Write_GGA(TNmeaSentence& s, char const* tipo, TDatosGPSActual const& fix, int32_t decimales) {
  bool extendida = CDString(tipo) == "GGAM";
  s.Make_Sentence(extendida ? "GGAM" : "GGA");
  DString t;
  Format_Time(fix.Time, t);
  s.Add_Field(t);
  DString lat, ns, lon, ew;
  // Written in the engine's own datum, without conversion.
  Format_Position(fix, lat, ns, lon, ew, -1, decimales);
  s.Add_Field(lat);
  s.Add_Field(ns);
  s.Add_Field(lon);
  s.Add_Field(ew);
  // Quality, satellite count and HDOP are constants and not taken from the fix; the "1" makes a
  // reader accept the position.
  s.Add_Field("1");
  s.Add_Field("5");
  s.Add_Field("0");
  DString altitud;
  // A fix without altitude leaves the field empty rather than claim -9999 m.
  if (fix.Position.altitud > -9998.0f) altitud.Dsprintf("%.3f", static_cast<double>(fix.Position.altitud));
  s.Add_Field(altitud);
  s.Add_Field("M");
  s.Add_Field("0");
  s.Add_Field("M");
  s.Add_Field("0");
  s.Add_Field("0");
  if (extendida) {
    // Knots and degrees, the units the reader takes back.
    DString v;
    // Any negative speed is written as exactly -1, which Decode_GGAM leaves unconverted.
    if (fix.Speed < 0) {
      v = "-1";
    } else {
      // The inverse of the reader's factor: about 5.144 m/s is written as "10.0000".
      v.Dsprintf("%.4f", fix.Speed / kNudosAMs);
    }
    s.Add_Field(v);
    DString c;
    if (fix.Course < 0) {
      c = "-1";
    } else {
      c.Dsprintf("%.4f", fix.Course / kGradARad);
    }
    s.Add_Field(c);
    // A comma inside the name would split it into two fields, so it is cleaned first.
    s.Add_Field(Nmea_Field_Text(fix.Name));
  }
}

// Unlike Write_GGA it does not call Make_Sentence: the caller must have begun the sentence. The
// fields come in the order Decode_WPL reads them, 1 to 5.
void Write_WPL(TNmeaSentence& s, TBaliza const& baliza) {
  DString lat, ns, lon, ew;
  // The last argument, -1, selects the default of 3 decimals.
  Format_Position(baliza.posicion, lat, ns, lon, ew, -1, -1);
  s.Add_Field(lat);
  s.Add_Field(ns);
  s.Add_Field(lon);
  s.Add_Field(ew);
  s.Add_Field(Nmea_Field_Text(baliza.nom));
}
