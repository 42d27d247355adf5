// The viewer's data packages and broadcast channels: the questions, the slow processes and the
// broadcast position source. Every setting a download needs is read here, on the UI thread, before
// the slow process starts.

#include <string>

#include "engine/base/device_id.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/elements/callback_message_box.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/http_client.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_kpl.h"
#include "engine/gps/rscombase.h"
#include "engine/viewer/descargas_datos.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// Fetches data packages and lets the user follow a broadcast channel. Each choice takes two steps:
// the first downloads a list, keeps in texto_pendiente1 what the answer will need and in
// tipo_pendiente what was asked, and shows the options; the second turns the chosen index back
// into a package kind or a channel. Both questions share those two fields, so a later question
// replaces an earlier one. Downloads go through Ejecuta_Proceso_Lento with a request record filled
// beforehand. The chosen channel is set in the protocol object before the source is switched.
constexpr int32_t kFuenteBroadcast = 2;
constexpr char kNombreFuenteBroadcast[] = "Quorv-Broadcast";
constexpr char kIdCanalPrivado[] = "privatelogin";

// A GET of an address into a text: the request record of the slow process.
struct TPeticionTexto {
  DString url;
  DString respuesta;
};

// The record arrives as an untyped pointer, so whoever starts this body must pass a TPeticionTexto
// that lives until the process ends. The callers read respuesta only after a true result.
bool Descarga_Texto(void* datos, DString& error, TMonitorProc* monitor) {
  auto* p = static_cast<TPeticionTexto*>(datos);
  // A client of its own for this fetch, offering no credentials to anyone who asks.
  THttpClient cliente("", "", 0);
  return cliente.Download_To_Memory(p->url.c_str(), p->respuesta, error, monitor);
}

DString Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

// Download_Demo_Data takes just the server, language and device from this record to build its
// address; Download_Package hands the whole of it, folders included, to the slow process.
void Lee_Peticion_Paquete(TPeticionPaquete& p, char const* tipo) {
  TConfig& c = TConfig::Global();
  p.servidor = Data_Server_Address(c.Data_Server.c_str());
  p.tipo = tipo;
  p.idioma = c.num_idioma;
  GetDeviceUniqueId(p.dispositivo);
  p.carpetas.mapas = c.Get_Maps_Folder();
  p.carpetas.radares = c.SpeedCams.c_str();
  p.carpetas.datos = c.Get_Data_Folder();
}

}  // namespace

namespace {

// An error can be shown without datos too: the box then goes through the global callback.
void Muestra_Error(TDatos_QuorvGPS* datos, char const* texto) {
  DString const titulo = Titulo();
  if (datos != nullptr) {
    datos->MessageBox(texto, titulo.c_str(), TCallbackMessageBox::kFlagsError, 0);
  } else {
    Show_Message_Box(TCallbackMessageBox::Global(), texto, titulo.c_str(), TCallbackMessageBox::kFlagsError);
  }
}

void Log_Respuesta(char const* respuesta) {
  DString linea(">>>");
  linea << respuesta << "\n";
  Registro_GPS().Log(linea.c_str(), false);
}

}  // namespace

bool TVisor_QuorvGPSPocket::Download_Demo_Data() {
  DString const texto = TIdiomaDefGPS::Texto('G', 268);
  Registro_GPS().Log(texto.c_str(), true);
  // With no way to ask, a fetched list could not be used, so nothing is downloaded.
  if (callback_ask_radio == nullptr) return false;
  TPeticionPaquete p;
  Lee_Peticion_Paquete(p, "LISTA");
  DString error;
  if (p.servidor.IsEmpty()) {
    Muestra_Error(datos, "No server configured");
    return false;
  }
  TPeticionTexto peticion;
  peticion.url = Data_List_Url(p.servidor.c_str(), "LISTA", p.idioma, p.dispositivo.c_str());
  if (!Ejecuta_Proceso_Lento(Descarga_Texto, &peticion, error, Titulo().c_str(), texto.c_str(), true, nullptr, false,
                             false, nullptr)) {
    Muestra_Error(datos, error.c_str());
    return false;
  }
  std::vector<DString> lineas;
  bool registrar = false;
  // Check_Data_List also decides, through registrar, whether a refused answer is written to the
  // log before the error is shown.
  if (!Check_Data_List(peticion.respuesta.c_str(), true, lineas, error, registrar)) {
    if (registrar) Log_Respuesta(peticion.respuesta.c_str());
    Muestra_Error(datos, error.c_str());
    return false;
  }
  Vector<DString> opciones(static_cast<int32_t>(lineas.size()), 8);
  // The first and last lines are no choices: of 5 lines, 1 to 3 become options 0 to 2. Adding to
  // i, where one might subtract from the unsigned size, keeps an empty list from wrapping round.
  for (size_t i = 1; i + 1 < lineas.size(); ++i) {
    DString const opcion = Data_List_Choice(lineas[i].c_str());
    opciones.Add(&opcion);
  }
  // The whole answer is kept, not the options, because Download_List_Item looks the kind up in it
  // by index. It is stored before the callback, so an answer given during that call already finds
  // it.
  texto_pendiente1 = peticion.respuesta;
  tipo_pendiente = kPeticionPaquete;
  callback_ask_radio(callback_ask_radio_user, Titulo().c_str(), TIdiomaDefGPS::Texto('H', 263).c_str(), opciones, 0);
  return true;
}

void TVisor_QuorvGPSPocket::Download_List_Item(int32_t indice) {
  DString tipo;
  DString error;
  if (!Data_List_Item_Kind(texto_pendiente1.c_str(), indice, tipo, error)) {
    Log_Respuesta(texto_pendiente1.c_str());
    Muestra_Error(datos, error.c_str());
    return;
  }
  Download_Package(tipo.c_str());
}

bool TVisor_QuorvGPSPocket::Download_Package(char const* tipo) {
  DString const texto = TIdiomaDefGPS::Texto('G', 268);
  Registro_GPS().Log(texto.c_str(), true);
  TPeticionPaquete p;
  Lee_Peticion_Paquete(p, tipo);
  DString error;
  bool const bien = Ejecuta_Proceso_Lento(Package_Download_Body, &p, error, Titulo().c_str(), texto.c_str(), true,
                                          nullptr, false, false, nullptr);
  if (!bien) Muestra_Error(datos, error.c_str());
  // Whatever was written appears in the catalogue, a cut download's files too.
  indice_mapas_cargado = false;
  Load_Map_Index(nullptr, true);
  return bien;
}

bool TVisor_QuorvGPSPocket::Download_Channel_List(std::vector<TCanalBroadcast>& canales, DString& error) {
  // Emptied first, so a return before the parsing leaves no channels of an earlier call in the
  // caller's list.
  canales.clear();
  TConfig& c = TConfig::Global();
  TPeticionTexto peticion;
  if (!Channel_List_Url(c.Server_Name_Tracking.c_str(), c.num_idioma, c.Password_Private_Channel.c_str(), peticion.url,
                        error)) {
    return false;
  }
  DString linea("Channel list: ");
  // The address was built with the private channel password, so the log gets what Url_For_Log
  // makes of it and not the address itself.
  linea << Url_For_Log(peticion.url.c_str()).c_str();
  Registro_GPS().Log(linea.c_str(), true);
  if (!Ejecuta_Proceso_Lento(Descarga_Texto, &peticion, error, Titulo().c_str(), "Descargando lista de Canales", true,
                             nullptr, false, false, nullptr)) {
    return false;
  }
  // The program's code page is UTF-8 (TConfig::Code_Page), so the answer stands as it came.
  return Parse_Channel_List(peticion.respuesta.c_str(), Reloj_UTC_Ahora(), canales, error);
}

void TVisor_QuorvGPSPocket::Choose_Broadcast_Channel() {
  if (callback_ask_radio == nullptr) return;
  // The same command also switches off: a running source is stopped with no download and no
  // question.
  if (datos != nullptr && datos->flota.Has_Source(kFuenteBroadcast)) {
    Set_Broadcast_Source(2);
    Update_Checks();
    return;
  }
  std::vector<TCanalBroadcast> canales;
  DString error;
  if (!Download_Channel_List(canales, error)) {
    Muestra_Error(datos, error.c_str());
    return;
  }
  // The private entry is offered only beside at least one listed channel.
  if (canales.empty()) return;
  TCanalBroadcast privado;
  privado.nombre = "Private Channels";
  privado.id = kIdCanalPrivado;
  canales.push_back(privado);
  Vector<DString> opciones(static_cast<int32_t>(canales.size()), 8);
  for (auto const& canal : canales) opciones.Add(&canal.nombre);
  // The private entry stands last: after three listed channels its index is 3.
  int32_t const indice_privado = static_cast<int32_t>(canales.size()) - 1;
  tipo_pendiente = kPeticionCanal;
  texto_pendiente1 = Channel_Choice_Text(canales, indice_privado);
  callback_ask_radio(callback_ask_radio_user, Titulo().c_str(), "Seleccione Canal:", opciones, 0);
}

// Reads back the comma-separated text kept with the question: part 1 is the index of the private
// entry and the id of channel i is part i + 2, so index 1 takes part 3.
void TVisor_QuorvGPSPocket::Channel_Chosen(int32_t indice) {
  Vector<DString> partes(8, 8);
  texto_pendiente1.Separa_En_Palabras(",", partes, -1, true);
  if (partes.Count() < 2 || indice < 0) return;
  int32_t const privado = partes[1].atoi();
  if (indice == privado && callback_input_text != nullptr) {
    // The source is not switched yet, because the channel is not known until the text has been
    // entered.
    Ask_Input_Text("Enter Private channel Password", Titulo().c_str(), DString(), kPeticionClaveCanal, 0);
    return;
  }
  // An index beyond the listed ids changes nothing: with 5 parts the highest usable index is 2.
  if (indice + 2 >= partes.Count()) return;
  if (auto* kpl = dynamic_cast<TProtocolo_KPL*>(Protocol_List().Broadcast))
    kpl->Set_Channel(partes[indice + 2].c_str());
  Set_Broadcast_Source(2);
}

void TVisor_QuorvGPSPocket::Private_Channel_Entered(char const* texto) {
  // The server takes the text both ways: as the password of the next list and as the channel.
  TConfig& c = TConfig::Global();
  // Kept in the settings because Download_Channel_List builds its next address with it.
  c.Password_Private_Channel = texto;
  // A followed channel is no route of one's own: no map change and no heading line for it.
  c.CambioMapa_MovingMap = 0;
  c.Usar_Linea_Proa2 = 0;
  if (auto* kpl = dynamic_cast<TProtocolo_KPL*>(Protocol_List().Broadcast)) kpl->Set_Channel(texto);
  Set_Broadcast_Source(2);
  Update_Checks();
}

// Modes 1 and 2 do the same thing: they toggle the broadcast source. Any other mode only turns
// GPRS sending on and refreshes the view.
void TVisor_QuorvGPSPocket::Set_Broadcast_Source(int32_t modo) {
  TConfig& c = TConfig::Global();
  if (modo != 1 && modo != 2) {
    c.GPRS_Sending_Enabled = true;
    Request_Repaint();
    Update_Checks();
    return;
  }
  if (datos == nullptr) return;
  // What the fleet reports decides between stopping and starting, not the mode. The stop differs
  // from the start below only in the third argument of Start_Or_Stop_Source.
  if (datos->flota.Has_Source(kFuenteBroadcast)) {
    TRelojTierra reloj(true);
    datos->Start_Or_Stop_Source(0, true, true, true, kFuenteBroadcast);
    c.GPRS_Sending_Enabled = false;
    Request_Repaint();
    return;
  }
  // The stored entry is read, changed in three fields and written back, so the other settings of
  // the port survive. This comes before the start, so that the source finds the network port
  // configured.
  TConfigPuerto entrada = c.Puertos.Get_Port(kFuenteBroadcast);
  entrada.Protocol_Name = kNombreFuenteBroadcast;
  entrada.Port_Id = kPuertoRed;
  entrada.Last_Detected_Port = kPuertoRed;
  c.Puertos.Set_Port(kFuenteBroadcast, entrada);
  c.Puertos.Save();
  datos->Start_Or_Stop_Source(0, true, false, true, kFuenteBroadcast);
  Request_Repaint();
  Update_Checks();
}
