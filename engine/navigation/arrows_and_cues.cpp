#include "engine/navigation/arrows_and_cues.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gl3d/vector2d.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/junction_record.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"

namespace cm = codigo_maniobra;

namespace {

constexpr int32_t kMarca = 100000;
constexpr uint8_t kFlechaNormal = 1;
constexpr uint8_t kFlechaUnida = 99;
constexpr int32_t kNoClasificado = 1;
constexpr int32_t kInicio = 401;
// Metres of road before and after the manoeuvre.
constexpr double kCola = 30.0;
constexpr double kCabeza = 30.0;
// The head: two barbs 14.424 m back at 140 degrees either side, the tip 8 m ahead, a notch 8 m behind.
constexpr double kBarba = 14.424;
constexpr double kPunta = 8.0;
constexpr double kAnguloBarba = 2.443461;
constexpr int32_t kPuntosCabeza = 5;
constexpr double kPasoCabeza = 1.0;
constexpr int32_t kTipoSonido = 3;
constexpr float kValorPunto = 0.001f;
// The warnings are announced at these distances (metres) before the manoeuvre.
constexpr double kLejos = 800.0;
constexpr double kMedio = 500.0;
constexpr double kCerca = 300.0;
constexpr double kCercaLento = 60.0;
constexpr double kCercaRapido = 100.0;

int32_t Codigo(TRuta const& ruta, int32_t i) {
  return i >= 0 && i < ruta.Numero() && ruta.Existe(i) ? Manoeuvre_Code(ruta.Waypoint(i)) : -1;
}

TPolilineaCoords* Forma(TRuta& ruta, int32_t k) {
  if (k < 0 || k >= ruta.Numero() || !ruta.Existe(k)) return nullptr;
  TPolilineaCoords* f = ruta.Waypoint(k).polilinea;
  return f != nullptr && f->puntos.Count() >= 2 ? f : nullptr;
}

// Metres along the shape, as its pieces measure them.
double Largo(TPolilineaCoords& f) {
  f.Build_Cumulative_Distances(0);
  return f.distancias != nullptr && f.distancias->Count() > 0 ? (*f.distancias)[f.distancias->Count() - 1] : 0.0;
}

TPuntRutaOnRoad* Punto(TRutaOnRoad* datos, int32_t i) {
  return datos != nullptr && i >= 0 && i < datos->Count() && datos->Exists(i) ? datos->Point(i) : nullptr;
}

// The arrow through waypoint i into its on-road point, with its head when it has 2 points or more.
void Construye_Flecha(TRuta& ruta, TPuntRutaOnRoad& p, int32_t i) {
  TBaliza& b = ruta.Waypoint(i);
  int32_t codigo = Manoeuvre_Code(b);
  double cola = codigo == cm::kSaleRotonda ? 0.0 : kCola;
  TPolilineaCoords& antes = *Forma(ruta, i - 1);
  TPolilineaCoords& despues = *Forma(ruta, i);
  double const largo_despues = Largo(despues);
  double cabeza = Is_Roundabout_Code(codigo) ? largo_despues : kCabeza;
  if (codigo >= kMarca) {
    codigo -= kMarca;
    Set_Manoeuvre_Code(b, codigo);
    if (codigo == cm::kSaleTramos)
      cola = 0.0;
    else
      cabeza = largo_despues;
  }
  auto flecha = std::make_unique<TPolilineaCoords>();
  double const largo_antes = Largo(antes);
  antes.Copy_Piece(*flecha, largo_antes - cola, largo_antes);
  TPolilineaCoords pieza;
  despues.Copy_Piece(pieza, 0.0, cabeza);
  flecha->Append_Points(pieza);
  flecha->Ensure_Style();
  flecha->estilo->color_linea = TColoresIG::F_LtGreen();
  p.flag = kFlechaNormal;
  int32_t const n = flecha->puntos.Count();
  if (n >= 2) {
    TPuntoCoord const t = flecha->puntos[n - 1];
    // A piece cut next to a vertex ends in a step of centimetres whose interpolated end is off the
    // road by about as much: the head points along the last step of a metre or more.
    int32_t k0 = n - 2;
    while (k0 > 0 && flecha->puntos[k0].Distance(t, 1) < kPasoCabeza) --k0;
    if (flecha->puntos[k0].Distance(t, 1) < kPasoCabeza) k0 = n - 2;
    // The head is laid out in the tip's UTM plane, so its bearing is the grid bearing there: the
    // ellipsoid bearing differs by the meridian convergence (a degree off the zone's middle turns the
    // whole head by it).
    double rumbo = flecha->puntos[k0].Bearing_To(t, 0);
    vector2D atras;
    if (t.UTM_Offset_To(flecha->puntos[k0], atras) && (atras.x != 0.0 || atras.y != 0.0)) {
      rumbo = std::atan2(-atras.x, -atras.y);
    }
    struct {
      double angulo, metros;
    } const cabeza_puntos[4] = {
        {rumbo + kAnguloBarba, kBarba}, {rumbo, kPunta}, {rumbo - kAnguloBarba, kBarba}, {rumbo, -kPunta}};
    TPuntoCoord primero;
    for (int32_t k = 0; k < 4; ++k) {
      TPuntoCoord q;
      t.Move(q, cabeza_puntos[k].angulo, cabeza_puntos[k].metros);
      if (k == 0) primero = q;
      flecha->puntos.New_Item() = q;
    }
    flecha->puntos.New_Item() = primero;
  }
  flecha->Update_Extent();
  p.Set_Arrow(flecha.release());
}

// Waypoint k still waits for detailing to classify it: code 1 with a stretch not yet shaped between
// two road nodes. Until then it may yet be removed, joining its stretch to the one before.
bool Por_Clasificar(TRuta& ruta, TRutaOnRoad* datos, int32_t k) {
  if (Codigo(ruta, k) != kNoClasificado || ruta.Waypoint(k).polilinea != nullptr) return false;
  TPuntRutaOnRoad const* p = Punto(datos, k);
  TPuntRutaOnRoad const* q = Punto(datos, k + 1);
  return p != nullptr && q != nullptr && p->nodo != -1 && q->nodo != -1;
}

void Flechas(TRuta& ruta, int32_t& ultimo) {
  TRutaOnRoad* datos = ruta.On_Road();
  if (datos == nullptr) return;
  int32_t posterior = -1;
  for (int32_t i = ruta.Numero() - 1; i >= 0; --i) {
    TPuntRutaOnRoad* p = Punto(datos, i);
    if (p == nullptr || !ruta.Existe(i)) continue;
    int32_t const codigo = Codigo(ruta, i);
    // A marked code and a roundabout exit need no classified waypoint after them, but their heads run
    // along stretch i, which grows when that waypoint is classified and removed: they wait for it while
    // detailing has it still to do, so that detailing stretch by stretch draws the arrows one call does.
    bool const sin_siguiente = (codigo >= kMarca || codigo == cm::kSaleRotonda) && !Por_Clasificar(ruta, datos, i + 1);
    if (p->flecha == nullptr && i >= 1 && p->flag != kFlechaUnida && Forma(ruta, i - 1) != nullptr &&
        Forma(ruta, i) != nullptr && codigo != cm::kNinguna && (Codigo(ruta, i + 1) != kNoClasificado || sin_siguiente)) {
      Construye_Flecha(ruta, *p, i);
      if (p->flecha->puntos.Count() < 2) continue;
    }
    TPuntRutaOnRoad* q = posterior >= 0 ? Punto(datos, posterior) : nullptr;
    if (p->flecha != nullptr && p->flecha->puntos.Count() >= 2 && Punto(datos, i + 1) != nullptr && q != nullptr &&
        q->flecha != nullptr && p->flecha->Join_Overlapping(*q->flecha, kPuntosCabeza)) {
      q->Set_Arrow(nullptr);
      q->flag = kFlechaUnida;
      posterior = -1;
      if (Codigo(ruta, i + 1) == cm::kSaleTramos && ruta.Delete_Waypoint(i + 1)) --ultimo;
    }
    if (p->flecha != nullptr) posterior = i;
  }
}

struct TAviso {
  double distancia = -1.0;
  bool cadena = false;
};

}  // namespace

void Set_Manoeuvre_Symbol(TBaliza& b, DString const& llevado) {
  DString nombre = llevado;
  if (!Icon_For_Manoeuvre(Manoeuvre_Code(b), nombre)) return;
  b.simbolo = nombre;
  // The picture belongs to the symbol cache: dropped, looked up again.
  b.bitmap_simbolo = nullptr;
  b.pantalla &= ~TBaliza::kSimboloNoEncontrado;
}

void Attach_Arrows_And_Cues(TRoutingParams& /*parametros*/, TRuta& ruta, int32_t primera, int32_t& ultimo) {
  TThreadBlockElem bloqueo(&ruta, BlockElem_Escritura);
  if (Draw_On_Road_Route_Arrows()) Flechas(ruta, ultimo);
  TRutaOnRoad* datos = ruta.On_Road();
  double cerca = kCercaLento;
  DString llevado;
  for (int32_t i = std::max(primera, 0); i <= ultimo && i < ruta.Numero(); ++i) {
    if (!ruta.Existe(i)) continue;
    TBaliza& b = ruta.Waypoint(i);
    TAviso avisos[3];
    if (i == 0 && Manoeuvre_Code(b) != kInicio) avisos[0] = {cerca, true};
    if (i >= 1) {
      if (ruta.Existe(i - 1) && Is_Roundabout_Code(Codigo(ruta, i - 1)) && !ruta.Waypoint(i - 1).simbolo.IsEmpty())
        llevado = ruta.Waypoint(i - 1).simbolo;
      if (TPuntRutaOnRoad const* p = Punto(datos, i - 1)) cerca = p->rapido != 0 ? kCercaRapido : kCercaLento;
      double const d = ruta.Length_Between(i - 1, i);
      double n = static_cast<double>(static_cast<int64_t>(d));
      if (n > 100.0) n = static_cast<double>(static_cast<int64_t>(n / 100.0) * 100);
      if (d > kLejos) {
        avisos[0] = {kLejos, false};
        avisos[1] = {kCerca, true};
        avisos[2] = {cerca, false};
      } else if (d > kMedio) {
        avisos[0] = {n, false};
        avisos[1] = {kCerca, true};
        avisos[2] = {cerca, false};
      } else if (d > kCerca) {
        avisos[0] = {n, true};
        avisos[2] = {cerca, false};
      } else if (d > cerca) {
        avisos[2] = {cerca, true};
      } else {
        avisos[2] = {n, true};
      }
    }
    Set_Manoeuvre_Symbol(b, llevado);
    DString palabra;
    if (b.contenedor == nullptr && Word_For_Manoeuvre(Manoeuvre_Code(b), palabra)) {
      auto lista = std::make_unique<TContenedor>(&b);
      // A name the attachment list refuses attaches nothing.
      if (lista->Add_File(palabra.c_str(), kTipoSonido, nullptr) >= 0) {
        for (TAviso const& a : avisos) {
          if (a.distancia < 0.0) continue;
          TAvisoProximidad w;
          w.distancia = a.distancia;
          w.tipo = a.cadena ? 1 : 0;
          lista->avisos.Add(&w);
        }
        b.contenedor = lista.release();
      }
    }
    b.radio.Set(kValorPunto);
  }
}
