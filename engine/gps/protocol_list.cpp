#include "engine/gps/protocol_list.h"

#include <strings.h>

#include "engine/base/dstring.h"
#include "engine/facade/config.h"
#include "engine/gps/protocolo_externo.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/protocolo_global.h"
#include "engine/gps/protocolo_kpl.h"
#include "engine/gps/protocolo_sirf.h"
#include "engine/gps/protocolo_aprs.h"
#include "engine/gps/protocolo_magellan.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

// Eight built-in protocols, two live-tracking ones and a few plug-ins.
constexpr int32_t kSlotsLista = 5;
constexpr int32_t kCrecimientoLista = 5;

}  // namespace

TProtocolList::TProtocolList() : protocols_(kSlotsLista, kCrecimientoLista, true) {}

void TProtocolList::Fill() {
  if (protocols_.Count() > 0) return;
  protocols_.Insert(new TProtocoloGlobal());
  protocols_.Insert(new TProtocoloGarmin());
  protocols_.Insert(new TProtocoloMagellan());
  protocols_.Insert(new TProtocoloNMEA());
  protocols_.Insert(new TProtocolo_Sirf());
  protocols_.Insert(new TProtocolo_APRS());
  protocols_.Insert(new TProtocolo_MLR_Nmea());
  protocols_.Insert(new TProtocolo_Kenwood_Nmea());
  Add_Plugin_Protocols();
  protocols_.Insert(new TProtocolo_KPL());
  Broadcast = new TProtocolo_KPL_Broadcast();
  protocols_.Insert(Broadcast);
  Live_Tracking = Broadcast;
}

void TProtocolList::Add_Plugin_Protocols() {
  Vector<DString> entradas(4, 4);
  TListaMapasPlugIn::Global().List_GPS_Protocols(entradas);
  for (int32_t i = 0; i < entradas.Count(); ++i) protocols_.Insert(new TProtocolo_Externo(entradas[i].c_str()));
}

int32_t TProtocolList::Find_By_Name(char const* name) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < protocols_.Count(); ++i) {
    if (strcasecmp(protocols_[i].Name.c_str(), name) == 0) return i;
  }
  return -1;
}

TProtocolo* TProtocolList::Get_For_Port_Config(int32_t entry_index) {
  if (protocols_.Count() == 0) return nullptr;
  int32_t indice = 0;
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  if (puertos.Exists(entry_index)) {
    TConfigPuerto entrada = puertos.Get_Port(entry_index);
    indice = entrada.Protocol_Name.IsEmpty() ? entrada.Protocol_Index : Find_By_Name(entrada.Protocol_Name.c_str());
  }
  if (indice < 0 || indice >= protocols_.Count()) indice = 0;
  return &protocols_[indice];
}

TProtocolo* TProtocolList::Get_Default_Protocol() { return Get_For_Port_Config(0); }

namespace {

// Lives until the library is unloaded: workers may still hold a protocol while the process ends.
TProtocolList*& Lista_Protocolos() {
  static TProtocolList* lista = new TProtocolList();
  return lista;
}

}  // namespace

TProtocolList& Protocol_List() { return *Lista_Protocolos(); }

void Release_Protocol_List() {
  delete Lista_Protocolos();
  Lista_Protocolos() = nullptr;
}
