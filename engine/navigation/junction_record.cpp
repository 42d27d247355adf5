/*
 * Gives the manoeuvre code of one route node from the links that meet there. Classify_Manoeuvre
 * first settles roundabouts and marked runs from the caller's flags, then fills a TJunctionRecord
 * and passes it through three steps: continuation, angles, direction. Each step reads what the one
 * before left in the record, so their order is fixed, and a 0 from either of the first two ends
 * the chain. A count of blocked side links travels along and can still yield a code when the steps
 * find nothing to tell.
 */
#include "engine/navigation/junction_record.h"

#include <cmath>
#include <cstring>

#include "engine/geo/punto_coord.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"

namespace cm = codigo_maniobra;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGradosPorRadian = 57.295776;
// Below this the unit vectors of the ways out cancel out.
constexpr double kSumaNula = 1e-6;

// Road classes the rules name.
constexpr int32_t kClaseNoRuteable = 0;
constexpr int32_t kClaseAutopista = 2;
constexpr int32_t kClaseRotonda = 3;
constexpr int32_t kClasePeaje = 6;

// Classes 2 and 6 count as one kind, so passing from one to the other neither enters nor leaves a
// motorway.
bool Es_Autopista(int32_t clase) { return clase == kClaseAutopista || clase == kClasePeaje; }

// With bearings turned into vectors this way, a positive cross product of two of them means that
// the second lies to the right of the first; the side tests below rest on it.
vector2D Unitario(double rumbo) { return vector2D(std::cos(rumbo), std::sin(rumbo)); }

// The graded turn to one side: a bear below 40 degrees, a turn below 120, else a sharp turn.
int32_t Grado(float a, bool derecha) {
  if (a < 40.0f) return derecha ? cm::kLigeraDerecha : cm::kLigeraIzquierda;
  if (a < 120.0f) return derecha ? cm::kDerecha : cm::kIzquierda;
  return derecha ? cm::kCerradaDerecha : cm::kCerradaIzquierda;
}

// Counts links with a speed code of 1 or more, the one towards the previous node included if it
// has such a code.
int32_t Enlaces_Usables(TVistaNodo const& v) {
  int32_t n = 0;
  for (int32_t k = 0; k < v.enlaces; ++k)
    if (TRedMapa::Link_Speed_Code(v.registro, k, v.aristas) >= 1) ++n;
  return n;
}

// Into a roundabout: clockwise when the ring's other link lies to the right of the link into it.
int32_t Entrada_Rotonda(TRoutingEngine& motor, TVistaNodo const& v, int32_t nodo, int32_t siguiente) {
  // Where the ring's direction cannot be worked out, for want of edges, a position or a bearing,
  // the entry falls back to kEntraRotonda.
  if (v.aristas == nullptr) return cm::kEntraRotonda;
  for (int32_t k = 0; k < v.enlaces; ++k) {
    int32_t const destino = motor.Link_Target(v, k);
    // A link into a missing network has no position to take a bearing to.
    if (destino == 0 || destino == siguiente) continue;
    if (TRedMapa::Edge_Class(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k))) != kClaseRotonda)
      continue;
    TPuntoCoord a, b, c;
    if (!motor.Node_Coordinate(nodo, a) || !motor.Node_Coordinate(siguiente, b) || !motor.Node_Coordinate(destino, c))
      return cm::kEntraRotonda;
    float const rb = a.Bearing_To(b, 0), rc = a.Bearing_To(c, 0);
    if (rb < 0.0f || rc < 0.0f) return cm::kEntraRotonda;
    // The first other ring link found decides; later ones are not looked at.
    return vector2D::Cross(Unitario(rb), Unitario(rc)) > 0.0 ? cm::kEntraRotondaHoraria : cm::kEntraRotonda;
  }
  return cm::kEntraRotonda;
}

// The first link to the node over the road (any road for -1); -1 when none. Targets are compared
// as global identifiers, so links over a network crossing and the stop node's links past the
// seventh are found as well.
int32_t Enlace_Hacia(TJunctionRecord const& r, int32_t destino, int32_t carretera) {
  // 0 stands for a link without a target, so looking for it would match any such link.
  if (destino == 0) return -1;
  for (int32_t k = 0; k < r.Cuenta(); ++k) {
    if (r.enlaces[static_cast<size_t>(k)].destino != destino) continue;
    if (carretera >= 0 &&
        TRedMapa::Edge_Road_Id(TRedMapa::Edge(r.vista.aristas, TRedMapa::Link_Edge_Index(r.vista.registro, k))) !=
            carretera)
      continue;
    return k;
  }
  return -1;
}

}  // namespace

// Fills the record for one node and reads target, speed code and class of each link. On false only
// the engine and the view are set, so the record must not be classified.
bool TJunctionRecord::Prepara(TRoutingParams& parametros, TVistaNodo const& v, int32_t a, int32_t p, int32_t b,
                              int32_t carretera_p, int32_t carretera_a) {
  motor = &parametros.Engine;
  vista = v;
  if (vista.registro == nullptr || vista.aristas == nullptr) return false;
  nodo = a;
  previo = p;
  siguiente = b;
  carretera_previa = carretera_p;
  carretera = carretera_a;
  peaton = (parametros.Mask & TRoutingParams::kBitAPie) != 0;
  enlaces.assign(static_cast<size_t>(vista.enlaces), TEnlace());
  for (int32_t k = 0; k < vista.enlaces; ++k) {
    TEnlace& e = enlaces[static_cast<size_t>(k)];
    e.destino = motor->Link_Target(vista, k);
    e.velocidad = TRedMapa::Link_Speed_Code(vista.registro, k, vista.aristas);
    e.clase = TRedMapa::Edge_Class(TRedMapa::Edge(vista.aristas, TRedMapa::Link_Edge_Index(vista.registro, k)));
  }
  return true;
}

bool TJunctionRecord::Es_Parada() const { return nodo == TRoutingEngine::kNodoParada; }

// Links numbered 8 or higher are not looked up and answer 3, which is neither a barred turn (0)
// nor the marked continuation (2). Negative indices are not caught here: callers must have found
// both links first.
int32_t TJunctionRecord::Turn_Value(int32_t desde, int32_t hacia) const {
  if (desde >= 8 || hacia >= 8) return 3;
  return TRedMapa::Turn_Allowed(vista.registro, desde, hacia);
}

// Degrees from u0 to v0, positive to the right. The arcsine alone reaches only 90, so a negative
// dot product folds the angle over: bearings 0 and 120 degrees give a cross of 0.866, hence 60,
// then 180 - 60 = 120; bearing 240 gives -120.
float Signed_Angle(vector2D const& u0, vector2D const& v0) {
  vector2D u = u0, v = v0;
  u.Normalize();
  v.Normalize();
  float const c = static_cast<float>(vector2D::Cross(u, v));
  // Written as a negated range test so that a NaN also ends here with 0.
  if (!(c >= -1.0f && c <= 1.0f)) return 0.0f;
  double a = std::fabs(std::asin(static_cast<double>(c))) * kGradosPorRadian;
  if (vector2D::Dot(u, v) < 0.0) a = 180.0 - a;
  if (c < 0.0f) a = -a;
  return static_cast<float>(a);
}

// Groups layers that count as equally important; a lower rank is a bigger road. Layers 3 and 4
// both give 3, so neither is smaller than the other, while 5 gives 6 and is smaller than both.
int32_t Layer_Rank(int32_t capa) {
  switch (capa) {
    case 0:
    case 1: return 0;
    case 2: return 2;
    case 3:
    case 4: return 3;
    case 5:
    case 6:
    case 7: return 6;
    default: return capa;
  }
}

// Returns 0 when the route simply carries on or cannot be judged, and 1 when the angles must
// decide. It also leaves bearings, layers and the motorway flags for the later steps.
int32_t Classify_Continuation(TJunctionRecord& r) {
  r.continuacion = -1;
  r.entra_autopista = r.sale_autopista = r.salida_clase_0 = false;
  r.llegada = Enlace_Hacia(r, r.previo, r.carretera_previa);
  r.salida = Enlace_Hacia(r, r.siguiente, r.carretera);
  auto E = [&](int32_t k) -> TJunctionRecord::TEnlace& { return r.enlaces[static_cast<size_t>(k)]; };
  // With no link found for the way in or the way out there is nothing to measure. The blocked side
  // links are still counted, because Classify_Manoeuvre turns a count above 0 into
  // kLateralesApartados.
  if (r.llegada < 0 || r.salida < 0) {
    r.bloqueados = 0;
    for (int32_t k = 0; k < r.Cuenta(); ++k)
      if (r.Lateral(k) && !r.peaton && !r.Usable(k)) ++r.bloqueados;
    return 0;
  }
  int32_t const clase_llegada = E(r.llegada).clase, clase_salida = E(r.salida).clase;
  r.entra_autopista = !Es_Autopista(clase_llegada) && Es_Autopista(clase_salida);
  r.sale_autopista = Es_Autopista(clase_llegada) && !Es_Autopista(clase_salida);
  r.valor_giro = r.Turn_Value(r.llegada, r.salida);
  r.salida_clase_0 = clase_salida == kClaseNoRuteable;
  // The network marks the natural continuation: nothing to tell.
  if (!r.salida_clase_0 && r.valor_giro == 2) return 0;
  if (r.entra_autopista) return 0;

  r.laterales = r.bloqueados = 0;
  r.via_rapida = false;
  r.nombre_llegada = r.nombre_salida = -1;
  for (int32_t k = 0; k < r.Cuenta(); ++k) {
    TJunctionRecord::TEnlace& e = E(k);
    e.rumbo = 0.0f;
    if (e.destino == 0) continue;
    // These keep the last link to each node, whatever its road, while llegada and salida are the
    // first over the given road; with parallel links the two can differ.
    if (e.destino == r.previo) r.nombre_llegada = k;
    if (e.destino == r.siguiente) r.nombre_salida = k;
    int32_t capa = -1;
    r.motor->Link_Bearing(r.vista, k, e.rumbo, &e.nombre, &capa);
    e.capa = capa < 0 ? TJunctionRecord::kCapaSinForma : capa;
  }
  TJunctionRecord::TEnlace const& llegada = E(r.llegada);
  TJunctionRecord::TEnlace const& salida = E(r.salida);
  for (int32_t k = 0; k < r.Cuenta(); ++k) {
    if (!r.Lateral(k)) continue;
    // On foot no link is blocked and no turn is barred; otherwise an unusable side link is only
    // counted as blocked, and a barred one is left out of laterales.
    if (!r.peaton && !r.Usable(k)) {
      ++r.bloqueados;
      continue;
    }
    int32_t const valor = r.Turn_Value(r.llegada, k);
    if (valor == 2) r.continuacion = k;
    if (valor == 0 && !r.peaton) continue;
    ++r.laterales;
    TJunctionRecord::TEnlace const& e = E(k);
    if ((llegada.capa == 0 && llegada.clase == 0) || (salida.capa == 0 && salida.clase == 0) ||
        (e.capa < 2 && salida.capa < 2 && e.clase != 0))
      r.via_rapida = true;
  }

  int32_t respuesta = 1;
  if (r.laterales == 0 || r.nombre_llegada < 0 || r.nombre_salida < 0) {
    respuesta = 0;
  } else {
    DString const& nombre = E(r.nombre_llegada).nombre;
    // The network names no continuation, so the road's name is tried: a link with the same name
    // and a rank no smaller in importance than the way in.
    if (r.continuacion < 0 && !nombre.IsEmpty() && !r.via_rapida && (r.valor_giro == 2 || r.valor_giro == 3)) {
      int32_t const rango = Layer_Rank(E(r.nombre_llegada).capa);
      int32_t contados = 0, recordado = -1;
      for (int32_t k = 0; k < r.Cuenta(); ++k) {
        if (k == r.nombre_llegada) continue;
        TJunctionRecord::TEnlace const& e = E(k);
        if (std::strcmp(e.nombre.c_str(), nombre.c_str()) != 0 || Layer_Rank(e.capa) > rango) continue;
        ++contados;
        r.continuacion = k;
        if (r.Es_Parada() && recordado < 0 && k == r.nombre_salida) recordado = k;
      }
      // The stop node of a run has links back onto the run's road on both sides: the way out wins.
      if (r.Es_Parada() && recordado >= 0) {
        r.continuacion = recordado;
        contados = 1;
      }
      // Two or more links with the name leave it open which one continues the road.
      if (contados > 1) r.continuacion = -1;
      // Both bearings point away from the node, so straight on means they differ by pi. A way in
      // at 180 degrees and a way out at 20 differ by 160, 20 off, and the continuation stands; a
      // way out at 90 is 90 off, past the 45 allowed, and it is dropped.
      double const diferencia = std::fabs(static_cast<double>(llegada.rumbo) - static_cast<double>(salida.rumbo));
      if (std::fabs(diferencia - kPi) > kPi / 4) r.continuacion = -1;
      DString const& nombre_salida = E(r.nombre_salida).nombre;
      if (!nombre.IsEmpty() && !nombre_salida.IsEmpty() && llegada.capa < 2 && salida.capa < 2)
        r.via_rapida = std::strcmp(nombre.c_str(), nombre_salida.c_str()) != 0;
    }
    // The route follows the continuation, so there is nothing to tell, unless the way out has
    // class 0.
    if (!r.salida_clase_0 && r.continuacion == r.nombre_salida) respuesta = 0;
  }
  // Names serve only this step.
  for (TJunctionRecord::TEnlace& e : r.enlaces) e.nombre.Vacia();
  return respuesta;
}

// Measures each link against the direction of travel (giro) and against the mean of the ways out
// (horquilla), then counts the side links again by angle. It changes the way in's bearing in
// place, so it may run only once after each Classify_Continuation.
int32_t Classify_Angles(TJunctionRecord& r) {
  if (r.llegada < 0 || r.salida < 0) return 0;
  auto E = [&](int32_t k) -> TJunctionRecord::TEnlace& { return r.enlaces[static_cast<size_t>(k)]; };
  TJunctionRecord::TEnlace& llegada = E(r.llegada);
  // The stored bearing looks back to the previous node; half a turn makes it the direction of
  // travel.
  llegada.rumbo = llegada.rumbo + 3.1415927f;
  r.llegada_v = Unitario(llegada.rumbo);
  r.salida_v = Unitario(E(r.salida).rumbo);
  vector2D suma;
  for (int32_t k = 0; k < r.Cuenta(); ++k) {
    if (k == r.llegada || !r.Con_Destino(k)) continue;
    bool const cuenta = r.peaton || (r.Usable(k) && r.Turn_Value(r.llegada, k) != 0);
    // The way out always enters the mean, even where its own turn is barred, since the route takes
    // it.
    if (!cuenta && k != r.salida) continue;
    suma = suma + Unitario(E(k).rumbo);
  }
  // A mean pointing backwards is turned round, so that horquilla is measured from an axis that
  // leads ahead.
  if (std::fabs(Signed_Angle(suma, r.llegada_v)) > 90.0f) suma = suma * -1.0;
  // Two branches met from the stem of a T, exactly opposite, cancel out: the way in is the mean. Float
  // bearings hold a direction to within 2.4e-7 radians, so exactly opposite branches leave a sum that
  // short at most, pointing nowhere in particular.
  if (suma.Length() < kSumaNula || !suma.Normalize()) suma = r.llegada_v;
  r.media = suma;
  for (int32_t k = 0; k < r.Cuenta(); ++k) {
    vector2D const u = Unitario(E(k).rumbo);
    // Travelling at 0 degrees with branches at 0 and 60, the mean is 30: the branch at 60 gets
    // horquilla 30 and giro 60, the one at 0 gets -30 and 0.
    E(k).horquilla = Signed_Angle(r.media, u);
    E(k).giro = Signed_Angle(r.llegada_v, u);
  }
  llegada.giro = 0.0f;
  float const giro_salida = E(r.salida).giro;
  r.laterales = r.a_izquierda = r.a_derecha = r.de_frente = 0;
  for (int32_t k = 0; k < r.Cuenta(); ++k) {
    if (!r.Lateral(k)) continue;
    if (!r.peaton && (r.Turn_Value(r.llegada, k) == 0 || !r.Usable(k))) continue;
    float const g = E(k).giro;
    // While the way out runs nearly straight, side links at 90 degrees or more are no rival to it.
    // With a way out at 10 degrees one at 100 is ignored; with a way out at 50 it counts.
    if (!(std::fabs(g) < 90.0f || std::fabs(giro_salida) >= 30.0f)) continue;
    ++r.laterales;
    if (g < -5.0f)
      ++r.a_izquierda;
    else if (g > 5.0f)
      ++r.a_derecha;
    else
      ++r.de_frente;
  }
  if (r.laterales == 0 || r.llegada == r.salida || giro_salida == 0.0f) return 0;
  // Keeps a turn of 75 degrees or more from being lost: if the direction step then finds no code,
  // the raised count makes Classify_Manoeuvre answer kLateralesApartados, which Settle_Junctions
  // judges by the shape of the route.
  if (std::fabs(giro_salida) >= 75.0f) r.bloqueados += r.laterales;
  return 1;
}

// Turns the measured angles into a code. The rules are tried in order and the first that fits
// wins, so moving one changes the answers of those after it.
int32_t Classify_Direction(TJunctionRecord& r) {
  if (r.laterales == 0 || r.llegada < 0 || r.salida < 0) return cm::kNinguna;
  auto E = [&](int32_t k) -> TJunctionRecord::TEnlace& { return r.enlaces[static_cast<size_t>(k)]; };
  TJunctionRecord::TEnlace const& llegada = E(r.llegada);
  TJunctionRecord::TEnlace const& salida = E(r.salida);
  float const a = std::fabs(salida.giro), f = std::fabs(salida.horquilla);
  // At a fork the side is that of the branch, not of the bend. With the way out at 15 degrees and
  // the other branch at 55, the mean is 35 and the way out lies to its left, so the code is a bear
  // left although the road bends right.
  double lado = vector2D::Cross(r.laterales == 1 ? r.media : r.llegada_v, r.salida_v);

  // A main road that goes on while only smaller roads leave it.
  if (!r.via_rapida && r.llegada != r.salida && Layer_Rank(llegada.capa) <= Layer_Rank(salida.capa) && !r.peaton) {
    bool menores = true;
    for (int32_t k = 0; k < r.Cuenta() && menores; ++k) {
      if (!r.Lateral(k) || !r.Usable(k)) continue;
      TJunctionRecord::TEnlace const& e = E(k);
      // An equal rank is enough to spoil the rule. From layer 2 into layer 3, a side road of layer
      // 5 (rank 6) leaves nothing to tell, but one of layer 4 (rank 3, like the way out) sends the
      // junction on to the angles.
      if (Layer_Rank(e.capa) <= Layer_Rank(salida.capa)) menores = false;
      if (salida.clase == kClaseNoRuteable && e.capa < 7) menores = false;
    }
    if (menores) return cm::kNinguna;
  }

  if (!r.sale_autopista && !r.via_rapida) {
    if (r.laterales > 1) {
      // Among several side links a nearly straight way out needs telling only if another link lies
      // within 45 degrees of ahead and could be mistaken for it.
      if (a < 20.0f) {
        bool cerca = false;
        for (int32_t k = 0; k < r.Cuenta(); ++k)
          if (r.Lateral(k) && std::fabs(E(k).giro) < 45.0f) cerca = true;
        if (!cerca) return cm::kNinguna;
      }
      return Grado(a, lado > 0.0);
    }
    // A fork.
    if (f < 10.0f) {
      // Less than 10 degrees from the mean the branches are too close for a graded turn, so the
      // code only names the side.
      if (lado > 0.0) return salida.capa == 0 ? cm::kMantenDerecha : cm::kLigeraDerecha;
      return salida.capa == 0 ? cm::kMantenIzquierda : cm::kLigeraIzquierda;
    }
    // So far from the mean, it no longer tells the side, and the direction of travel decides
    // instead, as at the stem of a T with branches 90 degrees to each side.
    if (f > 75.0f) {
      if (a < 20.0f) return cm::kNinguna;
      lado = vector2D::Cross(r.llegada_v, r.salida_v);
    }
    if (a < 10.0f) return cm::kNinguna;
    return Grado(a, lado > 0.0);
  }

  bool const derecha = lado > 0.0;
  if (r.sale_autopista && salida.capa != 0) return derecha ? cm::kSalidaAutopistaDerecha : cm::kSalidaAutopistaIzquierda;
  // Comes before the small-angle tests below, so a way out on layer 0 at 5 degrees still gets a
  // keep code, even at the stop node.
  if (salida.capa == 0 && a < 40.0f) return derecha ? cm::kMantenDerecha : cm::kMantenIzquierda;
  if (a < 8.0f && r.Es_Parada()) return cm::kNinguna;
  if (a < 2.0f && f > 20.0f) return cm::kNinguna;
  if (!r.sale_autopista && a >= 40.0f) return derecha ? cm::kDerecha : cm::kIzquierda;
  return derecha ? cm::kLigeraDerecha : cm::kLigeraIzquierda;
}

// Reclassify_Marked_Runs calls this again with the four flags false and both roads -1, which leads
// straight to the junction rules and lets any road match.
int32_t Classify_Manoeuvre(TRoutingParams& parametros, int32_t nodo, int32_t previo, int32_t siguiente,
                           int32_t carretera_previa, int32_t carretera, bool rotonda_previa, bool rotonda,
                           bool marcado_previo, bool marcado) {
  TRoutingEngine& motor = parametros.Engine;
  TVistaNodo vista;
  if (!motor.Open_Node(nodo, vista) || vista.registro == nullptr) return cm::kNinguna;

  if (rotonda && !rotonda_previa) return Entrada_Rotonda(motor, vista, nodo, siguiente);
  // One usable link is the way on round the ring; a second means an exit is being passed.
  // Number_Roundabout_Exits counts the first answer and skips the second, so the exit number rests
  // on this test.
  if (rotonda && rotonda_previa) return Enlaces_Usables(vista) >= 2 ? cm::kPasaSalidaRotonda : cm::kDentroRotonda;
  if (rotonda_previa) return cm::kSaleRotonda;
  if (marcado && !marcado_previo) return cm::kEntraTramos;
  if (marcado_previo && !marcado) return cm::kSaleTramos;
  if (marcado && marcado_previo) return cm::kDentroTramos;

  // With fewer than three links there is no side road, only the way in and the way out.
  if (vista.enlaces < 3) return cm::kNinguna;

  TJunctionRecord r;
  if (!r.Prepara(parametros, vista, nodo, previo, siguiente, carretera_previa, carretera)) return cm::kNinguna;
  int32_t codigo = cm::kNinguna;
  if (Classify_Continuation(r) != 0 && Classify_Angles(r) != 0) codigo = Classify_Direction(r);
  // Nothing to tell by the rules, yet side links were blocked or the turn was sharp: the node is
  // kept under a code of its own, for Settle_Junctions to make a turn or remove.
  if (codigo == cm::kNinguna) return r.bloqueados > 0 ? cm::kLateralesApartados : cm::kNinguna;
  return codigo;
}
