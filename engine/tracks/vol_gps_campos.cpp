// The numbered fields a track and its points answer: the data boxes, lists, property pages and the
// profile graph all read a track through them, and the property pages edit it through them.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/elemento_sub_campos.h"
#include "engine/geo/transverse_mercator.h"
#include "engine/graphics/rect_ig.h"
#include "engine/tracks/vol_gps.h"

namespace {

// The no-data and no-times answers, and the colour refusal, of the language section of tracks.
constexpr int kLineaSinDatos = 20;
constexpr int kLineaZonaGeneral = 29;
constexpr int kLineaSinTiempos = 102;
constexpr int kLineaColorearActivo = 319;
// Divisions by durations or differences up to this size give 0.
constexpr double kDivisorMinimo = 1.0;
// A summary value this small with a text beside it came as text only.
constexpr double kValorTextoSolo = 0.0001;
// Widths from this many pixels on are no width the user set.
constexpr int32_t kAnchoMaximo = 100;
// Lowest altitude that fields 43 and 44 answer; field 6 gives the stored value uncut.
constexpr float kAltitudMinimaCampo = -1000.0f;
// The extension fields whose declaration adds their averages to the page groups.
constexpr TEnumCampo kExtensionVelocidadAire = 94;
constexpr TEnumCampo kExtensionEnergia = 56;
// The page groups are one unbroken run of numbers, so a range test against these two ends
// recognises them.
constexpr TEnumCampo kGrupoPrimero = 188;
constexpr TEnumCampo kGrupoUltimo = 197;
// The line style is stored as an index into the list from GetLineStyleNames, and reading, editing
// and listing it all rely on that same index.
constexpr TEnumCampo kCampoTipoLinea = 175;

// A null text becomes an empty one. Every ampersand is dropped, since the word is shown as plain
// text and not as a caption with a shortcut key.
DString Sin_Ampersand(char const* texto) {
  DString s(texto != nullptr ? texto : "");
  s.Sustituye("&", "");
  return s;
}

DString Palabra_Si() {
  // The English word stands in when the language has no entry.
  TIdiomaLinea const* l = TIdiomaDefGPS::Global().Windows.Si;
  return Sin_Ampersand(l != nullptr ? l->c_str() : "Yes");
}

DString Palabra_No() {
  TIdiomaLinea const* l = TIdiomaDefGPS::Global().Windows.No;
  return Sin_Ampersand(l != nullptr ? l->c_str() : "No");
}

void Respuesta_Linea(TValCampo& valor, int linea) {
  // Answers with a sentence in place of a figure; the number is set to 0 so that a caller reading
  // only the number gets a defined value.
  valor.SetString(TIdiomaDefGPS::Texto('I', linea).c_str());
  valor.numero = 0;
}

void Si_No(TValCampo& valor, bool si) { valor.SetString(si ? Palabra_Si().c_str() : Palabra_No().c_str()); }

// Gives a duration as formatted text while keeping the seconds as the number, so it can still be
// computed with. The type is set to text, which marks the value as already formatted.
void Texto_Dif(TValCampo& valor, double segundos) {
  DString t;
  TDifTemps(segundos).Format(t, true, true, true, false);
  valor.numero = segundos;
  valor.texto = t;
  valor.tipo = TValCampo::kTexto;
}

// Cut toward zero within the integer range (NaN gives 0), as stored values may hold anything.
int32_t Entero_Acotado(double v) {
  // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it. Otherwise 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A number stored in a float field: within the float range.
float Float_Acotado(double v) {
  // Converting a double beyond the float range is undefined, so it is held at the largest float of
  // its sign. NaN passes through unchanged, which is why the setters below test for it before
  // calling.
  double const m = static_cast<double>(std::numeric_limits<float>::max());
  return static_cast<float>(v > m ? m : (v < -m ? -m : v));
}

void Texto_Entero(TValCampo& valor, double numero) { valor.SetInteger(Entero_Acotado(numero)); }

int32_t Entero(float v) { return Entero_Acotado(v); }

// The time of day alone when both ends of the track fall on one date, else the date, three blanks and
// the time of day.
DString Texto_Hora(TTemps const& t, bool misma_fecha) {
  DString hora;
  t.Time_Text(hora, true, true, true, false);
  if (misma_fecha) return hora;
  DString fecha;
  t.Date_Text(fecha);
  fecha += "   ";
  fecha += hora;
  return fecha;
}

// A date read by the readers of dates in turn.
bool Lee_Fecha(char const* texto, TTemps& t) {
  TTemps f;
  // The first reader that accepts the text wins, so this order decides how an ambiguous date is
  // understood. The caller's value is written only on success.
  if (f.Read_Date_YMD(texto) || f.Read_Date_Mon(texto) || f.Read_Date(texto) || f.Read_Date_DMY(texto)) {
    t = f;
    return true;
  }
  return false;
}

}  // namespace

// ---- The point's own fields ----

bool TPuntVol::Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor) {
  // The answer is true for every field, and one not listed leaves the value as it came in, so the
  // result does not tell whether the point knew the field.
  switch (campo) {
    case 6:
      valor.SetDouble(posicion.altitud);
      break;
    case 13:
      valor.SetInteger(satelites);
      // A negative count is shown as a dash; only the text is replaced, after SetInteger has run.
      if (satelites < 0) valor.texto = "-";
      break;
    case 24: {
      DString texto;
      posicion.Coord_a_String(texto, false);
      valor.SetString(texto.c_str());
      // The value also carries a pointer to this point, so it must not be used through that
      // pointer once the point is gone.
      valor.objeto = this;
      break;
    }
    case 43:
    case 44:
      // An altitude of -5000 is answered as -1000, which keeps a wild stored value from stretching
      // whatever is drawn or listed from these fields.
      valor.SetDouble(posicion.altitud < kAltitudMinimaCampo ? kAltitudMinimaCampo : posicion.altitud);
      break;
    case 2706:
      valor.SetInteger(Memory_Size());
      break;
    default:
      break;
  }
  return true;
}

bool TPuntVol::Set_Field(TEnumCampo campo, TValCampo const& valor) {
  // Returns true even when the value is refused, in which case the point simply stays as it was.
  switch (campo) {
    case 1: {
      // Changes the date and keeps the time of day: a point at 10:30 on 1 May given 2 June ends at
      // 10:30 on 2 June. Text takes precedence over the number, and the number counts as seconds
      // only above 1.
      TTemps t;
      t.Set_Unix_Seconds(tiempo);
      TTemps f;
      if (!valor.texto.IsEmpty()) {
        if (!Lee_Fecha(valor.texto.c_str(), f)) break;
      } else if (valor.numero > 1.0) {
        f.Set_Unix_Seconds(valor.numero);
      } else {
        break;
      }
      t.day = f.day;
      t.month = f.month;
      t.year = f.year;
      tiempo = t.Unix_Seconds();
      break;
    }
    case 2: {
      // The time object is loaded with the stored instant before the text is read into it, and the
      // point changes only if the text reads as a time.
      TTemps t;
      t.Set_Unix_Seconds(tiempo);
      if (t.Read_Time(valor.texto.c_str())) tiempo = t.Unix_Seconds();
      break;
    }
    case 5:
      // Only the lowest bit of the value counts, so 3 sets the flag and 2 clears it. The other
      // flags are kept.
      flags = static_cast<uint8_t>((flags & ~kUnido) | ((valor.AsInteger() & 1) != 0 ? kUnido : 0));
      break;
    case 38:
      flags = static_cast<uint8_t>((flags & ~kPosicionValida) | ((valor.AsInteger() & 1) != 0 ? kPosicionValida : 0));
      break;
    case 6:
    case 43:
    case 336:
      // The three field numbers write the same altitude. NaN is ignored and the earlier altitude
      // stays.
      if (!std::isnan(valor.numero)) posicion.altitud = Float_Acotado(valor.numero);
      break;
    case 13: {
      int32_t const s = valor.AsInteger();
      // Held within a signed byte; a plain cast would turn 300 into 44 where this gives 127.
      satelites = static_cast<int8_t>(s < -128 ? -128 : (s > 127 ? 127 : s));
      break;
    }
    case 16: {
      // The heading is kept at half its value so that a full turn fits in one byte: 270 is stored
      // as 135. Odd values lose their last unit, and results outside 0 to 255 are held at the
      // ends.
      int32_t const r = valor.AsInteger() / 2;
      rumbo = static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
      break;
    }
    case 97: {
      // The field carries only the second argument of Set_Icon, so the icon file already attached
      // is looked up and passed along, or an empty name if there is none.
      TFitxCont* icono = adjuntos != nullptr ? adjuntos->Find_File(TFitxCont::kIcono) : nullptr;
      DString const fichero = icono != nullptr ? DString(icono->nom.c_str()) : DString("");
      Set_Icon(fichero.c_str(), valor.texto.c_str());
      break;
    }
    case 331:
    case 332: {
      int32_t const tipo = campo == 331 ? TFitxCont::kIcono : TFitxCont::kFoto;
      // Must come before the search, as a point may have no attachments yet and adjuntos is used
      // without a test just below.
      Create_Attachments(nullptr);
      TFitxCont* f = adjuntos->Find_File(tipo);
      // An existing file of this type is renamed rather than joined by a second one.
      if (f != nullptr) {
        f->nom = valor.texto.c_str();
      } else {
        adjuntos->Add_File(valor.texto.c_str(), tipo, "");
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// ---- Track fields ----

double TVolGPS::Area() {
  // Signed area enclosed by the track, closed from the last point back to the first. Fewer than
  // three points enclose nothing and give 0.
  int32_t const n = puntos.Count();
  if (n < 3) return 0.0;
  TPuntVol const* primero = Point(0);
  if (primero == nullptr) return 0.0;
  TPuntoGrados g0;
  primero->posicion.Get_Grados(g0);
  TParametrosTM tm;
  // The projection is centred on the first point's longitude, which keeps distortion low around
  // the track. The false easting does not affect the result, because only differences of x enter
  // the sum.
  tm.meridiano_central = g0.lon;
  tm.escala = 0.9996;
  tm.falso_este = 500000.0;
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  std::vector<double> y(static_cast<size_t>(n), 0.0);
  for (int32_t i = 0; i < n; ++i) {
    TPuntVol const* p = Point(i);
    if (p == nullptr) continue;
    TPuntoGrados g;
    p->posicion.Get_Grados(g);
    Grados_a_TM(g, x[static_cast<size_t>(i)], y[static_cast<size_t>(i)], -1, tm);
  }
  double area = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    size_t const a = static_cast<size_t>(i);
    size_t const b = static_cast<size_t>(i == 0 ? n - 1 : i - 1);
    // Each side adds the trapezoid between itself and the x axis, and the first point pairs with
    // the last to close the figure. A unit square (0,0), (0,1), (1,1), (1,0) gives 1; run the
    // other way it gives -1.
    area += (x[a] - x[b]) * (y[a] + y[b]) / 2.0;
  }
  return area;
}

bool TVolGPS::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) {
  // Values shared by many fields are worked out first, then the field is chosen. Cases that return
  // have a finished text; cases that break leave a number for Prepara_String_Campo to format at
  // the end, with units as asked.
  int32_t const n = puntos.Count();
  int32_t const ultimo = n - 1;
  TTempsLocal const inicio = Local_Start_Time();
  TTempsLocal const fin = Local_End_Time();
  double const duracion = Duration();
  bool const misma_fecha = inicio.Same_Date(fin);
  // Fields that compare the two ends of the track answer with the no-data text when there are
  // fewer than two points.
  bool const corto = n < 2;
  float alt_max = 0.0f;
  float alt_min = 0.0f;
  Altitude_Extremes(alt_max, alt_min);
  bool const con_alturas = Has_Altitudes();
  // An empty track has no first or last point, hence the null tests here and the zeros they lead
  // to.
  TPuntVol const* p0 = Point(0);
  TPuntVol const* pn = Point(ultimo);
  // Altitudes cut to integers; their differences are taken in double, away from integer overflow.
  double const alt0 = p0 != nullptr ? Entero(p0->posicion.altitud) : 0;
  double const altn = pn != nullptr ? Entero(pn->posicion.altitud) : 0;
  double const dist_extremos = p0 != nullptr && pn != nullptr ? p0->posicion.Distance(pn->posicion, 0) : 0.0;

  switch (campo) {
    case 126:
    case 158:
    case 159:
    case 161:
    case 162:
      // These fields depend on figures that may still be pending; when the flag is set, a full
      // recalculation is forced here so that the second switch reads them up to date.
      if (segunda_pasada) {
        recalcular = true;
        Recalculate(true);
      }
      break;
    default:
      break;
  }

  bool numero = true;
  // The flag stays true for every listed field that breaks out, and turns false only in the
  // default case.
  switch (campo) {
    case 100:
    case 133: {
      DString nombre;
      if (campo == 133) {
        nombre = nom.nom_fitx_ext();
      } else {
        nombre = nom.nom_fitx_sinext();
      }
      valor.SetString(nombre.c_str());
      return true;
    }
    case 101:
      valor.SetString(piloto.c_str());
      return true;
    case 102:
      valor.SetString(despegue.c_str());
      return true;
    case 103: {
      DString t;
      // The text is prefixed with a language line when the track has no zone of its own, so the
      // reader can tell the general zone is in use. The number is the zone in seconds in both
      // cases.
      TDifTemps const zona = Time_Zone();
      zona.Format(t, true, true, false, false);
      if (!zona_propia) {
        DString s(" ");
        s += TIdiomaDefGPS::Texto('I', kLineaZonaGeneral);
        s += t;
        s += " ";
        t = s;
      }
      valor.SetString(t.c_str());
      valor.numero = zona.segundos;
      return true;
    }
    case 104:
      // A nonzero value in the summary field takes precedence over the one found from the points;
      // 0 means none was given. The next field works alike.
      valor.SetDouble(max_ascenso != 0.0f ? max_ascenso : vario_maximo);
      break;
    case 105:
      valor.SetDouble(max_descenso != 0.0f ? max_descenso : vario_minimo);
      break;
    case 106:
      valor.SetString(copiloto.c_str());
      return true;
    case 107:
      if (corto) {
        Respuesta_Linea(valor, kLineaSinDatos);
        return true;
      }
      // A stated distance of more than 0.5 wins; otherwise the straight line between first and
      // last point is used.
      valor.SetDouble(distancia_resumen > 0.5f ? distancia_resumen : dist_extremos);
      break;
    case 108:
      Texto_Dif(valor, duracion);
      return true;
    case 109: {
      if (Has_No_Times()) {
        Respuesta_Linea(valor, kLineaSinTiempos);
        return true;
      }
      DString t;
      inicio.Date_Text(t);
      valor.SetString(t.c_str());
      // The number comes from the track's start time as stored, while the text above shows the
      // local date.
      valor.numero = Start_Time().Unix_Seconds();
      return true;
    }
    case 110:
      valor.SetString(Texto_Hora(inicio, misma_fecha).c_str());
      return true;
    case 111:
      valor.SetString(Texto_Hora(fin, misma_fecha).c_str());
      return true;
    case 112:
      valor.SetDouble(largo_2d);
      break;
    case 113:
      valor.SetString(comentarios.c_str());
      return true;
    case 114:
      valor.SetString(dispositivo.c_str());
      return true;
    case 115:
      valor.SetString(dispositivo_extra.c_str());
      return true;
    case 116:
      valor.SetInteger(n);
      return true;
    case 117: {
      char texto[32];
      // Short steps keep one decimal, where it matters: 1.5 shows as 1.5, while 2.7 is cut to 2.
      // The number keeps the full value.
      if (tiempo_paso < 2.5f) {
        std::snprintf(texto, sizeof texto, "%.1f", static_cast<double>(tiempo_paso));
      } else {
        std::snprintf(texto, sizeof texto, "%d", static_cast<int>(Entero_Acotado(tiempo_paso)));
      }
      valor.SetString(texto);
      valor.numero = tiempo_paso;
      return true;
    }
    case 118:
      Si_No(valor, con_alturas && extension_mayor_1m);
      return true;
    case 119:
      valor.SetDouble(alt_max);
      break;
    case 121:
      valor.SetDouble(alt_min);
      break;
    case 122:
      if (corto) {
        Respuesta_Linea(valor, kLineaSinDatos);
        return true;
      }
      // Both ends were cut to integers beforehand, so the difference agrees with the altitudes as
      // shown: 100.9 to 250.2 gives 250 - 100 = 150.
      Texto_Entero(valor, altn - alt0);
      return true;
    case 123:
      Texto_Entero(valor, static_cast<double>(Entero(alt_max)) - Entero(alt_min));
      return true;
    case 124:
      Texto_Entero(valor, Altitude_Gain(-1, -1, true));
      return true;
    case 125:
      if (corto) {
        Respuesta_Linea(valor, kLineaSinDatos);
        return true;
      }
      // Highest altitude above the starting one, not above the lowest; 0 when the track has no
      // altitudes.
      Texto_Entero(valor, con_alturas ? Entero(alt_max) - alt0 : 0.0);
      return true;
    case 126:
      valor.SetDouble(velocidad_maxima);
      break;
    case 127:
      valor.SetDouble(Average_Speed(true));
      break;
    case 128:
      valor.SetString(tipo_planeador.c_str());
      return true;
    case 129:
      valor.SetString(id_planeador.c_str());
      return true;
    case 132:
      valor.SetInteger(numero_vuelo);
      return true;
    case 135:
      Si_No(valor, con_alturas);
      return true;
    case 136:
      Si_No(valor, extension_mayor_1m);
      return true;
    case 137:
    case 138:
      if (corto) {
        Respuesta_Linea(valor, kLineaSinDatos);
        return true;
      }
      Texto_Entero(valor, con_alturas ? (campo == 137 ? alt0 : altn) : 0);
      return true;
    case 139: {
      bool const firma = Has_Signature();
      DString t = firma ? Palabra_Si() : Palabra_No();
      if (firma && Tipo_Firma() == 1) t += "     (QuorvGPS)";
      valor.SetString(t.c_str());
      return true;
    }
    case 140:
      valor.SetString(polar.c_str());
      return true;
    case 141:
      valor.SetString(id_competicion.c_str());
      return true;
    case 142:
      valor.SetString(clase_competicion.c_str());
      return true;
    case 143: {
      double largo = 0.0;
      // The task may be absent or be an element without a length; the cast gives null in either
      // case and the answer is 0.
      TTrackRutaBase* t = dynamic_cast<TTrackRutaBase*>(tarea);
      if (t != nullptr) largo = t->Total_Length();
      valor.SetDouble(largo);
      break;
    }
    case 145:
      valor.SetDouble(largo_paso);
      break;
    case 153:
      valor.SetDouble(largo_3d);
      break;
    case 157:
      valor.SetString(sensor_presion.c_str());
      return true;
    case 158:
      valor.SetDouble(pendiente_maxima);
      break;
    case 159:
      valor.SetDouble(pendiente_minima);
      break;
    case 160:
      valor.SetInteger(ancho);
      return true;
    case 161:
      Texto_Dif(valor, tiempo_parado.segundos);
      return true;
    // Time in motion, as the whole duration less the time stopped.
    case 162:
      Texto_Dif(valor, duracion - tiempo_parado.segundos);
      return true;
    case 163:
      Texto_Dif(valor, tiempo_ascenso.segundos);
      return true;
    case 164:
      // The sign of the area only tells the direction of travel, so it is dropped.
      valor.SetDouble(std::fabs(Area()));
      break;
    case 169:
      valor.SetDouble(color.color);
      break;
    case 170:
      valor.SetString(icono_3d.c_str());
      return true;
    case 171: {
      DString t;
      for (int32_t i = 0; i < campos_extension.Count(); ++i) {
        if (!campos_extension.Exists(i)) continue;
        DString nombre;
        Nombre_Campo(campos_extension[i].campo, nombre);
        t += nombre;
        t += ", ";
      }
      valor.SetString(t.c_str());
      return true;
    }
    case 172:
      // A negative width in metres stands for none set: the text is empty, but the number still
      // carries the stored value.
      if (ancho_metros < 0.0f) {
        valor.SetString("");
        valor.numero = ancho_metros;
        return true;
      }
      valor.SetDouble(ancho_metros);
      break;
    case 173:
      valor.SetString(aterrizaje.c_str());
      return true;
    case 174:
      valor.SetDouble(energia_resumen > 0.0f ? energia_resumen : energia);
      break;
    case kCampoTipoLinea: {
      Vector<DString> nombres(0, 16);
      GetLineStyleNames(nombres);
      // The stored index is not checked when it is set, so one outside the list is shown here as
      // an empty text while the number still returns it.
      valor.SetString(tipo_linea >= 0 && tipo_linea < nombres.Count() && nombres.Exists(tipo_linea)
                          ? nombres[tipo_linea].c_str()
                          : "");
      valor.numero = tipo_linea;
      return true;
    }
    case 176: {
      double const e = energia_resumen > 0.0f ? energia_resumen : energia;
      // Average power over the whole track: 36000 of energy in 3600 seconds gives 10. A duration
      // of one second or less gives 0 instead of a division by almost nothing.
      valor.SetDouble(duracion > kDivisorMinimo ? e / duracion : 0.0);
      break;
    }
    case 177:
      // The same average restricted to climbing, with the climb's own energy and time.
      valor.SetDouble(tiempo_ascenso.segundos > kDivisorMinimo ? energia_ascenso / tiempo_ascenso.segundos : 0.0);
      break;
    case 178:
      valor.SetDouble(masa);
      break;
    case 179:
      valor.SetDouble(factor_arrastre);
      break;
    case 180:
    case 181:
    case 182:
    case 183:
      // The four consecutive field numbers map to indexes 0 to 3, so they must stay consecutive
      // and in the order of the array.
      valor.SetDouble(medias_extension[campo - 180]);
      break;
    case 184:
      valor.SetString(nombre_corto.c_str());
      return true;
    case 186:
      Texto_Entero(valor, Altitude_Gain(-1, -1, false));
      return true;
    case 200:
      if (corto) {
        Respuesta_Linea(valor, kLineaSinDatos);
        return true;
      }
      // Mean vertical speed between the ends: from 1700 down to 500 in 600 seconds gives -2.
      valor.SetDouble(duracion > kDivisorMinimo ? (altn - alt0) / duracion : 0.0);
      break;
    case 201:
    case 202:
    case 203:
      valor.SetString("x");
      return true;
    case 208:
    case 209: {
      if (corto) {
        Respuesta_Linea(valor, kLineaSinDatos);
        return true;
      }
      // Glide ratio, as distance over height lost: 10000 travelled from 1500 down to 500 gives 10,
      // and a track that ends higher gives a negative ratio. One field uses the length flown, the
      // other the straight line between the ends.
      double const caida = alt0 - altn;
      double const largo = campo == 208 ? largo_2d : dist_extremos;
      valor.SetDouble(std::fabs(caida) > kDivisorMinimo ? largo / caida : 0.0);
      break;
    }
    case 213:
      valor.SetDouble(Climb_Power(0, ultimo));
      break;
    case 214:
      if (corto) {
        Respuesta_Linea(valor, kLineaSinDatos);
        return true;
      }
      // Mean slope as a fraction, not a percentage: a rise of 100 over a length of 2000 gives
      // 0.05.
      valor.SetDouble(largo_2d > kDivisorMinimo ? (altn - alt0) / largo_2d : 0.0);
      break;
    case 2706:
      valor.SetInteger(Memory_Size());
      return true;
    case 2708:
      valor.SetDouble((flags & kFlagVisible) != 0 ? 1 : 0);
      break;
    default:
      numero = false;
      break;
  }
  if (!numero) {
    // An unknown field clears the text, so nothing from an earlier use of the same value is shown.
    valor.texto = "";
    return false;
  }
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

bool TVolGPS::Retorna_Val_Campo_Punto(TEnumCampo campo, int32_t i, TValCampo& valor, bool en_unidad_usuario,
                                      bool con_unidad) {
  // An index outside the track is moved to the nearest end, so 50 in a track of 10 points answers
  // for point 9. It fails at once only for an empty track or an empty slot.
  int32_t const n = puntos.Count();
  if (n == 0) return false;
  if (i < 0) i = 0;
  if (i > n - 1) i = n - 1;
  TPuntVol* p = Point(i);
  if (p == nullptr) return false;
  bool numero = true;
  switch (campo) {
    case 1:
    case 2:
    case 34:
    case 35: {
      if (Has_No_Times()) {
        Respuesta_Linea(valor, kLineaSinTiempos);
        return true;
      }
      bool const local = campo == 34 || campo == 35;
      TTemps const t = local ? static_cast<TTemps>(Point_Local_Time(i)) : static_cast<TTemps>(Point_Time(i));
      DString texto;
      if (campo == 1 || campo == 34) {
        t.Date_Text(texto);
      } else {
        t.Time_Text(texto, true, true, true, false);
      }
      valor.SetString(texto.c_str());
      // The number is the stored time in all four fields, including those whose text is local.
      valor.numero = p->tiempo;
      return true;
    }
    case 3:
      valor.SetDouble(Horizontal_Speed(i, 1));
      break;
    case 10:
      valor.SetDouble(Vertical_Speed(i, 1));
      break;
    case 15:
      valor.SetInteger(i);
      return true;
    case 16:
      valor.SetDouble(Point_Heading(i));
      break;
    case 26:
    case 28:
    case 40: {
      double radio = 0.0;
      double lateral = 0.0;
      double tangencial = 0.0;
      vector2D media;
      // One call yields the three components, and the field number then picks which to answer.
      Velocity_At(i, false, radio, lateral, tangencial, media);
      valor.SetDouble(campo == 26 ? radio : (campo == 28 ? tangencial : lateral));
      break;
    }
    case 27:
      valor.SetDouble(Power_At(i));
      break;
    case 31: {
      double const vz = Vertical_Speed(i, 1);
      // Momentary glide ratio. Sinking is negative, so the sign is turned: 10 forward and -2
      // vertical gives 5, and climbing gives a negative figure. Nearly level flight gives 0 rather
      // than a huge number.
      valor.SetDouble(std::fabs(vz) < 0.01 ? 0.0 : Horizontal_Speed(i, 1) / -vz);
      break;
    }
    case 60:
      valor.SetDouble(Slope_At(i));
      break;
    case 217: {
      DString nombre;
      // Only some points carry a segment, and the points after one belong to it until the next, so
      // the search goes back to the nearest. The name is empty if none is found.
      for (int32_t k = i; k >= 0; --k) {
        TPuntVol const* q = Point(k);
        if (q != nullptr && q->tramo != nullptr) {
          nombre = q->tramo->nombre;
          break;
        }
      }
      valor.SetString(nombre.c_str());
      return true;
    }
    case 343:
      valor.SetInteger(33);
      return true;
    case 1301: {
      // Distance covered since the previous point with attachments, or since the first point if
      // there is none. With distances 0, 100, 250, 400 and attachments only at point 1, point 3
      // gives 400 - 100 = 300.
      double desde = 0.0;
      if (i > 0) {
        for (int32_t k = i - 1; k >= 0; --k) {
          TPuntVol const* q = Point(k);
          if (k == 0 || (q != nullptr && q->adjuntos != nullptr)) {
            desde = q != nullptr ? q->distancia : 0.0;
            break;
          }
        }
      }
      valor.SetDouble(i > 0 ? p->distancia - desde : 0.0);
      break;
    }
    case 4:
    case 5:
    case 6:
    case 11:
    case 12:
    case 13:
    case 14:
    case 24:
    case 36:
    case 38:
    case 43:
    case 44:
    case 50:
    case 51:
    case 52:
    case 56:
    case 94:
    case 97:
    case 331:
    case 332:
      p->Retorna_Val_Campo(campo, valor);
      // Numbers go on to be formatted with their unit, and texts are returned as the point gave
      // them. Field 13 is left out so that its dash for a negative count survives.
      if (valor.tipo == TValCampo::kNumero && campo != 13) break;
      return true;
    default:
      // Any other field is taken as one of the whole track, so a caller can ask for both kinds
      // through a point.
      return Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
  }
  if (!numero) return false;
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

// ---- Property pages ----

void TVolGPS::Campos_Grupo(TEnumCampo grupo, TCampos& lista) {
  // Tells whether the track declares an extension field, skipping empty slots. It decides below
  // whether the averages derived from that extension are worth showing.
  auto declarado = [this](TEnumCampo c) {
    for (int32_t i = 0; i < campos_extension.Count(); ++i) {
      if (campos_extension.Exists(i) && campos_extension[i].campo == c) return true;
    }
    return false;
  };
  auto anyade = [&lista](std::initializer_list<TEnumCampo> campos) {
    for (TEnumCampo c : campos) lista.Anyade(c);
  };
  // An unknown group adds nothing, and the list is appended to rather than cleared. The order
  // within each group is the order in which the fields are added.
  switch (grupo) {
    case 188:
      anyade({133, 101, 102, 113});
      break;
    case 189:
      anyade({109, 110, 111, 108, 103, 161, 162});
      break;
    case 190:
      anyade({116, 117, 171});
      break;
    case 191:
      anyade({160, 172, 169});
      break;
    case 192:
      anyade({114, 115, 139});
      break;
    case 193:
      anyade({112, 153, 107, 164});
      break;
    case 194:
      anyade({127, 126});
      // These averages appear only on tracks that declare the matching extension; the energy group
      // below does the same.
      if (declarado(kExtensionVelocidadAire)) anyade({180, 181});
      break;
    case 195:
      anyade({118, 119, 121, 137, 138, 125, 122, 123, 124, 186, 104, 105, 158, 159});
      break;
    case 196:
      anyade({128, 129, 141, 142});
      break;
    case 197:
      anyade({178, 174, 176, 177});
      if (declarado(kExtensionEnergia)) anyade({182, 183});
      break;
    default:
      break;
  }
}

TElementoGPS* TVolGPS::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
  if (campo < kGrupoPrimero || campo > kGrupoUltimo) return nullptr;
  // The page is an object shared through Get_Shared, so the caller gets a pointer it does not own
  // and must not delete. It is filled with the group's fields before being returned.
  TElementoSubCampos& pagina = TElementoSubCampos::Get_Shared(this, campo);
  Campos_Grupo(campo, pagina.campos);
  return &pagina;
}

void TVolGPS::Obten_Campos_Props(TCampos& campos) {
  // The groups are added in this order and not by number: 195 goes before 194.
  for (TEnumCampo c : {188, 189, 190, 191, 192, 193, 195, 194, 197}) campos.Anyade(c);
}

void TVolGPS::Obten_Campos_Listas(TCampos& campos) { campos.Anyade(133); }

bool TVolGPS::Campo_Global_Editable(TEnumCampo campo) const {
  // Three kinds of answer: fields that can be edited on any track, fields that can be edited only
  // on a summary track because otherwise they are computed from the points, and the page groups,
  // which count as editable themselves.
  switch (campo) {
    case 101:
    case 102:
    case 103:
    case 106:
    case 113:
    case 128:
    case 129:
    case 133:
    case 140:
    case 141:
    case 142:
    case 149:
    case 160:
    case 169:
    case 170:
    case 172:
    case 173:
    case 175:
    case 178:
    case 179:
    case 184:
    case 2708:
      return true;
    case 109:
      return resumen;
    case 104:
    case 105:
    case 107:
    case 108:
    case 110:
    case 119:
    case 121:
    case 137:
    case 138:
      return resumen;
    default:
      return campo >= kGrupoPrimero && campo <= kGrupoUltimo;
  }
}

bool TVolGPS::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  // A summary with exactly two points holds just a start and an end, so its figures can be typed
  // in. Text fields are handled first, then this case, then ordinary tracks; true means the change
  // was accepted.
  bool const resumen_dos = resumen && puntos.Count() == 2;
  DString* texto = nullptr;
  switch (campo) {
    case 101:
      texto = &piloto;
      break;
    case 102:
      texto = &despegue;
      break;
    case 106:
      texto = &copiloto;
      break;
    case 113:
      texto = &comentarios;
      break;
    case 128:
      texto = &tipo_planeador;
      break;
    case 129:
      texto = &id_planeador;
      break;
    case 141:
      texto = &id_competicion;
      break;
    case 142:
      texto = &clase_competicion;
      break;
    case 173:
      texto = &aterrizaje;
      break;
    case 184:
      texto = &nombre_corto;
      break;
    default:
      break;
  }
  if (texto != nullptr) {
    // A summary track keeps the text, but its own rules decide the answer (below).
    *texto = valor.texto;
    if (resumen_dos) return false;
    TeModifique();
    Recalculate_Stats();
    return true;
  }

  if (resumen_dos) {
    double v = valor.numero;
    // A value may arrive as text alone, with its number left at about 0; the text is then read, so
    // 0 beside "1250" becomes 1250.
    if (!valor.texto.IsEmpty() && std::fabs(v) < kValorTextoSolo) v = valor.texto.atof();
    if (std::isnan(v)) return false;
    // The user types in the chosen units and the track stores metric values. The duration is
    // exempt, since it is read from its text further down.
    if (campo != 108) v = Unidades_Engine().Convierte_a_Metrico(v, Magnitud_Campo(campo));
    // Checked again because the conversion produces a new value, and Float_Acotado would let NaN
    // through into the track.
    if (std::isnan(v)) return false;
    switch (campo) {
      case 119:
        alt_maxima_resumen = Entero_Acotado(v);
        break;
      case 121:
        alt_minima_resumen = Entero_Acotado(v);
        break;
      case 104:
        max_ascenso = Float_Acotado(v);
        break;
      case 105:
        max_descenso = Float_Acotado(v);
        break;
      case 107:
        distancia_resumen = Float_Acotado(v);
        break;
      case 137:
      case 138: {
        // With two points, the start altitude belongs to point 0 and the end altitude to point 1.
        TPuntVol* p = Point(campo == 137 ? 0 : 1);
        if (p != nullptr) p->posicion.altitud = Float_Acotado(v);
        break;
      }
      case 108: {
        TDifTemps d;
        // A duration that does not read leaves the track as it was.
        if (!d.Read(valor.texto.c_str())) return false;
        TPuntVol* a = Point(0);
        TPuntVol* b = Point(1);
        if (a == nullptr || b == nullptr) return false;
        // The start stays fixed and the end moves: a start at 1000 with a duration of one hour
        // puts the end at 4600.
        b->tiempo = a->tiempo + d.segundos;
        break;
      }
      default:
        return false;
    }
    // Reached only when something was changed; each refusal above returns before the track is
    // marked as modified.
    TeModifique();
    Recalculate_Stats();
    return true;
  }

  switch (campo) {
    case 160: {
      if (std::isnan(valor.numero)) return false;
      int32_t const a = Entero_Acotado(valor.numero);
      // Only widths the user can set again: a larger one would lock every later edit.
      if (ancho <= kAnchoMaximo && a >= 1 && a <= kAnchoMaximo) ancho = a;
      break;
    }
    case 169: {
      // While the track is coloured by one of its fields a fixed colour is refused, with a text
      // telling the user why.
      if (Track_Colour_Field() != -1) {
        error = TIdiomaDefGPS::Texto('I', kLineaColorearActivo);
        return false;
      }
      if (std::isnan(valor.numero)) return false;
      color.color = static_cast<uint32_t>(Entero_Acotado(valor.numero));
      TPuntVol* p = Point(0);
      // The first segment has a colour of its own, so it is brought into line with the track's.
      if (p != nullptr && p->tramo != nullptr) p->tramo->color = static_cast<int32_t>(color.color);
      break;
    }
    case 172:
      if (std::isnan(valor.numero)) return false;
      ancho_metros = Float_Acotado(valor.numero);
      break;
    case kCampoTipoLinea:
      if (std::isnan(valor.numero)) return false;
      // Any integer is accepted here; the range is checked when the style name is looked up.
      tipo_linea = Entero_Acotado(valor.numero);
      break;
    case 178:
      if (std::isnan(valor.numero)) return false;
      masa = valor.numero;
      break;
    case 179:
      if (std::isnan(valor.numero)) return false;
      factor_arrastre = valor.numero;
      break;
    case 2708:
      // Treats the number as a switch, with anything above 0.5 meaning visible.
      Modifica_Visible(valor.numero > 0.5);
      break;
    default:
      // Fields without a case here are refused before the track is marked as modified or its
      // figures recalculated.
      return false;
  }
  TeModifique();
  Recalculate_Stats();
  return true;
}

bool TVolGPS::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  // Only the line style has its list made here; the base class answers for all other fields.
  if (campo != kCampoTipoLinea) return TTrackRutaBase::Get_Lista_Campo(dc, campo, lista);
  Vector<DString> nombres(0, 16);
  GetLineStyleNames(nombres);
  for (int32_t i = 0; i < nombres.Count(); ++i) {
    // Each entry's number is its index in the style list, the same one stored in the track when it
    // is chosen. Empty slots are skipped without renumbering the rest.
    if (nombres.Exists(i)) lista.Insert(new TValCampo(i, nombres[i].c_str(), nullptr));
  }
  return true;
}
