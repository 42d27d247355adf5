#include "engine/tracks/route_from_track.h"

#include <cmath>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/point_reducer.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/tracks/vol_gps.h"

namespace {

// 1 January 1990 UTC: earlier point times are no time.
constexpr double k1990 = 631152000.0;

// The walk finds the reduced points by time, so it needs times that every point has and that never go
// back; a track without them is timed anew. A track with rising times keeps its own.
bool Necesita_Tiempos(TVolGPS& track) {
  if (track.Has_No_Times() || track.Duration() < kDuracionMinimaRuta) return true;
  TPuntVol const* anterior = nullptr;
  for (int32_t i = 0; i < track.puntos.Count(); ++i) {
    TPuntVol const* p = track.Point(i);
    if (p == nullptr) continue;
    if (!(p->tiempo >= k1990)) return true;
    if (anterior != nullptr && Time_Less(p->tiempo, anterior->tiempo)) return true;
    anterior = p;
  }
  return false;
}

// The integer part of the target; not a number, or below 0, is 0.
int32_t Objetivo_Entero(double objetivo) {
  if (!std::isfinite(objetivo) || objetivo < 0.0) return 0;
  if (objetivo >= 2147483647.0) return 2147483647;
  return static_cast<int32_t>(objetivo);
}

// A new waypoint of the route at the point, with a copy of the point's attachments and, when they hold
// an icon, its file as the symbol name: the route shows what the track showed there. -1 when the route
// refuses it.
int32_t Nuevo_Punto(TRuta& ruta, TPuntVol const& p, DString const& nombre) {
  auto b = std::make_unique<TBaliza>(&ruta);
  b->posicion = p.posicion;
  b->nom = nombre;
  if (p.adjuntos != nullptr) {
    b->contenedor = new TContenedor(b.get());
    *b->contenedor = *p.adjuntos;
    TFitxCont* icono = p.adjuntos->Find_File(TFitxCont::kIcono);
    if (icono != nullptr) b->simbolo = icono->nom;
  }
  int32_t const i = ruta.Insert_Waypoint(b.get(), -1, false);
  if (i >= 0) b.release();
  return i;
}

std::unique_ptr<TPolilineaCoords> Nuevo_Tramo(TRuta& ruta, TPuntoCoord const* primero) {
  auto tramo = std::make_unique<TPolilineaCoords>(&ruta);
  if (primero != nullptr) tramo->puntos.Insert(new TPuntoCoord(*primero));
  return tramo;
}

// The waypoints and what belongs to them go; the route's own flags (modified, empty) are the
// caller's to set.
void Quita_Puntos(TRuta& ruta) {
  uint32_t const guardados = ruta.flags & (TElementoGPS::kFlagModificado | TElementoGPS::kFlagVacio);
  ruta.Vacia();
  ruta.flags = (ruta.flags & ~(TElementoGPS::kFlagModificado | TElementoGPS::kFlagVacio)) | guardados;
}

bool Construye(TVolGPS& track, TRuta& ruta, int32_t modo_tramos, double objetivo) {
  // The recording step adds points under the track's lock.
  TThreadBlockElem lectura(&track, BlockElem_Lectura);
  int32_t const total = track.puntos.Count();
  // The source: the track itself, or a copy of it timed at a steady speed from now.
  std::unique_ptr<TVolGPS> copia;
  TVolGPS* fuente = &track;
  if (Necesita_Tiempos(track)) {
    copia = std::make_unique<TVolGPS>(nullptr);
    copia->Copy_From(track, 0, total - 1);
    copia->Set_Times_From(TTemps64_UTC(Reloj_UTC_Ahora()), kVelocidadTiemposRuta);
    fuente = copia.get();
  }
  int32_t const n = Objetivo_Entero(objetivo);
  std::unique_ptr<TVolGPS> reducido;
  int32_t r = 0;
  if (n > 0) {
    reducido = std::make_unique<TVolGPS>(nullptr);
    reducido->Copy_From(*fuente, 0, fuente->puntos.Count() - 1);
    TPointReducer reductor{TReduceSource(reducido.get())};
    reductor.Reduce(n);
    r = reducido->puntos.Count();
  }

  TThreadBlockElem escritura(&ruta, BlockElem_Escritura);
  Quita_Puntos(ruta);
  int32_t const ultimo = fuente->puntos.Count() - 1;
  int32_t k = 1;
  int32_t baliza = -1;
  std::unique_ptr<TPolilineaCoords> tramo;
  for (int32_t i = 0; i <= ultimo; ++i) {
    TPuntVol const* p = fuente->Point(i);
    if (p == nullptr) continue;
    if (baliza < 0) {
      baliza = Nuevo_Punto(ruta, *p, DString("Start"));
      if (baliza < 0) return false;
      tramo = Nuevo_Tramo(ruta, nullptr);
    }
    tramo->puntos.Insert(new TPuntoCoord(p->posicion));
    DString nombre;
    if (p->adjuntos != nullptr) nombre = p->adjuntos->Get_Text();
    if (r > 0 && k < r) {
      TPuntVol const* q = reducido->Point(k);
      if (q != nullptr && Doubles_Less_Equal_Tolerance(q->tiempo, p->tiempo)) {
        if (nombre.IsEmpty()) nombre.Dsprintf("%d", k);
        ++k;
      }
    }
    if (i == ultimo) nombre = "End";
    if (nombre.IsEmpty()) continue;
    ruta.Set_Segment(tramo.release(), baliza, false);
    baliza = Nuevo_Punto(ruta, *p, nombre);
    if (baliza < 0) return false;
    tramo = Nuevo_Tramo(ruta, &p->posicion);
  }
  // The leg opened at "End" leads nowhere.
  tramo.reset();
  if (modo_tramos == kRutaTramosRectos) {
    for (int32_t i = 0; i < ruta.Numero(); ++i) {
      if (ruta.Existe(i)) ruta.Waypoint(i).Delete_Polyline();
    }
  }
  return true;
}

}  // namespace

bool Route_From_Track(TVolGPS* track, TRuta* ruta, int32_t modo_tramos, double objetivo) {
  if (track == nullptr || ruta == nullptr || !ruta->Editable()) return false;
  if (track->puntos.Count() == 0) return false;
  try {
    return Construye(*track, *ruta, modo_tramos, objetivo);
  } catch (TErrorTexto const&) {
    return false;
  }
}
