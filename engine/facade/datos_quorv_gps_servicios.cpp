// The document's services on its loaded data: altitudes from the reliefs, conversions between routes
// and tracks, the device transfers, the address queries and the renaming of a file element.

#include <strings.h>

#include <cstring>
#include <optional>
#include <string>

#include "engine/base/error_texto.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/callback_message_box.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gps/protocolo.h"
#include "engine/gps/thread_comm.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/route_from_track.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "platform/file_system.h"

namespace {

// Altitudes: no relief there, and the bounds that count as an altitude.
constexpr float kSinAltitud = -9999.0f;
// Two different bounds are in use: a height of -3 is above kAltitudValida, so its point is valid,
// but below kConAltitud, so it does not count as an altitude found. A height of 0 passes both.
constexpr float kConAltitud = -0.5f;
constexpr float kAltitudValida = -9998.0f;

// Box styles and answers.
constexpr uint32_t kSiNoCancelarPregunta = 0x23;
// These values are those of the Windows message box, and a style is a sum: 0x23 is the
// Yes/No/Cancel buttons (3) with the question icon (0x20).
constexpr uint32_t kInformacion = 0x40;
constexpr uint32_t kError = 0x10;
constexpr uint32_t kSiNo = 4;
constexpr int32_t kRespuestaCancelar = 2;
constexpr int32_t kRespuestaSi = 6;
constexpr int32_t kRespuestaNo = 7;

// A track made from a route: the speed without on-road data, and the nearest two points may be.
constexpr double kVelocidadInicial = 10.0;
constexpr double kDistanciaMinima = 0.9;
// Great circle.
constexpr int kMetodoDistancia = 1;

// Query kind of a plain place, answered at the current position; flag: around the query's own position.
constexpr int32_t kTipoLugar = 0;
constexpr int32_t kFlagPosicionConsulta = 0x8;

// Signature kinds and what cancelling them means.
constexpr int32_t kSinFirma = 0;
constexpr int32_t kFirmaPropia = 1;
constexpr int32_t kCancelaForzada = 1;
constexpr int32_t kCancelaEdicion = 2;

DString const& Texto(char seccion, int linea) { return TIdiomaDefGPS::Texto(seccion, linea); }

// Writes the operation and the error text as one log line, in the form "operation: text".
void Registra_Fallo(char const* operacion, char const* texto) {
  DString linea(operacion);
  linea += ": ";
  linea += texto;
  RegistraComun(linea.c_str(), true);
}

// The shared side of the maps' change lock for a query: off the user-interface thread only when it is
// free at once (the caller may hold a moving object's lock, and the change's maker may be waiting for
// that object); on it, waited for. Held by a thread that holds it already or makes the change.
class TLecturaMapas {
 public:
  explicit TLecturaMapas(TCjtoCharts& maps) : intento_(maps) {
    // intento_ is built first, so its result is known here. The waiting lock is made only when the
    // attempt failed and this is the user-interface thread; elsewhere the object may end up
    // holding nothing, and callers must ask Tomado() before they read the maps.
    if (!intento_.Tomado() && maps.On_Ui_Thread()) espera_.emplace(maps);
  }
  bool Tomado() const { return intento_.Tomado() || espera_.has_value(); }

 private:
  TCjtoCharts::TBloqueoCompartidoIntento intento_;
  std::optional<TCjtoCharts::TBloqueoCompartido> espera_;
};

// Catches "." and "..", which name folders and not files. An empty text also answers true.
bool Solo_Puntos(char const* texto) {
  for (char const* p = texto; *p != 0; ++p) {
    if (*p != '.') return false;
  }
  return true;
}

// A track point at the position and time, opening a segment named after the waypoint when asked.
void Anyade_Punto(TVolGPS& track, TPuntoCoord const& posicion, double tiempo, char const* tramo) {
  // A null tramo continues the current segment; a name makes this point carry the data of a new
  // one. The caller must hold the track's write lock.
  TPuntVol& p = track.puntos.New_Item();
  p.posicion = posicion;
  p.tiempo = tiempo;
  if (tramo != nullptr) {
    p.tramo = new TDatosTramoTrack();
    p.tramo->nombre = tramo;
  }
}

// The speed of a leg from its on-road record; the starting speed without a usable one.
double Velocidad_Tramo(TRutaOnRoad const* registros, int32_t i, double anterior) {
  // There is no leg before the first waypoint, so index -1 gives back the speed passed in, as does
  // a leg without a record. A missing record thus carries the last speed on, whereas a record with
  // speed 0 falls back to 10.
  if (registros == nullptr || i < 0) return anterior;
  TPuntRutaOnRoad const* r = registros->Point(i);
  if (r == nullptr) return anterior;
  // A record of no speed would give an endless time.
  return r->velocidad > 0.0f ? r->velocidad : kVelocidadInicial;
}

}  // namespace

// ---- Altitudes ----

float TDatos_QuorvGPS::Get_Altitude(TPuntoCoord const& posicion, float defecto) {
  TLecturaMapas lectura(maps);
  // The caller gets the same default when the maps are busy as it hands to the reliefs for a place
  // without one, so the two cases cannot be told apart.
  if (!lectura.Tomado()) return defecto;
  return relieves.Get_Altitude(posicion, defecto);
}

// Sets the altitude of each point from the reliefs and answers whether at least one was above
// kConAltitud; mensaje holds the matching text. Both locks end with the inner block, before the
// line is marked as modified and its figures are recomputed.
bool TDatos_QuorvGPS::Set_Track_Altitudes(TTrackRutaBase& linea, DString& mensaje, bool marca) {
  int32_t con_altitud = 0;
  {
    // The change lock before the line's own (the order of every other holder of both).
    TLecturaMapas lectura(maps);
    TThreadBlockElem bloqueo(&linea, BlockElem_Escritura);
    auto fija = [&](TPuntoCoord& p) {
      p.altitud = lectura.Tomado() ? relieves.Get_Altitude(p, kSinAltitud) : kSinAltitud;
      if (p.altitud > kConAltitud) ++con_altitud;
    };
    // Tracks and routes keep their points in different lists, and only a track point has a flag
    // for a valid altitude. That flag is set or cleared each time, so an old one does not survive
    // a new lookup.
    if (auto* track = dynamic_cast<TVolGPS*>(&linea)) {
      for (int32_t i = 0; i < track->puntos.Count(); ++i) {
        TPuntVol& p = track->puntos[i];
        fija(p.posicion);
        if (p.posicion.altitud > kAltitudValida) {
          p.flags |= TPuntVol::kAltitudValida;
        } else {
          p.flags &= static_cast<uint8_t>(~TPuntVol::kAltitudValida);
        }
      }
    } else {
      for (int32_t i = 0; i < linea.balizas.Count(); ++i) {
        if (linea.balizas.Exists(i)) fija(linea.balizas[i].posicion);
      }
    }
  }
  if (marca) linea.TeModifique();
  if (auto* track = dynamic_cast<TVolGPS*>(&linea)) {
    // The new altitudes make the figures computed earlier stale, so the track is marked before it
    // is recalculated.
    track->recalcular = true;
    track->Recalculate(true);
  } else {
    linea.Recalculate_Stats();
  }
  mensaje = con_altitud > 0 ? Texto('I', 117) : Texto('N', 1);
  return con_altitud > 0;
}

// Unlike Set_Track_Altitudes, this leaves a waypoint's altitude alone where the reliefs have none.
// The answer is true in every case, also when the maps could not be locked, so it does not tell
// whether anything changed.
bool TDatos_QuorvGPS::Set_Waypoint_Altitudes(TBalizas& fichero) {
  bool cambiado = false;
  {
    TLecturaMapas lectura(maps);
    if (!lectura.Tomado()) return true;
    for (int32_t i = 0; i < fichero.balizas.Count(); ++i) {
      if (!fichero.balizas.Exists(i)) continue;
      TPuntoCoord& p = fichero.balizas[i].posicion;
      float const a = relieves.Get_Altitude(p, kSinAltitud);
      // The -9999 of a place without relief is not above -9998, so the old altitude stays. An
      // equal value is no change either, and the file is marked as modified only after a real one.
      if (a > kAltitudValida && a != p.altitud) {
        p.altitud = a;
        cambiado = true;
      }
    }
  }
  if (cambiado) fichero.TeModifique();
  return true;
}

// ---- Conversions ----

TRuta* TDatos_QuorvGPS::Route_From_Track(TVolGPS& track, int32_t modo_tramos, double objetivo) {
  if (track.puntos.Count() == 0) return nullptr;
  auto* ruta = new TRuta(&rutas);
  // The leading :: calls the free function; without it the name would mean this method. The route
  // enters the document's list only after a successful conversion, so on failure it can simply be
  // deleted.
  if (!::Route_From_Track(&track, ruta, modo_tramos, objetivo)) {
    delete ruta;
    return nullptr;
  }
  ruta->TeModifique();
  rutas.Insert_Child(ruta, -1);
  return ruta;
}

// Replaces the points of the track with those of the route and gives them times from now on. With
// on-road records but no geometry on the waypoints, the route's calculated line is used at one
// mean speed; otherwise the waypoints and their geometry are followed leg by leg. A route without
// waypoints answers false before the track is touched.
bool TDatos_QuorvGPS::Track_From_Route(TVolGPS& track, TRuta& ruta) {
  if (ruta.balizas.Count() == 0) return false;
  TRutaOnRoad const* registros = ruta.On_Road();
  bool con_geometria = false;
  // One waypoint with geometry is enough to choose the leg-by-leg way for the whole route.
  for (int32_t i = 0; i < ruta.balizas.Count() && !con_geometria; ++i) {
    con_geometria = ruta.balizas.Exists(i) && ruta.balizas[i].polilinea != nullptr &&
                    ruta.balizas[i].polilinea->puntos.Count() > 0;
  }
  TTempsUTC reloj;
  reloj.Set_Ahora();
  double const inicio = reloj.Unix_Seconds();
  double t = inicio;
  TThreadBlockElem bloqueo(&track, BlockElem_Escritura);
  // The old points go only after the write lock is held, and the lock stays until the method
  // returns.
  track.puntos.Clear(true);
  TPolilineaCoords* calculada = registros != nullptr && !con_geometria ? ruta.Extra_Polyline() : nullptr;
  if (calculada != nullptr && calculada->puntos.Count() > 0) {
    // The calculated line timed at its mean on-road speed.
    double longitud = 0.0;
    for (int32_t k = 1; k < calculada->puntos.Count(); ++k)
      longitud += calculada->puntos[k - 1].Distance(calculada->puntos[k], kMetodoDistancia);
    double const segundos = registros->Total_Time();
    double const velocidad = segundos > 0.0 && longitud > 0.0 ? longitud / segundos : kVelocidadInicial;
    for (int32_t k = 0; k < calculada->puntos.Count(); ++k) {
      // The time grows by the distance from the previous point: 150 at speed 15 adds 10 seconds.
      // The first point keeps the starting time.
      if (k > 0) t += calculada->puntos[k - 1].Distance(calculada->puntos[k], kMetodoDistancia) / velocidad;
      Anyade_Punto(track, calculada->puntos[k], t, nullptr);
    }
  } else {
    double velocidad = kVelocidadInicial;
    for (int32_t i = 0; i < ruta.balizas.Count(); ++i) {
      if (!ruta.balizas.Exists(i)) continue;
      TBaliza& b = ruta.balizas[i];
      // llegada is the speed of the leg ending at this waypoint and salida that of the leg leaving
      // it. With legs at 20 and 10, the second waypoint is reached at 20 and the geometry after it
      // is timed at 10.
      double const llegada = Velocidad_Tramo(registros, i - 1, velocidad);
      double const salida = Velocidad_Tramo(registros, i, llegada);
      if (track.puntos.Count() == 0) {
        Anyade_Punto(track, b.posicion, t, b.nom.c_str());
      } else {
        double const d = track.puntos[track.puntos.Count() - 1].posicion.Distance(b.posicion, kMetodoDistancia);
        // Geometry usually ends where the next waypoint lies, and adding that waypoint would put
        // two points on one spot. A waypoint this near the last point is left out, and its name
        // opens no segment.
        if (d > kDistanciaMinima) {
          t += d / llegada;
          Anyade_Punto(track, b.posicion, t, b.nom.c_str());
        }
      }
      if (b.polilinea != nullptr) {
        for (int32_t k = 0; k < b.polilinea->puntos.Count(); ++k) {
          TPuntoCoord const& q = b.polilinea->puntos[k];
          // The list cannot be empty here, because the first existing waypoint was added before
          // its geometry is read.
          double const d = track.puntos[track.puntos.Count() - 1].posicion.Distance(q, kMetodoDistancia);
          if (d <= kDistanciaMinima) continue;
          t += d / salida;
          Anyade_Punto(track, q, t, nullptr);
        }
      }
      // The leaving speed is handed to the next waypoint, where it stands in for a missing record.
      velocidad = salida;
    }
  }
  track.color_linea = ruta.color_linea;
  track.color = TColorIG(static_cast<int>(ruta.color_linea));
  // A name the track already has is kept. Otherwise it takes the route's with the extension
  // changed: "alps.rte" gives "alps.trk".
  if (track.nom.IsEmpty() && !ruta.nom.IsEmpty()) {
    TStringNomFitx nombre(ruta.nom);
    nombre.Cambia_Ext("trk");
    track.nom = nombre;
  }
  if (registros == nullptr) track.Set_Times_From(TTemps64_UTC(inicio), kVelocidadInicial);
  track.recalcular = true;
  track.Recalculate(true);
  return true;
}

// ---- Device transfers ----

TCommGPS& TDatos_QuorvGPS::Comm_GPS() { return TCommGPS::Global(); }

void TDatos_QuorvGPS::Upload_Route(TRuta& ruta) {
  TProtocolo* protocolo = Comm_GPS().Default_Protocol();
  // The mark is set before the transfer starts, and only when the device's protocol asks for it.
  if (protocolo != nullptr && protocolo->Route_Upload_Flag()) ruta.Upload_Mark = true;
  Comm_GPS().Upload_Routes(ruta);
}

void TDatos_QuorvGPS::Upload_All_Routes() {
  VectorP<TRuta> lista(8, 8, false);
  for (int32_t i = 0; i < rutas.Count(); ++i) {
    // The loop counts from zero while the list has its own first index, so Base() is added; a
    // route that is missing is skipped.
    if (TRuta* r = rutas.Route(rutas.hijos.Base() + i)) lista.Insert(r);
  }
  if (lista.Count() == 0) return;
  // A single route is sent without a question. With several, Yes sends them, No shows an
  // explanation and sends nothing, and Cancel ends without a further box.
  if (lista.Count() > 1) {
    int32_t const r = MessageBox(Texto('M', 14).c_str(), Texto('E', 1).c_str(),
                                 kSiNoCancelarPregunta, 0);
    if (r == kRespuestaCancelar) return;
    if (r != kRespuestaSi) {
      if (r == kRespuestaNo)
        MessageBox(Texto('M', 15).c_str(), Texto('E', 1).c_str(), kInformacion, 0);
      return;
    }
  }
  // Each route passes through Upload_Route, so that each gets its upload mark where the protocol
  // needs it.
  for (int32_t i = 0; i < lista.Count(); ++i) Upload_Route(lista[i]);
}

void TDatos_QuorvGPS::Upload_All_Tracks() {
  TListaVolGPS lista(8, 8, false);
  for (int32_t i = 0; i < tracks.Count(); ++i) {
    if (TVolGPS* t = tracks.Track(tracks.hijos.Base() + i)) lista.Insert(t);
  }
  if (lista.Count() == 0) return;
  if (lista.Count() > 1) {
    int32_t const r = MessageBox(Texto('M', 45).c_str(), Texto('E', 1).c_str(),
                                 kSiNoCancelarPregunta, 0);
    if (r == kRespuestaCancelar) return;
    if (r != kRespuestaSi) {
      if (r == kRespuestaNo)
        MessageBox(Texto('M', 46).c_str(), Texto('E', 1).c_str(), kInformacion, 0);
      return;
    }
  }
  // The tracks go to the device in one call, not one by one like the routes.
  Comm_GPS().Upload_Tracks(lista);
}

void TDatos_QuorvGPS::Upload_User_Waypoints() {
  TBalizas& usuario = Get_User_Waypoints();
  // An empty list starts no transfer; the user gets an error box instead.
  if (usuario.balizas.Count() > 0) {
    Comm_GPS().Upload_Waypoints(usuario);
    return;
  }
  MessageBox(Texto('L', 1).c_str(), Texto('E', 1).c_str(), kError, 0);
}

bool TDatos_QuorvGPS::Identify_GPS() {
  DString nombre, texto2, texto3, texto4;
  if (!Comm_GPS().Identify(nombre, texto3, texto2, texto4)) return false;
  DString caja(nombre);
  caja += "\r\n SN:";
  // The texts are not shown in the order Identify takes them: its second argument goes behind the
  // serial number label, and its third follows on the next line.
  caja += texto3;
  caja += "\r\n";
  caja += texto2;
  caja += "\r\n";
  caja += texto4;
  MessageBox(caja.c_str(), Texto('E', 4).c_str(), 0, 0);
  return true;
}

// ---- Addresses and languages ----

bool TDatos_QuorvGPS::Coords_a_Geocode(TPuntoCoord const& posicion, float distancia, TGeoCode& geocode, float rumbo) {
  return Coords_a_Geocode(posicion, distancia, geocode, 0, 0, 0.0f, rumbo);
}

// No exception leaves this method: a failure is logged and answered with false, the same answer as
// when the maps could not be locked at once. The unnamed parameter has no effect.
bool TDatos_QuorvGPS::Coords_a_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& geocode, int32_t flags,
                                       uint16_t /*opciones*/, float escala, float rumbo) {
  try {
    TLecturaMapas lectura(maps);
    if (!lectura.Tomado()) return false;
    return maps.Coords_To_Address(posicion, 0.0f, radio, geocode, flags, escala, rumbo);
  } catch (TErrorTexto const& e) {
    Registra_Fallo("Coords_a_Geocode", e.Texto());
  } catch (std::exception const& e) {
    Registra_Fallo("Coords_a_Geocode", e.what());
  } catch (...) {
    Registra_Fallo("Coords_a_Geocode", "unknown exception");
  }
  return false;
}

int32_t TDatos_QuorvGPS::Geocode_a_Coords(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags,
                                          int32_t limite, DString& siguientes) {
  if (consulta.tipo == kTipoLugar) {
    // A plain place needs no search: a copy of the query, moved to the current position, is added
    // as the one result. The caller's query stays as it was.
    auto* lugar = new TGeoCode(consulta);
    flota.Get_Current_Position(lugar->posicion);
    resultados.Insert(lugar);
    return 1;
  }
  TPuntoCoord referencia;
  // With bit 0x8 set the search is centred on the position in the query; without it, on the
  // current position.
  if ((flags & kFlagPosicionConsulta) != 0) {
    referencia = consulta.posicion;
  } else {
    flota.Get_Current_Position(referencia);
  }
  try {
    // The user-interface thread makes every change of the maps itself (the search may open a
    // country's map), so it searches without the change lock.
    return maps.Search_Address(consulta, resultados, flags, limite, siguientes, referencia);
  } catch (TErrorTexto const& e) {
    // siguientes serves two ends: it is passed to the search, and after an exception it carries
    // the error text, which is logged below. The method then answers 0 results.
    siguientes = e.Texto();
  } catch (std::exception const& e) {
    siguientes = e.what();
  } catch (...) {
    siguientes = "unknown exception";
  }
  Registra_Fallo("Geocode_a_Coords", siguientes.c_str());
  return 0;
}

// Bit 1 says that the routing map has a search index with at least one area, bit 2 that the
// catalogue knows at least one country. With both the answer is 3.
int32_t TDatos_QuorvGPS::GetAdvGeocodingCaps() {
  int32_t bits = 0;
  TMapaVectorialBase* v = maps.Get_Routing_Vector_Map();
  if (v != nullptr && v->indice_busqueda != nullptr && v->indice_busqueda->Area_Count() > 0) bits |= 1;
  if (indice != nullptr && indice->Country_Count() > 0) bits |= 2;
  return bits;
}

char16_t const* TDatos_QuorvGPS::GetCountryKeyboard() { return TIdiomaDefGPS::Global().GetKeyboard(); }

char16_t const* TDatos_QuorvGPS::GetCountryMapKeyboard() {
  TMapaVectorialBase* v = maps.Get_Routing_Vector_Map();
  // The keyboard of the routing map goes first; without a map, or when it has none, the general
  // country keyboard is used.
  char16_t const* teclado = v != nullptr ? v->Get_Search_Keyboard() : nullptr;
  return teclado != nullptr ? teclado : TIdiomaDef::GetStaticCountryKeyboard();
}

bool TDatos_QuorvGPS::GetIdioma_IsRightToLeft() { return TIdiomaDefGPS::Global().IsRightToLeft(); }

// Fills the list of countries and finds the one to preselect, the first entry equal either to the
// configured country or to the routing map's name for it. indice_pais is -1 when none matches. The
// answer is false only for an empty list.
bool TDatos_QuorvGPS::GetCountryList(Vector<DString>& nombres, int32_t& indice_pais) {
  TstringConfig& ajuste = TConfig::Global().DefaultCountry;
  DString configurado(ajuste.c_str());
  // Names come in different code pages, and strcmp compares bytes, so both sides must be in the
  // same one. Code page 65001 is UTF-8, used for the comparisons with the list.
  configurado.ChangeCodepage(65001);
  DString preferido;
  if (TMapaVectorialBase* v = maps.Get_Routing_Vector_Map()) {
    int32_t hallado = -1;
    for (int32_t k = 0; k < v->nombres.Count() && hallado < 0; ++k) {
      if (!v->nombres.Exists(k)) continue;
      DString en_mapa(configurado);
      // Here the configured name is converted to the code page of the map's name instead, on a
      // fresh copy for each name, so that conversions do not pile up.
      en_mapa.ChangeCodepage(v->nombres[k].GetCodepage());
      if (std::strcmp(en_mapa.c_str(), v->nombres[k].c_str()) == 0) hallado = k;
    }
    if (hallado >= 0) {
      // The map's localised name is preferred when there is one. If the configured country is not
      // in the map, its first name is taken, so a list entry can still be preselected.
      preferido = v->nombres_localizados.Exists(hallado) && !v->nombres_localizados[hallado].IsEmpty()
                      ? v->nombres_localizados[hallado]
                      : v->nombres[hallado];
    } else if (v->nombres.Count() > 0 && v->nombres.Exists(0)) {
      preferido = v->nombres[0];
    }
    preferido.ChangeCodepage(65001);
  }
  if (indice != nullptr) {
    indice->Country_Names(nombres);
  } else {
    nombres.Clear(true);
  }
  indice_pais = -1;
  for (int32_t i = 0; i < nombres.Count() && indice_pais < 0; ++i) {
    if (!nombres.Exists(i)) continue;
    DString n(nombres[i]);
    n.ChangeCodepage(65001);
    // The tests for an empty text keep an unset country from matching an empty entry in the list.
    bool const igual = (!configurado.IsEmpty() && std::strcmp(n.c_str(), configurado.c_str()) == 0) ||
                       (!preferido.IsEmpty() && std::strcmp(n.c_str(), preferido.c_str()) == 0);
    if (igual) indice_pais = i;
  }
  // No list (no map of countries installed, a card taken out) says nothing about the user's country.
  if (nombres.Count() == 0) return false;
  // A configured country that matches nothing in a list with entries is cleared. This must stay
  // after the test for an empty list, or a missing catalogue would wipe the user's choice.
  if (indice_pais < 0) ajuste = "";
  return true;
}

// ---- File elements ----

bool TDatos_QuorvGPS::Rename_Element_File(TElementoGPS& elemento, char const* nuevo) {
  if (nuevo == nullptr || *nuevo == 0 || !elemento.PermisoBorrarArchivo() || elemento.EsSoloLectura()) return false;
  // A name, never a path: the file stays in its folder.
  if (std::strpbrk(nuevo, "\\/:") != nullptr || Solo_Puntos(nuevo)) return false;
  TStringNomFitx const antiguo(elemento.nom);
  TStringNomFitx nombre(antiguo);
  nombre.Set_nom_fitx_ext(nuevo);
  // A name typed without an extension takes the old one: renaming "ruta.trk" to "alps" gives
  // "alps.trk", while "alps.gpx" stays as typed.
  if (*TStringNomFitx(nuevo).extension() == 0 && *antiguo.extension() != 0) {
    std::string con_extension = std::string(nuevo) + "." + antiguo.extension();
    nombre.Set_nom_fitx_ext(con_extension.c_str());
  }
  // Names are compared and resolved without case: the same file in another case is renamed in place.
  bool const mismo_fichero = nombre == antiguo;
  // An existing file of another name is not overwritten. The test is skipped for a change of case
  // alone, where the file found would be the element's own.
  if (!mismo_fichero && nombre.Verifica_Existencia_Archivo_1()) return false;
  // The name is set before saving and must be put back if the save fails, or the element would
  // point to a file that was not written.
  elemento.nom = nombre;
  if (!Save_Element_File(TCallbackMessageBox::Global(), nombre, elemento, nullptr, nullptr)) {
    elemento.nom = antiguo;
    return false;
  }
  if (mismo_fichero) {
    // The save wrote into the old entry; the entry takes the new case.
    if (std::strcmp(nombre.c_str(), antiguo.c_str()) != 0) plat::RenameFile(antiguo.c_str(), nombre.c_str());
  } else if (antiguo.Path_Absoluto() && antiguo.Verifica_Existencia_Archivo_1()) {
    // Only a file of its own folder: a name without one would be looked for wherever the program runs.
    plat::DeleteFile(antiguo.c_str());
  }
  Rescan_File_Managers();
  return true;
}

// True means that the caller may go on with its change. An unsigned element, or one with its own
// signature when forzado is false, passes without a question. Otherwise the user is asked, and the
// signature is cancelled before true is returned. A read-only element is refused at once.
bool TDatos_QuorvGPS::Confirm_Cancel_Signature(TElementoGPS& elemento, bool forzado) {
  if (elemento.EsSoloLectura()) return false;
  int32_t const firma = elemento.Tipo_Firma();
  if (firma == kSinFirma || (firma == kFirmaPropia && !forzado)) return true;
  DString texto(elemento.nom.nom_fitx_ext());
  texto += ": ";
  texto += Texto('I', 124);
  if (MessageBox(texto.c_str(), Texto('E', 1).c_str(), kSiNo, 0) == kRespuestaNo) return false;
  // The reason handed over follows forzado: 1 for a forced cancellation, 2 for one caused by
  // editing.
  elemento.Cancela_Firma(forzado ? kCancelaForzada : kCancelaEdicion);
  return true;
}
