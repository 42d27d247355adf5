// The document's services for the map view: what lies under the stylus, the document-wide overlays
// and the waypoint a position comes near.

#include "engine/facade/datos_quorv_gps.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa_ajustes.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "platform/file_system.h"

namespace {

// The pixel distance within which a moving object's home waypoint is picked.
constexpr double kRadioCasa = 10.0;
// A map's border holds the touched place within this many pixels.
constexpr double kPixelesBorde = 9.0;
// A leg with road geometry is hit within this many pixels.
constexpr double kPixelesTramo = 3.0;
// The vehicle type of the routing modes whose drivers are warned of speed cameras first.
constexpr int32_t kVehiculoRadares = 2;

// Adds the horizontal and vertical offsets instead of taking the straight-line distance: a point 3
// across and 4 down is 7 away, not 5. The thresholds compared with it therefore bound a diamond,
// not a circle. The casts come before the subtractions, so these are done in double.
double L1(TPointIG const& a, TPointIG const& b) {
  return std::abs(static_cast<double>(a.x) - b.x) + std::abs(static_cast<double>(a.y) - b.y);
}

// The pixel distance from the touched pixel to the list's waypoint nearest the touched position, or
// -1 when the list has none or its pixel cannot be had.
double Pixeles_Al_Mas_Cercano(TBalizasBase& lista, TPuntoCoord const& posicion, TPointIG const& pixel, IDCcoord& dc,
                              int32_t& indice) {
  // The nearest waypoint is chosen by position, and its pixel distance is measured afterwards.
  // indice is written even when the answer is -1, so callers must test the distance before they
  // use it.
  indice = lista.Nearest_Waypoint(posicion);
  if (indice < 0 || !lista.Existe(indice)) return -1.0;
  TPointIG p;
  if (!dc.CoordToPixel(lista.Waypoint(indice).posicion, p)) return -1.0;
  return L1(p, pixel);
}

// The distance in the projected plane from a point to a segment: the perpendicular when its foot
// falls inside, else the nearer end.
double A_Segmento(vector2D const& p, vector2D const& a, vector2D const& b) {
  // DistanceToPoint answers a negative number when the foot lies outside the segment. For the
  // segment (0,0)-(10,0) and the point (13,4) the foot would be at 13, so the nearer end decides:
  // hypot(3,4) = 5.
  double const d = TLine2D(a, b).DistanceToPoint(p, nullptr);
  if (d >= 0.0) return d;
  double const da = std::hypot(p.x - a.x, p.y - a.y);
  double const db = std::hypot(p.x - b.x, p.y - b.y);
  return da < db ? da : db;
}

// Drops the third projected coordinate. On failure v keeps its former value, so it may be read
// only after a true answer.
bool Proyecta(IDCcoord& dc, TPuntoCoord const& c, vector2D& v) {
  vector3D p;
  if (!dc.CoordToProjected(c, p)) return false;
  v = vector2D(p.x, p.y);
  return true;
}

// Whether the road geometry passes within the tolerance (projected units) of the point.
bool Toca_Geometria(IDCcoord& dc, TPolilineaCoords const& l, vector2D const& p, double tolerancia) {
  vector2D anterior;
  bool hay_anterior = false;
  for (int32_t i = 0; i < l.puntos.Count(); ++i) {
    if (!l.puntos.Exists(i)) continue;
    vector2D v;
    if (!Proyecta(dc, l.puntos[i], v)) {
      // A point that cannot be projected breaks the line, so no segment is drawn across the gap. A
      // slot that does not exist is merely skipped, and its neighbours are joined.
      hay_anterior = false;
      continue;
    }
    // With no previous point, at the start or after a break, the point is tested alone. This lets
    // a geometry of a single point be hit too.
    if (hay_anterior ? A_Segmento(p, anterior, v) <= tolerancia : std::hypot(p.x - v.x, p.y - v.y) <= tolerancia) {
      return true;
    }
    anterior = v;
    hay_anterior = true;
  }
  return false;
}

// Whether the file lies in the folder or below it, names compared without regard to case; any file
// when the folder is empty.
bool En_Carpeta(char const* fichero, DString const& carpeta) {
  if (carpeta.IsEmpty()) return true;
  std::string raiz = TStringNomFitx(carpeta).Nombre_Sistema().c_str();
  // The closing separator keeps a sibling folder with the same beginning out: "C:\Maps\" is no
  // prefix of "C:\MapsOld\a.map". The length test below also leaves out a name equal to the folder
  // itself.
  if (raiz.back() != '\\') raiz += '\\';
  std::string const nombre = TStringNomFitx(fichero).Nombre_Sistema().c_str();
  return nombre.size() > raiz.size() && plat::CompareNamesNoCase(nombre.substr(0, raiz.size()).c_str(), raiz.c_str()) == 0;
}

// The perpendicular pixel distance to a side; -1 when its foot falls outside (the corners answer there).
double A_Lado(TPointIG const& p, TPointIG const& a, TPointIG const& b) {
  return TLine2D(vector2D(a.x, a.y), vector2D(b.x, b.y)).DistanceToPoint(vector2D(p.x, p.y), nullptr);
}

}  // namespace

// Answers at once with the first map whose clip polygon holds or touches the place, at distance 0.
// Otherwise it answers the map whose four-cornered frame has the nearest border, however far that
// is, so the caller must judge distancia. The distance is to the border, not the area: the centre
// of a frame 100 pixels square is 50 away.
TChartIndex* TDatos_QuorvGPS::Pick_Catalogue_Map(TPointIG const& pixel, TPuntoCoord const& posicion,
                                                 double& distancia, int32_t& indice_mapa, IDCcoord& dc) {
  distancia = -1.0;
  indice_mapa = -1;
  if (!ajustes_documento::Pintar_RecuadrosMapas() || indice == nullptr) return nullptr;
  TPointIG comprobado;
  vector2D toque;
  if (!dc.CoordToPixel(posicion, comprobado) || !Proyecta(dc, posicion, toque)) return nullptr;
  DString const carpeta = ajustes_documento::Dir_Mapas_Marcos();
  // The geometry test works in the projected plane, so the pixel margin is converted: at 5 units
  // per pixel, 9 pixels become 45 units.
  double const tolerancia = kPixelesBorde * dc.UnitsPerPixel();
  // The catalogue is locked for reading before its first map is looked at, and stays so until the
  // method returns.
  TThreadBlockElem bloqueo(indice, BlockElem_Lectura);
  for (int32_t i = indice->Maps.Base(); i < indice->Maps.Base() + indice->Maps.Count(); ++i) {
    if (!indice->Maps.Exists(i)) continue;
    TChartIndex& m = indice->Maps[i];
    if (!En_Carpeta(m.nom.c_str(), carpeta)) continue;
    // Fewer than three points enclose no area, so such a map is picked by its corners. A map with
    // a usable clip polygon that is missed drops out here and does not compete by its frame.
    if (m.Polygon_Is_Clip != 0 && m.Main_Polygon.puntos.Count() >= 3) {
      if (m.Main_Polygon.Contains_Point(posicion) || Toca_Geometria(dc, m.Main_Polygon, toque, tolerancia)) {
        distancia = 0.0;
        indice_mapa = i;
        return &m;
      }
      continue;
    }
    TPuntoCoordE esquinas[4];
    if (!m.Corner_Coords(esquinas)) continue;
    TPointIG p[4];
    bool bien = true;
    // One corner without a pixel rules the map out, as the sides need both of their ends.
    for (int k = 0; k < 4 && bien; ++k) bien = dc.CoordToPixel(esquinas[k].Get_Coord(), p[k]);
    if (!bien) continue;
    for (int k = 0; k < 4; ++k) {
      // The added pixel makes a side win over a corner at equal distance. With a corner at (0,0)
      // and the frame to the right and below, the pixel (-3,-4) has no foot on either adjoining
      // side, so the corner answers 3 + 4 + 1 = 8.
      double const esquina = L1(p[k], pixel) + 1.0;
      double const lado = A_Lado(pixel, p[k], p[(k + 1) % 4]);
      double const d = lado >= 0.0 && lado < esquina ? lado : esquina;
      if (distancia < 0.0 || d < distancia) {
        distancia = d;
        indice_mapa = i;
      }
    }
  }
  return indice_mapa >= 0 ? &indice->Maps[indice_mapa] : nullptr;
}

void TDatos_QuorvGPS::Paint_Catalogue_Frames(IDCcoord& dc) {
  // Applies the same setting and folder filter as Pick_Catalogue_Map, so a frame that is not
  // painted for either reason cannot be picked.
  if (dc.GetProjection() == nullptr || !ajustes_documento::Pintar_RecuadrosMapas() || indice == nullptr) return;
  DString const carpeta = ajustes_documento::Dir_Mapas_Marcos();
  TThreadBlockElem bloqueo(indice, BlockElem_Lectura);
  for (int32_t i = indice->Maps.Base(); i < indice->Maps.Base() + indice->Maps.Count(); ++i) {
    if (indice->Maps.Exists(i) && En_Carpeta(indice->Maps[i].nom.c_str(), carpeta)) {
      indice->Maps[i].Pinta_Elemento(dc, 0, TTemps64_UTC(), nullptr);
    }
  }
}

// Searches the visible routes, then the visible waypoint files, then the homes of the moving
// objects. The first list whose nearest waypoint is inside radio_pick wins, even if a later list
// has a nearer one.
TElementoGPS* TDatos_QuorvGPS::Pick_Waypoint(TPointIG const& pixel, TPuntoCoord const& posicion, IDCcoord& dc,
                                             double& distancia) {
  distancia = -1.0;
  TPointIG comprobado;
  if (!dc.CoordToPixel(posicion, comprobado)) return nullptr;
  auto pasada = [&](TBalizasBase& lista) -> TBaliza* {
    int32_t indice = -1;
    double const d = Pixeles_Al_Mas_Cercano(lista, posicion, pixel, dc, indice);
    if (d < 0.0) return nullptr;
    // Misses count as well: when no list has a waypoint in reach, distancia still tells how far
    // the nearest measured one was.
    if (distancia < 0.0 || d < distancia) distancia = d;
    return d < radio_pick ? &lista.Waypoint(indice) : nullptr;
  };
  for (int32_t i = rutas.hijos.Base(); i < rutas.hijos.Base() + rutas.hijos.Count(); ++i) {
    TRuta* r = rutas.Route(i);
    if (r == nullptr || (r->flags & TElementoGPS::kFlagVisible) == 0) continue;
    if (TBaliza* b = pasada(*r)) return b;
  }
  for (int32_t i = balizas.hijos.Base(); i < balizas.hijos.Base() + balizas.hijos.Count(); ++i) {
    if (!balizas.hijos.Exists(i)) continue;
    auto* f = dynamic_cast<TBalizas*>(&balizas.hijos[i]);
    if (f == nullptr || (f->flags & TElementoGPS::kFlagVisible) == 0) continue;
    if (TBaliza* b = pasada(*f)) return b;
  }
  for (TMovilCompartido const& movil : flota.Mobiles()) {
    if (movil == nullptr) continue;
    TBaliza* casa = movil->casa;
    TPointIG p;
    // The homes use their own fixed radius instead of radio_pick. A home 6 pixels across and 5
    // down is 11 away and is not picked.
    if (casa != nullptr && dc.CoordToPixel(casa->posicion, p) && L1(p, pixel) < kRadioCasa) return casa;
  }
  return nullptr;
}

// Waypoints go before legs: a waypoint within radio_pick ends the search with indice_punto set and
// indice_tramo at -1. Only without one are the legs tried, and then it is indice_tramo that is
// set. On a null answer all three indices are -1.
TRuta* TDatos_QuorvGPS::Pick_Route_Point(TPointIG const& pixel, TPuntoCoord const& posicion, IDCcoord& dc,
                                         double& distancia, int32_t& indice_ruta, int32_t& indice_tramo,
                                         int32_t& indice_punto) {
  distancia = -1.0;
  indice_ruta = indice_tramo = indice_punto = -1;
  TPointIG comprobado;
  vector2D toque;
  if (!dc.CoordToPixel(posicion, comprobado) || !Proyecta(dc, posicion, toque)) return nullptr;
  auto visible = [&](int32_t i) -> TRuta* {
    TRuta* r = rutas.Route(i);
    return r != nullptr && (r->flags & TElementoGPS::kFlagVisible) != 0 ? r : nullptr;
  };
  int32_t const primera = rutas.hijos.Base();
  int32_t const fin = primera + rutas.hijos.Count();
  // The waypoints, in pixels.
  double mejor_pixeles = -1.0;
  for (int32_t i = primera; i < fin; ++i) {
    TRuta* r = visible(i);
    if (r == nullptr) continue;
    int32_t indice = -1;
    double const d = Pixeles_Al_Mas_Cercano(*r, posicion, pixel, dc, indice);
    if (d < 0.0 || (mejor_pixeles >= 0.0 && d >= mejor_pixeles)) continue;
    mejor_pixeles = d;
    // The first route with a waypoint in reach is taken, in list order, without comparing it with
    // later routes.
    if (d < radio_pick) {
      indice_ruta = i;
      indice_punto = indice;
      distancia = d;
      return r;
    }
  }
  // The legs, in the projected plane, kept apart from the pixels above.
  double const metros_pixel = dc.UnitsPerPixel();
  double mejor = -1.0;
  for (int32_t i = primera; i < fin; ++i) {
    TRuta* r = visible(i);
    if (r == nullptr) continue;
    for (int32_t k = 0; k + 1 < r->Numero(); ++k) {
      if (!r->Existe(k) || !r->Existe(k + 1)) continue;
      TBaliza const& a = r->Waypoint(k);
      double d = -1.0;
      // The road geometry of a leg hangs on the waypoint the leg starts from. Such a leg is either
      // touched, and counts as distance 0, or is no candidate; its straight line is not tried.
      if (a.polilinea != nullptr && a.polilinea->puntos.Count() > 0) {
        if (!Toca_Geometria(dc, *a.polilinea, toque, kPixelesTramo * metros_pixel)) continue;
        d = 0.0;
      } else {
        vector2D pa, pb;
        if (!Proyecta(dc, a.posicion, pa) || !Proyecta(dc, r->Waypoint(k + 1).posicion, pb)) continue;
        d = TLine2D(pa, pb).DistanceToPoint(toque, nullptr);
        // A straight leg counts only beside its length; beyond its ends it is left out, unlike in
        // A_Segmento. No limit is set on the distance, so the caller must judge distancia.
        if (d < 0.0) continue;
      }
      // The strict comparison keeps the first leg found when several are equally near, as with two
      // touched geometries at 0.
      if (mejor < 0.0 || d < mejor) {
        mejor = d;
        indice_ruta = i;
        indice_tramo = k;
      }
    }
  }
  if (indice_ruta < 0) return nullptr;
  // Turns projected units back into pixels: 12 units at 4 units per pixel are 3 pixels. The test
  // avoids a division by zero.
  distancia = metros_pixel > 0.0 ? mejor / metros_pixel : 0.0;
  return rutas.Route(indice_ruta);
}

void TDatos_QuorvGPS::Paint_DEM_Grids(IDCcoord& dc, int32_t flag) {
  if (!static_cast<bool>(Pintar_Grid_Todo_DEM_Setting())) return;
  // Goes from the last relief to the first, so the first in the list is painted over the others.
  for (int32_t i = relieves.Count() - 1; i >= 0; --i) {
    TRelieve* r = relieves.Get(i);
    if (r != nullptr && (r->flags & TElementoGPS::kFlagVisible) != 0 && r->Grid != nullptr) r->Paint_Grid(dc, flag, nullptr);
  }
}

void TDatos_QuorvGPS::Paint_Routes(IDCcoord& dc) {
  // The visible flag is not tested here; each existing route is asked to paint itself.
  for (int32_t i = rutas.hijos.Base(); i < rutas.hijos.Base() + rutas.hijos.Count(); ++i) {
    if (TRuta* r = rutas.Route(i)) r->Pinta_Elemento(dc, 0, TTemps64_UTC(), nullptr);
  }
}

TBaliza* TDatos_QuorvGPS::Find_Proximity_Waypoint(TPuntoCoord const& posicion, float rumbo, int32_t no_usado,
                                                  double& distancia) {
  distancia = -1.0;
  // The points of interest are searched first only when the radar alert is on and the current
  // profile has the matching vehicle type. A hit there ends the search, even if one of the
  // document's own waypoints is nearer.
  if (ajustes_documento::PlayRADAR_alert() && TPerfilRuta::Current().Vehicle_Type == kVehiculoRadares) {
    if (TBaliza* b = pois.Find_Proximity(posicion, rumbo, no_usado, distancia)) return b;
  }
  return balizas.Find_Proximity(posicion, rumbo, no_usado, distancia);
}
