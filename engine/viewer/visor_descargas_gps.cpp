// What the viewer does around a transfer from the GPS receiver: the port is taken from the live
// position reader for the transfer and given back after it, and the data received is added.

#include <atomic>

#include "engine/base/color_ig.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/thread_comm.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// Numbers the downloaded waypoint files of the process.
std::atomic<int32_t> g_descargas_balizas{1};

// Frees the port: stops the live sources when they run; whether they ran.
// Message-box answers and flags.
constexpr int32_t kRespuestaSi = 6;
constexpr uint32_t kFlagsSiNo = 4;
constexpr uint32_t kFlagsInformacion = 64;
// Language lines of section "Vuelos".
constexpr int32_t kLineaPartir = 53;
constexpr int32_t kLineaRecortar = 122;
constexpr int32_t kLineaTruncado = 224;

DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

// The name is already used: by a track of the collection, or by a file (relative names in the data
// folder).
bool Nombre_Ocupado(TDatos_QuorvGPS& datos, DString const& nombre) {
  if (datos.tracks.Find_By_Name(nombre.c_str()) >= 0) return true;
  TStringNomFitx fichero(nombre.c_str());
  if (!fichero.Path_Absoluto()) fichero.Set_Path_y_Fitx(TConfig::Global().Get_Data_Folder().c_str(), nombre.c_str());
  return fichero.Verifica_Existencia_Archivo_1();
}

// Names the track after its date with the first free sequence number from `numero` on; the number it
// took.
int32_t Nombra_Por_Fecha(TDatos_QuorvGPS& datos, TVolGPS& track, int32_t numero) {
  for (;;) {
    track.nom = "";
    track.Name_New_Log(numero, nullptr);
    if (numero >= TVisor_QuorvGPSPocket::kMaxNumeroDescarga || !Nombre_Ocupado(datos, DString(track.nom.c_str())))
      return numero;
    ++numero;
  }
}

}  // namespace

void TVisor_QuorvGPSPocket::Download_GPS_Waypoints() {
  if (datos_pocket == nullptr) return;
  bool const corrian = Stop_Live_Sources();
  // The transfer fills a file of its own: the user's waypoints, which may not be saved, are only
  // replaced once the transfer has succeeded.
  TBalizas recibidas(nullptr);
  bool const bien = datos_pocket->Comm_GPS().Download_Waypoints(recibidas);
  if (bien) {
    TBalizas& usuario = datos_pocket->Get_User_Waypoints();
    usuario.Vacia();
    usuario.Merge_From(recibidas);
    DString nombre(TIdiomaDefGPS::Texto('L', 11));
    nombre << " ";
    nombre.strcatnum(g_descargas_balizas.fetch_add(1));
    usuario.nom = nombre.c_str();
    usuario.flags |= TElementoGPS::kFlagVacio;
    Refresh_View(true, nullptr);
  }
  if (corrian) Restart_MovingMap();
}

void TVisor_QuorvGPSPocket::Download_GPS_Routes() {
  if (estado != kEstadoNinguno || datos_pocket == nullptr) return;
  bool const corrian = Stop_Live_Sources();
  VectorP<TBalizasBase> recibidas(0, 10, false);
  bool const bien = datos_pocket->Comm_GPS().Download_Routes(recibidas);
  for (int32_t i = 0; i < recibidas.Count(); ++i) {
    if (!recibidas.Exists(i)) continue;
    TBalizasBase* ruta = &recibidas[i];
    if (bien) {
      ruta->TeModifique();
      datos_pocket->rutas.Insert_Child(ruta, -1);
    } else {
      delete ruta;
    }
  }
  Refresh_View(true, nullptr);
  if (corrian) Restart_MovingMap();
}

void TVisor_QuorvGPSPocket::Download_GPS_Tracks() {
  if (datos_pocket == nullptr) return;
  bool const corrian = Stop_Live_Sources();
  // The progress track: shown in the collection while the points arrive.
  auto* progreso = new TVolGPS(&datos_pocket->tracks);
  progreso->nom = "";
  progreso->Apply_Default_Header();
  progreso->descargando = true;
  progreso->color = TColoresIG::F_LtRed();
  tracks_descargados.Insert(progreso);
  datos_pocket->tracks.Add_Child(progreso, -1);
  bool const bien = datos_pocket->Comm_GPS().Download_Tracks(tracks_descargados, true);
  VectorP<TElementoGPS>& hijos = datos_pocket->tracks.hijos;
  int32_t const sitio = hijos.Find(progreso);
  if (sitio >= 0) hijos.Remove_At(sitio - hijos.Base());
  Process_Downloaded_Tracks(bien);
  if (corrian) Restart_MovingMap();
}

void TVisor_QuorvGPSPocket::Process_Downloaded_Tracks(bool bien) {
  if (datos_pocket == nullptr) {
    tracks_descargados.Clear(true);
    return;
  }
  TDatos_QuorvGPS& datos = *datos_pocket;
  VectorP<TVolGPS>& lista = tracks_descargados;
  for (int32_t i = lista.Base() + lista.Count() - 1; i >= lista.Base(); --i) {
    if (!lista.Exists(i)) continue;
    if (!bien || lista[i].puntos.Count() == 0) lista.Delete_At(i);
  }
  int32_t vivos = 0;
  bool truncado = false;
  for (int32_t i = lista.Base(); i < lista.Base() + lista.Count(); ++i) {
    if (!lista.Exists(i)) continue;
    ++vivos;
    truncado = truncado || lista[i].truncado;
  }
  if (vivos == 0) {
    lista.Clear(true);
    Request_Repaint();
    return;
  }
  if (truncado) datos.MessageBox(TIdiomaDefGPS::Texto('I', kLineaTruncado).c_str(), Titulo().c_str(), kFlagsInformacion, 0);

  bool hay_pausas = false;
  for (int32_t i = lista.Base(); i < lista.Base() + lista.Count(); ++i) {
    if (!lista.Exists(i)) continue;
    TVolGPS& t = lista[i];
    t.descargando = false;
    if (!t.zona_propia) t.Set_Time_Zone(TDifTemps(-Time_Zone_Offset()));
    t.flags |= TElementoGPS::kFlagVacio;
    hay_pausas = hay_pausas || t.Has_Long_Gap();
  }
  bool partir = false;
  if (hay_pausas) {
    partir = datos.MessageBox(TIdiomaDefGPS::Texto('I', kLineaPartir).c_str(), Titulo().c_str(), kFlagsSiNo, 0) ==
             kRespuestaSi;
  }

  // The working list runs from the last downloaded track to the first.
  VectorP<TElementoGPS> trabajo(0, 10, true);
  for (int32_t i = lista.Base() + lista.Count() - 1; i >= lista.Base(); --i) {
    if (!lista.Exists(i)) continue;
    TVolGPS* t = &lista[i];
    lista.Remove_At(i - lista.Base());
    if (partir) {
      t->Split_At_Time_Gaps(trabajo);
      delete t;
    } else {
      trabajo.Insert(t);
    }
  }
  lista.Clear(true);

  bool hay_recorte = false;
  TTempsLocal dia_anterior;
  int32_t numero_anterior = 0;
  for (int32_t j = 0; j < trabajo.Count(); ++j) {
    auto& t = static_cast<TVolGPS&>(trabajo[trabajo.Base() + j]);
    TTempsLocal const dia = t.Local_Start_Time();
    // Tracks of one day follow each other's numbers: two of them never get the same name.
    int32_t const desde = j > 0 && dia.Same_Date(dia_anterior) ? numero_anterior + 1 : 1;
    numero_anterior = Nombra_Por_Fecha(datos, t, desde);
    dia_anterior = dia;
    hay_recorte = hay_recorte || (t.Can_Trim() && !t.Has_Signature());
  }
  // Declining the split already said how the tracks are wanted: they are trimmed without asking.
  bool recortar = true;
  if (hay_recorte && !(hay_pausas && !partir)) {
    recortar = datos.MessageBox(TIdiomaDefGPS::Texto('I', kLineaRecortar).c_str(), Titulo().c_str(), kFlagsSiNo, 0) ==
               kRespuestaSi;
  }
  for (int32_t j = 0; j < trabajo.Count(); ++j) {
    auto& t = static_cast<TVolGPS&>(trabajo[trabajo.Base() + j]);
    if (recortar && !t.Has_Signature()) t.Trim_Stationary_Ends(false);
  }
  for (int32_t j = trabajo.Count() - 1; j >= 0; --j) {
    if (static_cast<TVolGPS&>(trabajo[trabajo.Base() + j]).puntos.Count() < 2) trabajo.Delete_At(trabajo.Base() + j);
  }
  while (trabajo.Count() > 0) {
    auto* t = static_cast<TVolGPS*>(&trabajo[trabajo.Base()]);
    trabajo.Remove_At(0);
    if (t->linea_firma.IsEmpty()) t->Set_Placeholder_Signature();
    datos.tracks.Add_Child(t, -1);
  }
  Refresh_View(false, nullptr);
}
