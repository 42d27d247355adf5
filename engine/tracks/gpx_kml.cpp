// GPX root, metadata and time texts, and the streaming loader of GPX files.

#include "engine/tracks/gpx_kml.h"

#include <cstdio>

#include "engine/base/item_xml.h"
#include "engine/base/temps.h"
#include "engine/base/xml_document.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"

namespace {

constexpr char kNamespaceGPX[] = "http://www.topografix.com/GPX/1/1";
constexpr char kEsquemaGPX[] = "http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr char kNamespaceXSI[] = "http://www.w3.org/2001/XMLSchema-instance";

// The degrees with six decimals, cut toward zero as the other GPX writers do.
DString Seis_Decimales(double grados) {
  char texto[48];
  double const cortado = static_cast<double>(static_cast<long long>(grados * 1e6)) / 1e6;
  std::snprintf(texto, sizeof(texto), "%.6f", cortado);
  return DString(texto);
}

struct TCargaGPX {
  VectorP<TElementoGPS>* elementos = nullptr;
  TBalizas* balizas = nullptr;
};

// The waypoint items get a handle: their attributes and children come back to the waypoint.
void* Abre_Elemento(void* usuario, void* /*padre*/, char const* nombre) {
  auto& carga = *static_cast<TCargaGPX*>(usuario);
  if (DString(nombre).Strcmp("wpt") != 0) return nullptr;
  if (carga.balizas == nullptr) {
    carga.balizas = new TBalizas(nullptr, TBalizas::kSinNombreDefecto);
    carga.elementos->Insert(carga.balizas);
  }
  auto* b = new TBaliza(carga.balizas);
  if (carga.balizas->Insert_Waypoint(b, -1, false) < 0) {
    delete b;
    return nullptr;
  }
  return b;
}

void Hijo_Elemento(void* /*usuario*/, void* handle, TItemXML& item) {
  int32_t encontrados = 0;
  bool descender = true;
  static_cast<TBaliza*>(handle)->Set_From_GPX_Child(item, encontrados, descender);
}

// A waypoint without a position it can hold is dropped; the others move to the current datum.
void Fin_Elemento(void* usuario, void* handle) {
  auto& carga = *static_cast<TCargaGPX*>(usuario);
  auto* b = static_cast<TBaliza*>(handle);
  if (b->posicion.Rellenado()) {
    b->posicion.Change_Datum(0, -1);
    return;
  }
  int32_t const i = carga.balizas->Find_Waypoint(b);
  if (i >= 0) carga.balizas->balizas.Remove_At(i, true, true);
}

}  // namespace

DString GPX_Time_Text(double segundos) {
  TTemps t;
  t.Set_Unix_Seconds(segundos);
  char texto[48];
  std::snprintf(texto, sizeof(texto), "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                static_cast<int>(t.seconds));
  return DString(texto);
}

bool GPX_Parse_Time(char const* texto, double& segundos) {
  if (texto == nullptr) return false;
  Vector<DString> campos(0, 6);
  DString(texto).Separa_En_Palabras("TZ:-", campos, 6, false);
  if (campos.Count() < 6) return false;
  int v[6];
  for (int i = 0; i < 6; ++i) v[i] = campos.Exists(i) ? campos[i].atoi() : 0;
  if (v[2] < 1 || v[2] > 31 || v[1] < 1 || v[1] > 12) return false;
  if (v[0] < 100) v[0] += v[0] < 51 ? 2000 : 1900;
  if (v[3] < 0 || v[3] > 23 || v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 60) return false;
  segundos = TTemps(v[0], v[1], v[2], v[3], v[4], v[5]).Unix_Seconds();
  return true;
}

void GPX_Root_Attributes(TItemXML& raiz) {
  raiz.Add_Child("xmlns", kNamespaceGPX, true);
  raiz.Add_Child("creator", "QuorvGPS", true);
  raiz.Add_Child("version", "1.1", true);
  raiz.Add_Child("xmlns:xsi", kNamespaceXSI, true);
  DString esquema(kNamespaceGPX);
  esquema += ' ';
  esquema += kEsquemaGPX;
  raiz.Add_Child("xsi:schemaLocation", esquema.c_str(), true);
}

void GPX_Metadata(TItemXML& raiz, double segundos, double lon1, double lat1, double lon2, double lat2) {
  TItemXML* metadata = raiz.New_Child("metadata");
  metadata->atributo = false;
  TItemXML* link = metadata->New_Child("link");
  link->atributo = false;
  link->Add_Child("href", "https://www.quorvgps.com", true);
  link->Add_Child("text", "QuorvGPS", false);
  metadata->Add_Child("time", GPX_Time_Text(segundos).c_str(), false);
  TItemXML* bounds = metadata->New_Child("bounds");
  bounds->atributo = false;
  bounds->Add_Child("maxlat", Seis_Decimales(lat2 > lat1 ? lat2 : lat1).c_str(), true);
  bounds->Add_Child("maxlon", Seis_Decimales(lon2 > lon1 ? lon2 : lon1).c_str(), true);
  bounds->Add_Child("minlat", Seis_Decimales(lat2 > lat1 ? lat1 : lat2).c_str(), true);
  bounds->Add_Child("minlon", Seis_Decimales(lon2 > lon1 ? lon1 : lon2).c_str(), true);
}

bool Read_XML_Elements(TXMLDocument& documento, TStringNomFitx const& nombre, VectorP<TElementoGPS>& elementos,
                       DString& error, TMonitorProc* monitor) {
  if (nombre.es_extension("KMZ")) return false;
  TCargaGPX carga;
  carga.elementos = &elementos;
  documento.usuario = &carga;
  documento.callback_open = Abre_Elemento;
  documento.callback_child = Hijo_Elemento;
  documento.callback_end = Fin_Elemento;
  TItemXML raiz;
  bool const ok = documento.Read_File(nombre, raiz, error, monitor);
  documento.callback_open = nullptr;
  documento.callback_child = nullptr;
  documento.callback_end = nullptr;
  documento.usuario = nullptr;
  if (!ok) return false;
  if (elementos.Count() == 0) {
    error = "QuorvGPS could not read any usefull data from ";
    error += nombre.c_str();
    return false;
  }
  return true;
}
