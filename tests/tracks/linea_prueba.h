#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/tracks/track_ruta_base.h"
#include "tests/geo/entorno_geo.h"

namespace tracks_test {

// A line whose legs are polylines searched by the polyline's own nearest-point search, with leg
// lengths measured along its waypoints; what the search asked of each leg is kept.
class LineaPrueba : public TTrackRutaBase {
 public:
  LineaPrueba() : TTrackRutaBase(TipoObj_Ruta, nullptr) {}

  TTempsUTC Start_Time() override { return TTempsUTC(); }
  TTempsUTC End_Time() override { return TTempsUTC(); }
  bool Has_Geometry() override { return geometria; }
  bool Leg_Has_Geometry(int32_t i) override { return Existe(i) && Waypoint(i).polilinea != nullptr; }
  bool Nearest_Point(int32_t i, TPuntoCoord const& p, TVectorHitQuery& q) override {
    limite_visto = q.limite_distancia;
    tolerancia_vista = q.tolerancia_metros;
    tramos_vistos.push_back(i);
    return Leg_Has_Geometry(i) && Waypoint(i).polilinea->Nearest_Point(p, q);
  }
  float Length_Between(int32_t a, int32_t b) override {
    double l = 0;
    for (int32_t k = a; k < b; ++k) l += Waypoint(k).posicion.Distance(Waypoint(k + 1).posicion, 1);
    return static_cast<float>(l);
  }
  bool Extend_Range(TRectCoord& rect, int32_t, int32_t) override { return rect.Is_Valid(); }

  TBaliza& Agrega(TPuntoCoord const& p) {
    auto* b = new TBaliza(this);
    b->posicion = p;
    Insert_Waypoint(b, -1, false);
    return *b;
  }
  // Waypoint i's leg as the given points.
  void Tramo(int32_t i, std::vector<TPuntoCoord> const& puntos) {
    TBaliza& b = Waypoint(i);
    delete b.polilinea;
    b.polilinea = new TPolilineaCoords(&b);
    for (TPuntoCoord const& p : puntos) b.polilinea->puntos.New_Item() = p;
    b.polilinea->Update_Extent();
  }
  // Every waypoint but the last gets the straight leg to the next one.
  void Tramos_Rectos() {
    for (int32_t i = 0; i + 1 < Numero(); ++i) Tramo(i, {Waypoint(i).posicion, Waypoint(i + 1).posicion});
  }

  bool geometria = true;
  float limite_visto = 0;
  float tolerancia_vista = 0;
  std::vector<int32_t> tramos_vistos;
};

// GeographicLib's direct problem on WGS 84: the point at a distance (metres) along an azimuth
// (degrees) from a point. A missing GeodSolve fails the test naming geographiclib-tools.
inline TPuntoCoord Directa(TPuntoCoord const& desde, double azimut, double metros) {
  TPuntoGrados g;
  desde.Get_Grados(g);
  std::ostringstream entrada;
  entrada.precision(12);
  entrada << g.lat << ' ' << g.lon << ' ' << azimut << ' ' << metros << '\n';
  std::vector<std::string> salida = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-p 9", entrada.str());
  if (salida.empty()) return TPuntoCoord();
  std::vector<double> v = geo_test::Numeros(salida[0]);
  if (v.size() < 2) return TPuntoCoord();
  return geo_test::Punto(v[1], v[0]);
}

// Positions near Andorra. The test line: W0, W1 1000 m east, then north to W2 and W3 (a straight
// run), then east to W4 and W5.
class ConLinea : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    Bind_Line_Search_Settings(&avance_, &algoritmo_);
    TAjustesCampos campos;
    campos.off_road_on_road_mode = &fuera_carretera_;
    Bind_Campos_Settings(&campos);
    TAjustesBalizas balizas;
    balizas.radio_default_ruta = &radio_;
    Bind_Balizas_Settings(&balizas);
    w_.push_back(geo_test::Punto(1.5, 42.5));
    w_.push_back(Directa(w_[0], 90, 1000));
    w_.push_back(Directa(w_[1], 0, 1000));
    w_.push_back(Directa(w_[2], 0, 1000));
    w_.push_back(Directa(w_[3], 90, 1000));
    w_.push_back(Directa(w_[4], 90, 1000));
  }
  void TearDown() override {
    Bind_Line_Search_Settings(nullptr, nullptr);
    Bind_Campos_Settings(nullptr);
    Bind_Balizas_Settings(nullptr);
    ConDatums::TearDown();
  }
  void Llena(LineaPrueba& l, int32_t n, bool tramos) {
    for (int32_t i = 0; i < n; ++i) l.Agrega(w_[i]);
    if (tramos) l.Tramos_Rectos();
  }

  TintConfig avance_{50};
  TintConfig algoritmo_{0};
  TintConfig fuera_carretera_{0};
  TfloatConfig radio_{50.0f};
  std::vector<TPuntoCoord> w_;
};

}  // namespace tracks_test
