/*
 * Flies the camera from the view's centre to a target, which may be a moving element, within a
 * fixed time. Start decides whether a flight is worthwhile and fixes its duration, acceleration
 * and scales; each Step then advances position, speed and scale by the time elapsed since the
 * previous one. GetCoordsView hands the view the state that the last Step left, so Step has to run
 * before it in each frame. Stop, a lost target or the end of the time makes the flight inactive.
 */
#include "engine/viewer/transicionador_3d.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/zoom_scrolls.h"

namespace {

// Ground distances of flights: the ellipsoid series, the distance the user sees.
constexpr int kMetodoDistancia = 3;
// Bearings on the ellipsoid.
constexpr int kMetodoRumbo = 0;

// Milliseconds from a to b, negative when b is earlier (the tick wraps).
int32_t Ms_Entre(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a); }

// The screen distance between two points, or the off-screen distance when either cannot be shown.
double Pixeles_Entre(IDC_QuorvGPS& contexto, TPuntoCoord const& a, TPuntoCoord const& b) {
  // Points that cannot be shown count as far apart, so Start gives them a duration as for a long
  // way.
  TPointIG pa;
  TPointIG pb;
  if (!contexto.CoordToPixel(a, pa) || !contexto.CoordToPixel(b, pb)) return TTransicionador3D::kPixelesFuera;
  double const dx = static_cast<double>(pa.x) - pb.x;
  double const dy = static_cast<double>(pa.y) - pb.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Linear interpolation of a over b by t of T.
float Interpola(float a, float b, double t, double total) {
  if (!(total > 0.0)) return b;
  return static_cast<float>(((total - t) * a + t * b) / total);
}

}  // namespace

bool TTransicionador3D::Start(IDC_QuorvGPS& contexto, TElementoGPS* elemento, TPuntoCoord const& objetivo,
                              int32_t duracion_ms, float escala, float rotacion) {
  TPuntoCoord const centro = contexto.GetCenterCoord();
  double const d = centro.Distance(objetivo, kMetodoDistancia);
  // Written as a negation so that a distance that is not a number is refused too.
  if (!(d >= kDistanciaMinima)) return false;
  double const t = Pixeles_Entre(contexto, centro, objetivo) * kMsPorPixel;
  if (t < kDuracionMinimaMs) return false;
  // A duration below 1 asks for one derived from the screen distance; the limit is applied before
  // the conversion to a whole number.
  if (duracion_ms < 1) duracion_ms = static_cast<int32_t>(std::lround(std::min(t, static_cast<double>(kDuracionMaximaMs))));

  duracion = duracion_ms;
  distancia = static_cast<float>(d);
  media_distancia = static_cast<float>(d * 0.5);
  uint32_t const ahora = Tick_Vista();
  tick_inicio = tick_ultimo_paso = tick_inicio_copia = ahora;
  tick_fin = ahora + static_cast<uint32_t>(duracion);
  activo = true;
  posicion_camara = posicion_inicio = centro;
  posicion_objetivo = objetivo;
  velocidad = 0.0f;
  double const segundos = duracion / 1000.0;
  // Speeding up for half the time T covers half the way: d/2 = a(T/2)²/2, hence a = 4d/T². For d =
  // 1000 and T = 2 s, a is 1000 and the peak speed 1000.
  aceleracion = static_cast<float>(4.0 * d / (segundos * segundos));
  float const rumbo = centro.Bearing_To(objetivo, kMetodoRumbo);
  rumbo_camara = rumbo >= 0.0f ? rumbo : 0.0f;
  rotacion_objetivo = rotacion;

  escala_inicio = escala_objetivo = static_cast<float>(contexto.FocalScaleX(contexto.zoom_scale));
  modo_escala = 0;
  if (escala >= 1e-6f) {
    modo_escala = kEscalaObjetivo;
    escala_objetivo = static_cast<float>(contexto.FocalScaleX(escala));
  }
  // Both ends too close to the ground to show each other: the flight climbs to show both halves.
  if ((escala_inicio + escala_objetivo) * 0.5f < media_distancia) {
    modo_escala = kEscalaObjetivo | kEscalaMedia;
    escala_media = media_distancia;
  }
  // Until the first Step, GetCoordsView gives -1 as the scale.
  escala_actual = -1.0f;

  contexto.animation_tick = ahora;
  elemento_objetivo = elemento;
  return true;
}

void TTransicionador3D::Stop() {
  activo = false;
  elemento_objetivo = nullptr;
}

int32_t TTransicionador3D::Step(IDC_QuorvGPS& contexto) {
  if (!activo) return kInactivo;
  uint32_t const ahora = Tick_Vista();
  // The signed difference keeps this right when the tick counter wraps during the flight.
  int32_t const resto_ms = std::max(0, Ms_Entre(ahora, tick_fin));
  TPuntoCoord objetivo = posicion_objetivo;
  float rotacion = -10.0f;
  float escala_elemento = -1.0f;
  if (elemento_objetivo != nullptr) {
    float rumbo = -10.0f;
    bool rota = true;
    float v = -1.0f;
    int32_t tipo = 2;
    if (!elemento_objetivo->GetCoordsView(0, objetivo, rumbo, rota, v, tipo, 2, escala_elemento) ||
        !objetivo.Rellenado()) {
      // A target that stopped answering ends the flight where it is.
      Stop();
      return kInactivo;
    }
    // The target is read anew at each step, so the flight follows an element that moves.
    posicion_objetivo = objetivo;
    rotacion = rumbo;
  }
  if (rotacion > -0.5f) rotacion_objetivo = rotacion;

  if (resto_ms <= 0) {
    activo = false;
    // Lands exactly on the target, whatever small error the steps have added up.
    posicion_camara = objetivo;
    if (escala_elemento > 0.0f)
      escala_actual = escala_elemento;
    else if (modo_escala != 0)
      escala_actual = static_cast<float>(contexto.FocalScaleX(escala_objetivo));
    tick_ultimo_paso = ahora;
    elemento_objetivo = nullptr;
    return kTerminado;
  }

  double const d = std::max(0.0, posicion_camara.Distance(objetivo, kMetodoDistancia));
  double const dt = std::max(0, Ms_Entre(tick_ultimo_paso, ahora)) / 1000.0;
  double const r = resto_ms / 1000.0;
  double v = velocidad;
  if (resto_ms * 2 > duracion) {
    v += aceleracion * dt;
  } else {
    double const t = std::max(r, dt);
    // Solves d = vt + at²/2 for a, so that the remaining way fits the remaining time. With d =
    // 500, v = 1000 and t = 1 it gives -1000, which ends at speed 0. Solving it again at each step
    // absorbs uneven frames and a moving target; very close to the end the fixed braking avoids
    // dividing by almost nothing.
    double const a = t > 0.01 ? 2.0 * (d - v * t) / (t * t) : -static_cast<double>(aceleracion);
    v += a * dt;
  }
  double const paso = v * dt;
  float const rumbo = posicion_camara.Bearing_To(objetivo, kMetodoRumbo);
  // A negative bearing is not used; the camera keeps its last one.
  if (rumbo >= 0.0f) rumbo_camara = rumbo;
  TPuntoCoord nueva;
  posicion_camara.Move(nueva, rumbo_camara, paso);
  if (d > 0.001) {
    double const diferencia = posicion_camara.altitud - objetivo.altitud;
    // Height closes by the same share as the distance: 100 above the target with 500 to go, a step
    // of 50 descends 10.
    nueva.altitud = static_cast<float>(posicion_camara.altitud - diferencia / d * paso);
  }
  posicion_camara = nueva;
  velocidad = static_cast<float>(v);
  tick_ultimo_paso = ahora;

  if (modo_escala != 0) {
    double const transcurrido = duracion - resto_ms;
    float foco = escala_objetivo;
    if ((modo_escala & kEscalaMedia) != 0) {
      // The climb takes the first half and the descent the second, each interpolated over its own
      // half of the time.
      double const mitad = duracion * 0.5;
      foco = transcurrido < mitad ? Interpola(escala_inicio, escala_media, transcurrido, mitad)
                                  : Interpola(escala_media, escala_objetivo, transcurrido - mitad, mitad);
    } else {
      foco = Interpola(escala_inicio, escala_objetivo, transcurrido, duracion);
    }
    escala_actual = static_cast<float>(contexto.FocalScaleX(foco));
  }
  return kVolando;
}

bool TTransicionador3D::GetCoordsView(int32_t /*punto*/, TPuntoCoord& posicion, float& rumbo, bool& rota,
                                      float& /*velocidad_sal*/, int32_t& tipo_camara_sal, int32_t /*modo*/,
                                      float& escala) {
  posicion = posicion_camara;
  // The view gets the target's rotation, not the flight's bearing, and the speed argument is left
  // unwritten.
  rumbo = rotacion_objetivo;
  rota = false;
  tipo_camara_sal = tipo_camara;
  escala = modo_escala != 0 ? escala_actual : -1.0f;
  return activo;
}
