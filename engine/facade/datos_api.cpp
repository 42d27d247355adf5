// The requests and text commands of other programs that work on the user waypoint file.

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/viewer/api_quorv.h"

namespace {

// The first waypoint of that name, compared without regard to case; -1 when none has it.
int32_t Find_By_Name(TBalizas const& balizas, char const* nombre) {
  // Empty slots are passed over, and the index returned is the slot's own, so it can go straight
  // to Waypoint and Remove_At.
  for (int32_t i = 0; i < balizas.Numero(); ++i) {
    if (balizas.Existe(i) && strcasecmp(balizas.Waypoint(i).nom.c_str(), nombre) == 0) return i;
  }
  return -1;
}

// Removes the first match alone: with two waypoints "Casa" and "CASA", one call takes out the one
// in the lower slot and the other stays.
bool Delete_By_Name(TBalizas& balizas, char const* nombre) {
  int32_t const i = Find_By_Name(balizas, nombre);
  if (i < 0) return false;
  balizas.balizas.Remove_At(i, true, true);
  return true;
}

// Degrees in WGS 84 as a point of the current datum; false for degrees out of range.
bool Position_From_Degrees(double longitud, double latitud, float altitud, int32_t datum, TPuntoCoord& punto) {
  TPuntoGrados grados;
  if (!API_Degrees(longitud, latitud, grados)) return false;
  // The altitude goes in after API_Degrees has filled the degrees and before Set_Grados builds the
  // point from them.
  grados.altitud = altitud;
  punto.Set_Grados(grados);
  // Datum 0 is the WGS 84 the degrees came in, so there is nothing to convert for it.
  if (datum != 0) punto.Change_Datum(0, datum);
  return true;
}

}  // namespace

// A null descripcion gives an empty description, and a null simbolo leaves the symbol a new
// TBaliza starts with.
bool API_Add_Waypoint_To(TBalizas& balizas, int32_t datum, double longitud, double latitud, float altitud,
                         char const* nombre, char const* descripcion, char const* simbolo) {
  TPuntoCoord punto;
  // The position is checked before the waypoint is created, so a refusal here leaves nothing to
  // free.
  if (!Position_From_Degrees(longitud, latitud, altitud, datum, punto)) return false;
  auto* baliza = new TBaliza(nullptr);
  baliza->posicion = punto;
  baliza->nom = nombre;
  baliza->descripcion = descripcion != nullptr ? descripcion : "";
  if (simbolo != nullptr) baliza->simbolo = simbolo;
  // A negative index means that the set did not take the waypoint; it still belongs to this
  // function and is deleted.
  if (balizas.Insert_Waypoint(baliza, -1, true) < 0) {
    delete baliza;
    return false;
  }
  return true;
}

// False means just that the command word is unknown. A known command with bad parameters returns
// true with an "Error:" text, which keeps API_Text_Command from replacing it with "Error:Wrong
// command".
bool API_Waypoint_Command(TBalizas& balizas, int32_t datum, char const* comando, DString& respuesta) {
  if (comando == nullptr) comando = "";
  std::string const todo = comando;
  size_t const coma = todo.find(',');
  // Without a comma, substr takes the whole text: "4" gives the word "4" and an empty rest, while
  // "5,12" gives "5" and "12".
  std::string const cabeza = todo.substr(0, coma);
  std::string const resto = coma == std::string::npos ? std::string() : todo.substr(coma + 1);
  if (cabeza == "4") {
    int32_t n = 0;
    // Counts occupied slots, whereas command "5" takes a slot index: with slots 0, 2 and 3 in use
    // the answer is 3, yet index 3 can still be asked for.
    for (int32_t i = 0; i < balizas.Numero(); ++i) n += balizas.Existe(i) ? 1 : 0;
    respuesta.Dsprintf("%d", n);
    return true;
  }
  if (cabeza == "5") {
    int32_t indice = -1;
    if (!API_Integer(resto.c_str(), indice) || indice < 0 || indice >= balizas.Numero() || !balizas.Existe(indice)) {
      respuesta = "Error:Out of Range";
      return true;
    }
    TBaliza const& b = balizas.Waypoint(indice);
    TPuntoGrados g;
    b.posicion.Get_Grados(g);
    char numeros[96];
    // Longitude comes first: 2.5, 41.25 and 100 m give "2.50000000,41.25000000,100.0,". The texts
    // are appended afterwards, so their length is not bound by this buffer.
    std::snprintf(numeros, sizeof numeros, "%.8f,%.8f,%.1f,", g.lon, g.lat, static_cast<double>(b.posicion.altitud));
    respuesta = numeros;
    respuesta += b.nom.c_str();
    respuesta += ',';
    respuesta += b.descripcion.c_str();
    respuesta += ',';
    respuesta += b.simbolo.c_str();
    return true;
  }
  if (cabeza == "6") {
    // The whole command is split, so word 0 is the "6" itself and the parameters start at word 1:
    // longitude, latitude, altitude, name, then optional description and symbol.
    std::vector<std::string> const w = API_Words(comando, ',');
    double lon = 0.0;
    double lat = 0.0;
    double alt = 0.0;
    // The order of the tests matters: the count protects the indexing, and the waypoint is added
    // last, once the three numbers have been read.
    if (w.size() < 5 || !API_Number(w[1], lon) || !API_Number(w[2], lat) || !API_Number(w[3], alt) ||
        !API_Add_Waypoint_To(balizas, datum, lon, lat, static_cast<float>(alt), w[4].c_str(),
                             w.size() > 5 ? w[5].c_str() : nullptr, w.size() > 6 ? w[6].c_str() : nullptr)) {
      respuesta = "Error:Wrong Parameters";
      return true;
    }
    respuesta = "ok";
    return true;
  }
  if (cabeza == "7") {
    // The answer is "ok" even if no waypoint has that name. The name is everything after the first
    // comma, so it may contain commas itself.
    Delete_By_Name(balizas, resto.c_str());
    respuesta = "ok";
    return true;
  }
  return false;
}

bool TDatos_QuorvGPS::API_Add_Waypoint(double longitud, double latitud, float altitud, char const* nombre,
                                       char const* descripcion, char const* simbolo) {
  return API_Add_Waypoint_To(Get_User_Waypoints(), TConfig::Global().Datum, longitud, latitud, altitud, nombre,
                             descripcion, simbolo);
}

// Requests give no answer: one with bad parameters returns without changing anything or refreshing
// the view.
void TDatos_QuorvGPS::API_Request(int32_t codigo, char const* parametros) {
  if (parametros == nullptr) parametros = "";
  switch (codigo) {
    case 12: {
      std::vector<std::string> const w = API_Words(parametros, ',');
      double lon = 0.0;
      double lat = 0.0;
      double alt = 0.0;
      // The word order differs from text command "6": name, description, longitude, latitude,
      // altitude and an optional symbol.
      if (w.size() < 5 || !API_Number(w[2], lon) || !API_Number(w[3], lat) || !API_Number(w[4], alt)) return;
      if (!API_Add_Waypoint(lon, lat, static_cast<float>(alt), w[0].c_str(), w[1].c_str(),
                            w.size() > 5 ? w[5].c_str() : nullptr)) {
        return;
      }
      Update_View(0, 0);
      return;
    }
    case 13:
      if (Delete_By_Name(Get_User_Waypoints(), parametros)) Update_View(0, 0);
      return;
    case 16: {
      std::vector<std::string> const w = API_Words(parametros, ',');
      double lon = 0.0;
      double lat = 0.0;
      double alt = 0.0;
      if (w.size() != 4 || !API_Number(w[1], lon) || !API_Number(w[2], lat) || !API_Number(w[3], alt)) return;
      TBalizas& balizas = Get_User_Waypoints();
      int32_t const i = Find_By_Name(balizas, w[0].c_str());
      TPuntoCoord punto;
      if (i < 0 || !Position_From_Degrees(lon, lat, static_cast<float>(alt), TConfig::Global().Datum, punto)) return;
      // The position alone is replaced; the waypoint keeps its name, description, symbol and slot.
      balizas.Waypoint(i).posicion = punto;
      Update_View(0, 0);
      return;
    }
    case 18: {
      std::vector<std::string> const w = API_Words(parametros, '|');
      // Words that were not sent read as empty texts, so a short request still shows a box. The
      // separator is "|", which leaves commas free for the message.
      auto palabra = [&](size_t i) { return i < w.size() ? w[i].c_str() : ""; };
      int32_t estilo = 0;
      int32_t extra = 0;
      if (!API_Integer(palabra(3), estilo)) estilo = 0;
      if (!API_Integer(palabra(4), extra)) extra = 0;
      MessageBox(palabra(1), palabra(2), static_cast<uint32_t>(estilo), extra);
      return;
    }
    default:
      return;
  }
}

void TDatos_QuorvGPS::API_Text_Command(char const* comando, DString& respuesta) {
  respuesta = "";
  if (comando == nullptr) comando = "";
  std::string const todo = comando;
  std::string const cabeza = todo.substr(0, todo.find(','));
  if (cabeza == "0") {
    respuesta = "hello world!";
  } else if (cabeza == "2" || cabeza == "3" || cabeza == "8") {
    flota.Fleet_Text_Command(comando, respuesta);
  } else if (!API_Waypoint_Command(Get_User_Waypoints(), TConfig::Global().Datum, comando, respuesta)) {
    respuesta = "Error:Wrong command";
  }
}
