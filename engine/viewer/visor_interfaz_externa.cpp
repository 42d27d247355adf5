// Requests of other programs of the same user. They arrive through the transport's listener, which
// keeps each one by value and posts its number to the application window; the window hands the
// message here on the user-interface thread. Nothing a peer sends is ever taken as an address.

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/elements/campos.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/cjto_charts.h"
#include "engine/tracks/ruta.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/api_quorv.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"
#include "platform/window_surface.h"

namespace {

// The number the letters answer for a request that was refused or failed.
constexpr int32_t kErrorFallo = 14;
constexpr int32_t kErrorNoListo = 13;
constexpr int32_t kErrorSinFix = 5;
// The letter "a" reads this field and compares it with the value below to answer whether there is
// a fix.
constexpr int32_t kCampoEstadoGPS = 330;
constexpr int32_t kEstadoGPSFix = 5;

void Log(std::string const& texto) { RegistraComun(texto.c_str(), true); }

}  // namespace

bool TVisor_QuorvGPSPocket::API_Listen(DString* error) {
  // The window handle is captured by value and not through the viewer, so the transport's callback
  // touches no viewer state and only posts a message.
  HWND const ventana = hWnd;
  std::string texto;
  bool const bien = plat::ApiTransport::Global().Start(
      [ventana](uint32_t codigo, intptr_t numero) {
        // A request the window never sees (the window went) is dropped with the transport.
        plat::PostMessageW(ventana, plat::kApiWindowMessage, codigo, numero);
      },
      [](std::string const& linea) { Log(linea); }, &texto);
  if (!bien && error != nullptr) *error = texto.c_str();
  return bien;
}

void TVisor_QuorvGPSPocket::API_Stop_Listening() { plat::ApiTransport::Global().Stop(); }

DString TVisor_QuorvGPSPocket::API_Exchange_File(char const* nombre) {
  // The result is a name with a backslash before the file; callers pass it through
  // plat::SystemName before opening it. An empty runtime folder gives an empty name.
  DString ruta = plat::RuntimeFolder().c_str();
  if (ruta.strlen() == 0) return ruta;
  ruta += '\\';
  ruta += nombre;
  return ruta;
}

bool TVisor_QuorvGPSPocket::API_Open_Queues(uint32_t numero) {
  // Only the number is remembered. No queue is created, so this cannot fail.
  cola_api = numero;
  Log("API queue pair " + std::to_string(numero) + " (answers go back on the request's connection)");
  return true;
}

void TVisor_QuorvGPSPocket::API_Close_Queues() { cola_api = 0; }

bool TVisor_QuorvGPSPocket::API_Read_Request(plat::ApiRequest const& peticion, DString& letra, DString& parametros,
                                             DString& error) {
  error = "";
  // The parameter chooses where the line comes from: below 3 the exchange file, 3 the request's
  // own text, above 3 that text plus a queue pair number. API_Send_Text splits at the same 3 for
  // the answer.
  uint32_t const modo = peticion.parametro;
  std::string linea;
  if (modo < 3) {
    DString const fichero = API_Exchange_File("PACKETTX.DAT");
    std::string const ruta = plat::SystemName(fichero.c_str());
    int const fd = ruta.empty() ? -1 : open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // No request file: the request ends without a word.
    if (fd < 0) return false;
    char bytes[kApiLineaMaxima];
    // One read of at most kApiLineaMaxima bytes. The buffer gets no closing zero, so the line is
    // built from the count; an empty file gives an empty line.
    ssize_t const n = read(fd, bytes, sizeof bytes);
    close(fd);
    if (n < 0) {
      error = "Cannot read file tx API lp=";
      error += std::to_string(modo).c_str();
      Log(error.c_str());
      return false;
    }
    linea.assign(bytes, static_cast<size_t>(n));
  } else {
    if (modo > 3) {
      // The old pair is closed before the new one is set. A parameter of 7 selects pair 4.
      API_Close_Queues();
      API_Open_Queues(modo - 3);
    }
    linea = peticion.texto;
  }
  if (!API_Split_Line(linea.data(), linea.size(), letra, parametros, error)) {
    Log(error.c_str());
    return false;
  }
  return true;
}

void TVisor_QuorvGPSPocket::API_Send_Text(TDestinoAPI const& destino, char const* texto) {
  // A null text is sent as an empty answer.
  std::string respuesta = texto != nullptr ? texto : "";
  if (destino.modo >= 3) {
    if (!plat::ApiTransport::Send_Message(destino.conexion, respuesta.data(), respuesta.size())) {
      Log("API answer not delivered");
    }
    return;
  }
  DString const fichero = API_Exchange_File("PACKETRX.DAT");
  std::string const ruta = plat::SystemName(fichero.c_str());
  // O_TRUNC matters when an earlier answer was longer, as its tail would otherwise remain behind
  // the new one. A newly created file can be read and written by its owner only.
  int const fd = ruta.empty() ? -1 : open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool escrito = fd >= 0;
  if (fd >= 0) {
    // A partial write counts as a failure, since the peer would read a cut answer.
    escrito = write(fd, respuesta.data(), respuesta.size()) == static_cast<ssize_t>(respuesta.size());
    // close stands first in the expression so that it runs even after a failed write; an error it
    // reports also counts.
    escrito = close(fd) == 0 && escrito;
  }
  if (!escrito) {
    if (datos != nullptr) datos->MessageBox(fichero.c_str(), "Falla abriendo...", 0, 0);
    return;
  }
  // The notice goes out only after the file is completely written and closed, so the peer does not
  // read half an answer.
  plat::ApiTransport::Send_File_Ready(destino.conexion);
}

void TVisor_QuorvGPSPocket::API_Send_Ok(TDestinoAPI const& destino) { API_Send_Text(destino, "A|"); }

void TVisor_QuorvGPSPocket::API_Send_Error(TDestinoAPI const& destino, int32_t numero) {
  // Error 14, for example, is sent as "B|14"; a success is "A|".
  API_Send_Text(destino, ("B|" + std::to_string(numero)).c_str());
}

bool TVisor_QuorvGPSPocket::API_Setting_Writable(char const* seccion, char const* clave) {
  // The GPRS section is refused before the key table is looked at. Elsewhere a key must be in the
  // table and of class kPlano, so unknown keys are refused too.
  if (std::strcmp(seccion, "GPRS") == 0) return false;
  TConfigClave const* fila = TConfig::Find_Key(seccion, clave);
  return fila != nullptr && fila->clase == TConfigClave::kPlano;
}

void TVisor_QuorvGPSPocket::API_NMEA(char const* sentencia) {
  LeeNuevoPunto_NMEA(sentencia);
  // The repaint is requested here, so the flag that CPU100_Step fills is not used.
  Request_Repaint();
  bool repintar_ya = false;
  CPU100_Step(repintar_ya);
}

void TVisor_QuorvGPSPocket::API_Quit() {
  Close_All(true);
  if (callback_quit != nullptr) callback_quit(callback_quit_user);
}

bool TVisor_QuorvGPSPocket::Execute_API_Request(int32_t codigo, char const* texto) {
  if (texto == nullptr) texto = "";
  // Two results are kept apart. This flag says the request was refused, mostly for bad parameters;
  // the return value says whether the action succeeded. A route that is not found returns false
  // with the flag still clear.
  api_rechazada = false;
  auto rechaza = [this] {
    api_rechazada = true;
    return false;
  };
  switch (codigo) {
    case 6:
      return Abre_Archivo(DString(texto), true, nullptr, nullptr) != nullptr;
    case 8: {
      int32_t comando = 0;
      if (!API_Integer(texto, comando)) return rechaza();
      Execute_Command(comando, nullptr, texto, -1);
      return true;
    }
    case 14: {
      std::vector<std::string> const w = API_Words(texto, ',');
      double lon = 0.0;
      double lat = 0.0;
      double escala = 0.0;
      TPuntoGrados g;
      // The order is longitude, latitude, scale: "-3.5,40.25,2" centres on longitude -3.5 and
      // latitude 40.25 at scale 2. The count is tested first, so w[2] exists when it is read.
      if (w.size() < 3 || !API_Number(w[0], lon) || !API_Number(w[1], lat) || !API_Number(w[2], escala) ||
          escala <= 0.0 || !API_Degrees(lon, lat, g)) {
        return rechaza();
      }
      TPuntoCoord punto;
      punto.Set_Grados(g);
      idc.CenterOn(punto, static_cast<float>(escala));
      Request_Repaint();
      return true;
    }
    case 17: {
      std::vector<std::string> const w = API_Words(texto, ',');
      double lon = 0.0;
      double lat = 0.0;
      TPuntoGrados g;
      // Five words are required although only the first two and the fifth are used, the fifth
      // being handed on as text.
      if (w.size() < 5 || !API_Number(w[0], lon) || !API_Number(w[1], lat) || !API_Degrees(lon, lat, g)) return rechaza();
      TPuntoCoord punto;
      punto.Set_Grados(g);
      return Moving_Map_Goto_Position(punto, w[4].c_str());
    }
    case 19:
    case 20: {
      // The routing map must be loaded before the geocode is worked on. Failing here returns false
      // without setting api_rechazada.
      if (!Carga_Mapa_Vectorial_Routing(false, false, nullptr, nullptr)) return false;
      TGeoCode geocode;
      DString parametros = texto;
      geocode.Lee_StrParams(parametros);
      // Both codes share the parsing above; 19 starts a guidance to the place, 20 only centres the
      // view on it.
      if (codigo == 19) return Moving_Map_Goto_Geocode(geocode);
      if (!ReCalcula_Coord_Geocode(geocode)) return false;
      // Without loaded maps the map set answers a nominal 1.0, which is no scale of this view.
      double escala = datos != nullptr && datos->maps.Has_Maps() ? datos->maps.Max_Map_Scale(0) : 0.0;
      if (escala <= 0.0) escala = idc.GetScale();
      idc.CenterOn(geocode.posicion, static_cast<float>(escala));
      idc.changed = 3;
      Request_Repaint();
      return true;
    }
    case 25:
      API_Quit();
      return true;
    case 26: {
      std::string const todo = texto;
      size_t const c1 = todo.find(',');
      // Without a first comma the search is skipped, because npos + 1 wraps to 0 and would start
      // again at the beginning.
      size_t const c2 = c1 == std::string::npos ? c1 : todo.find(',', c1 + 1);
      if (c2 == std::string::npos) {
        Log("API setting refused: not section,key,value");
        return rechaza();
      }
      // Only the first two commas divide. "A,b,1,2" gives section "A", key "b" and the value
      // "1,2", so a value may contain commas itself.
      std::string const seccion = todo.substr(0, c1);
      std::string const clave = todo.substr(c1 + 1, c2 - c1 - 1);
      // The value is never logged: it may be meant for a secret.
      if (!API_Setting_Writable(seccion.c_str(), clave.c_str())) {
        Log("API setting refused: [" + seccion + "] " + clave);
        return rechaza();
      }
      if (!TConfig::Global().SetValorStr(seccion.c_str(), clave.c_str(), todo.c_str() + c2 + 1)) {
        Log("API setting not written: [" + seccion + "] " + clave);
        return rechaza();
      }
      Update_Checks();
      return true;
    }
    case 28: {
      if (datos == nullptr) return false;
      TRuta* ruta = datos->Find_Or_Load_Route(texto);
      if (ruta == nullptr) return false;
      datos->flota.Follow_Route(ruta, false);
      return true;
    }
    default:
      // Codes without a case of their own, such as 12, 13, 16 and 18, are passed to the data
      // object. They count as done whenever data exists.
      if (datos == nullptr) return false;
      datos->API_Request(codigo, texto);
      return true;
  }
}

void TVisor_QuorvGPSPocket::Ejec_QuorvGPS_API(WPARAM codigo, LPARAM numero) {
  plat::ApiRequest peticion;
  // Take hands over the stored request for this number. If there is none, there is no connection
  // to answer or close either.
  if (!plat::ApiTransport::Global().Take(numero, peticion)) return;
  TDestinoAPI destino;
  destino.conexion = peticion.conexion;
  if (codigo != plat::kApiTextRequest) {
    // Numeric requests answer as messages, whatever their parameter.
    destino.modo = 3;
    char const* texto = peticion.texto.c_str();
    switch (codigo) {
      case 2:
        // This request only sets the flag that the letter E tests, and gets no answer.
        listo.store(true);
        break;
      case 3:
        API_NMEA(texto);
        API_Send_Ok(destino);
        break;
      case 6:
      case 8:
      case 12:
      case 13:
      case 14:
      case 17:
      case 18:
      case 25:
      case 26:
      case 28:
        // A request that was refused before its action ran says so; one that ran answers done.
        Execute_API_Request(static_cast<int32_t>(codigo), texto);
        // Only a refusal is reported. An action that ran without success still answers "A|",
        // unlike the letters V and W.
        if (api_rechazada) {
          API_Send_Error(destino, kErrorFallo);
        } else {
          API_Send_Ok(destino);
        }
        break;
      default:
        break;
    }
    // Both kinds of request close their connection after the handling, including codes that got no
    // answer.
    plat::ApiTransport::Close(peticion.conexion);
    return;
  }
  destino.modo = peticion.parametro;
  DString letra;
  DString parametros;
  DString error;
  // A request that cannot be read gets no answer; API_Read_Request has logged the reason where
  // there is one.
  if (API_Read_Request(peticion, letra, parametros, error)) API_Letter(letra, parametros, destino);
  plat::ApiTransport::Close(peticion.conexion);
}

void TVisor_QuorvGPSPocket::API_Letter(DString const& letra, DString const& parametros, TDestinoAPI const& destino) {
  // A letter text of more than one character is no letter.
  if (letra.strlen() != 1) return;
  // The pointer stays valid for the whole call, because parametros is not changed here.
  char const* p = parametros.c_str();
  switch (letra.c_str()[0]) {
    case 'F': {
      std::string const todo = p;
      // The part before the first comma selects the command, so "2,abc" gives "2"; without a comma
      // it is the whole text. The handlers still receive the full text.
      std::string const sub = todo.substr(0, todo.find(','));
      DString respuesta;
      if (sub == "0") {
        respuesta = "hello world!";
      } else if (sub == "1") {
        respuesta = "Comanda NO Implementada!";
      } else if ((sub == "2" || sub == "3") && datos != nullptr) {
        datos->flota.Fleet_Text_Command(p, respuesta);
      } else if ((sub == "4" || sub == "5" || sub == "6" || sub == "7") && datos != nullptr) {
        datos->API_Text_Command(p, respuesta);
        if (sub == "6" || sub == "7") Request_Repaint();
      } else {
        // Commands 2 to 7 also end here when no data object exists.
        respuesta = "Error: command unknown:";
        respuesta += p;
      }
      DString texto = "G|";
      texto += respuesta;
      API_Send_Text(destino, texto.c_str());
      return;
    }
    case 'D':
      Abre_Archivo(parametros, true, nullptr, nullptr);
      Update_Checks();
      API_Send_Ok(destino);
      return;
    case 'E':
      if (!listo.load()) {
        API_Send_Error(destino, kErrorNoListo);
        return;
      }
      API_NMEA(p);
      API_Send_Ok(destino);
      return;
    case 'I': {
      int32_t comando = 0;
      if (!API_Integer(p, comando)) {
        API_Send_Error(destino, kErrorFallo);
        return;
      }
      // Unlike numeric request 8, the letter passes no text along with the command.
      Execute_Command(comando, nullptr, nullptr, -1);
      API_Send_Ok(destino);
      return;
    }
    case 'M':
    case 'N':
    case 'O':
    case 'P':
    case 'S':
    case 'T':
    case 'f':
    case 'c': {
      char const l = letra.c_str()[0];
      // Each letter becomes the code that Execute_API_Request knows. The last branch stands for
      // "c", so a letter added to the cases above without an entry here would run as 26 and change
      // a setting.
      int32_t const codigo = l == 'M' ? 12 : l == 'N' ? 13 : l == 'O' ? 14 : l == 'P' ? 16 : l == 'S' ? 17 : l == 'T' ? 18 : l == 'f' ? 28 : 26;
      Execute_API_Request(codigo, p);
      // Refusals before the action answer the failure number; an action that ran answers done.
      if (api_rechazada) {
        API_Send_Error(destino, kErrorFallo);
      } else {
        API_Send_Ok(destino);
      }
      return;
    }
    case 'R':
      // The answer goes out before the quit, after which the application may no longer be able to
      // send it.
      API_Send_Ok(destino);
      API_Quit();
      return;
    case 'V':
    case 'W':
      // Here the return value decides, because a place that cannot be found gives false without
      // setting api_rechazada.
      if (Execute_API_Request(letra.c_str()[0] == 'V' ? 19 : 20, p)) {
        API_Send_Ok(destino);
      } else {
        API_Send_Error(destino, kErrorFallo);
      }
      return;
    case 'a': {
      TValCampo valor;
      bool const hay = datos != nullptr && datos->Retorna_Val_Campo_Global(kCampoEstadoGPS, valor);
      // Without data or without a value for the field the answer is the no-fix error, the same as
      // for any other state.
      if (hay && static_cast<int32_t>(valor.AsDouble()) == kEstadoGPSFix) {
        API_Send_Ok(destino);
      } else {
        API_Send_Error(destino, kErrorSinFix);
      }
      return;
    }
    default:
      // "H", "X", "Y" and unknown letters: nothing, no answer.
      return;
  }
}
