// What a GPS plug-in hands the plug-in protocol: the capability record and its speed text, the version
// text, item records of every kind with any size word and any numbers, and real-time sentences. A
// plug-in record without a library stands for the plug-in, its entries bound to functions here that
// play the fuzzer's bytes back. Whatever comes, nothing is read past a record's size word or a text's
// bound, kept positions are numbers, and speeds are positive.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/protocolo_externo.h"
#include "engine/gps/puerto_com.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// The input being played back, read front to back.
struct Lector {
  uint8_t const* d = nullptr;
  size_t n = 0;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *d++;
  }
  // A run of bytes as a terminated text, as the plug-in contract gives texts.
  std::string Texto() {
    size_t largo = Byte();
    largo = largo * 8 + Byte();
    if (largo > n) largo = n;
    std::string t(reinterpret_cast<char const*>(d), largo);
    d += largo;
    n -= largo;
    return t.c_str();
  }
  template <class T>
  T Valor() {
    T v{};
    size_t k = sizeof v < n ? sizeof v : n;
    std::memcpy(&v, d, k);
    d += k;
    n -= k;
    return v;
  }
};

Lector g_lector;
// A deque: the texts handed out must stay where they are while more are kept.
std::deque<std::string> g_textos;

char const* Guarda(std::string t) {
  g_textos.push_back(std::move(t));
  return g_textos.back().c_str();
}

int32_t Capacidades(char const*, TPlugInGPSCapabilities* c) {
  for (int i = 0; i < 12; ++i) reinterpret_cast<uint8_t*>(c)[4 + i] = g_lector.Byte();
  c->speeds = g_lector.Byte() & 1 ? Guarda(g_lector.Texto()) : nullptr;
  c->default_speed = g_lector.Valor<int32_t>();
  c->speeds_text = Guarda(g_lector.Texto());
  return 1;
}

int32_t Abre(char const*, TPlugInGPSConnection*, TPlugInStringCallback*) { return 1; }
int32_t Cierra(TPlugInGPSConnection*) { return 1; }

int32_t Version(TPlugInGPSConnection*, TPlugInStringCallback* texto, TPlugInStringCallback*) {
  std::string t = g_lector.Texto();
  texto->set(texto, t.c_str());
  return 1;
}

// Items of the transfer's kind (or, one in four, of another), each in a buffer exactly as long as its
// size word says, so that reading past it is an over-read the sanitizer sees.
void Envia_Items(TPlugInGPSTransfer* t) {
  while (g_lector.n > 0) {
    uint8_t const cual = g_lector.Byte();
    int32_t kind = cual & 3 ? t->kind == QUORV_PLUGIN_GPS_TRACKS ? (cual & 4 ? QUORV_PLUGIN_GPS_ITEM_TRACK
                                                                            : QUORV_PLUGIN_GPS_ITEM_TRACK_POINT)
                                                                : t->kind
                            : (cual >> 4);
    size_t tam = 0;
    switch (kind) {
      case QUORV_PLUGIN_GPS_ITEM_TRACK_POINT: tam = sizeof(TPlugInGPSTrackPoint); break;
      case QUORV_PLUGIN_GPS_ITEM_WAYPOINT: tam = sizeof(TPlugInWaypoint); break;
      case QUORV_PLUGIN_GPS_ITEM_TRACK: tam = sizeof(TPlugInGPSTrack); break;
      default: tam = 16; break;
    }
    // One in eight records is short.
    if ((cual & 0x38) == 0x38) tam = g_lector.Byte() % tam;
    if (tam < sizeof(int32_t)) tam = sizeof(int32_t);
    std::vector<uint8_t> bloque(tam);
    for (size_t i = 0; i < tam; ++i) bloque[i] = g_lector.Byte();
    int32_t size = static_cast<int32_t>(tam);
    std::memcpy(bloque.data(), &size, sizeof size);
    if (kind == QUORV_PLUGIN_GPS_ITEM_WAYPOINT && tam == sizeof(TPlugInWaypoint)) {
      auto* w = reinterpret_cast<TPlugInWaypoint*>(bloque.data());
      w->name = cual & 0x40 ? Guarda(g_lector.Texto()) : nullptr;
      w->description = Guarda(g_lector.Texto());
      w->symbol = Guarda(g_lector.Texto());
    }
    t->item(t->user, kind, bloque.data());
  }
}

int32_t Descarga(TPlugInGPSConnection*, int32_t, TPlugInGPSTransfer* t, TMonitorProcessPlugIn*,
                 TPlugInStringCallback* error) {
  Envia_Items(t);
  error->set(error, "done");
  return 1;
}

int32_t Lista(TPlugInGPSConnection*, TPlugInGPSTransfer* t, TMonitorProcessPlugIn*, TPlugInStringCallback*) {
  Envia_Items(t);
  return 1;
}

int32_t Tiempo_Real(TPlugInGPSConnection*, TPlugInStringCallback* datos, int32_t, TPlugInStringCallback* error) {
  if (g_lector.n == 0) return 0;
  // "Nothing yet" costs the reading a pause, so it comes rarely; never for ever, since the playback
  // ends when the bytes do.
  uint8_t const b = g_lector.Byte();
  int32_t const codigo = b == 2 ? 2 : b < 32 ? 0 : b < 40 ? 7 : 1;
  std::string t = g_lector.Texto();
  (codigo == 0 ? error : datos)->set(codigo == 0 ? error : datos, t.c_str());
  return codigo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  quorv_fuzz::Carga_Wgs84();
  g_lector = Lector{data + 1, size - 1};
  g_textos.clear();
  TFormatMapaPlugIn plugin;
  plugin.entradas.GPS_GetProtocolData = Capacidades;
  plugin.entradas.GPS_Open = Abre;
  plugin.entradas.GPS_Close = Cierra;
  plugin.entradas.GPS_GetVersion = Version;
  plugin.entradas.GPS_GetTrackList = Lista;
  plugin.entradas.GPS_Download_Data = Descarga;
  plugin.entradas.GPS_GetRealTimeData = Tiempo_Real;
  TProtocolo_Externo p("Fuzz|fuzz");
  p.Plugin = &plugin;
  TPuertoCom port;

  switch (data[0] % 5) {
    case 0: {
      std::vector<int32_t> v;
      int32_t defecto = 0;
      DString texto;
      p.Get_Baud_Rates(v, defecto, texto);
      for (int32_t s : v) {
        if (s <= 0) std::abort();
      }
      if (std::strlen(texto.c_str()) > QUORV_PLUGIN_GPS_TEXT_BOUND) std::abort();
      (void)p.Can_Upload_Tracks();
      break;
    }
    case 1: {
      DString nombre, a, b, c;
      DString* textos[3] = {&a, &b, &c};
      int32_t producto = 0;
      TErrorPr error;
      // With the identify byte off the first question reads no bytes; Identify is asked directly.
      if (p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, textos, false, error)) {
        p.Identify(nullptr, nombre, port, producto, nullptr, false, textos, 0, error);
      }
      break;
    }
    case 2: {
      TErrorPr error;
      DString nombre;
      int32_t producto = 0;
      if (!p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error)) break;
      TListaVolGPS tracks(2, 2, true);
      TTracksDisp elegido("x", 1);
      try {
        p.Download_Tracks(nullptr, tracks, port, nullptr, false, &elegido);
      } catch (TErrorPr const&) {
      }
      for (int32_t i = 0; i < tracks.Count(); ++i) {
        for (int32_t k = 0; k < tracks[i].Num_Points(); ++k) {
          if (!tracks[i].Point(k)->posicion.Rellenado() || !std::isfinite(tracks[i].Point(k)->tiempo)) std::abort();
        }
      }
      break;
    }
    case 3: {
      TErrorPr error;
      DString nombre;
      int32_t producto = 0;
      if (!p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error)) break;
      if (data[0] & 8) {
        TVectorTracksDisp lista;
        p.Get_Track_List(nullptr, lista);
        break;
      }
      TBalizas lista;
      lista.tipo_lista = TBalizas::kSinNombreDefecto;
      try {
        p.Download_Waypoints(nullptr, lista, port, nullptr);
      } catch (TErrorPr const&) {
      }
      for (int32_t i = 0; i < lista.Numero(); ++i) {
        if (!lista.Waypoint(i).posicion.Rellenado()) std::abort();
        if (std::strlen(lista.Waypoint(i).nom.c_str()) > QUORV_PLUGIN_GPS_TEXT_BOUND) std::abort();
      }
      break;
    }
    default: {
      TErrorPr error;
      DString nombre;
      int32_t producto = 0;
      if (!p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error)) break;
      while (g_lector.n > 0) {
        TListaDatosGPS fijos;
        TErrorPr e;
        p.Pregunta_Datos_Actual(fijos, port, nullptr, 0, e, 0);
      }
      break;
    }
  }
  p.Disconnect(port);
  return 0;
}
