// What the map viewer asks of a track on the screen: the screen and projection caches, the rubber band
// of a dragged point, the names and icons of points, the nearest point for navigation along a track
// and the track's popup menu.
//
// The caches (screen and projected positions) are written under the element's read lock by the UI
// thread, or by a thread that holds the write lock (the navigation's search along a followed track
// fills the projection cache on the fix thread under the line's write lock). Every other writer of
// points holds the write lock, so none of them meets a reader half-way.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/temps.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campos.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/proyeccion.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/base/color_ig.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/idc_driver.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/tracks/vol_gps.h"

namespace {

// Goes through the same menu calls as the commands, so separators are listed among the numbers in
// the loops of SetMenuPopup.
constexpr TComandasQuorvGPS kSeparador = 10;
constexpr TComandasQuorvGPS kAbreAdjunto = 150;
constexpr TComandasQuorvGPS kColorVariable = 711;
// Above this many steps a range is searched by its points only.
constexpr int32_t kMaxPasosSegmentos = 100;
// Lower bound for a segment distance that Nearest_Point accepts: 0, a position exactly on the
// line, still passes, while a clearly negative result is refused.
constexpr double kDistanciaNegativa = -0.0001;
// The Mercator of the catalogue: the projection a track never drawn is searched in.
constexpr int kProyeccionMercator = 2;
constexpr uint32_t kFlagElementoBloqueado = 128;
// The entries of the next-point cache that may put an icon on a track point, and how far from the
// track their element may lie.
constexpr int32_t kEntradasIconoSiguiente = 5;
constexpr double kLimiteIconoSiguiente = 10000.0;

// The setting is read under the configuration's read section, so the caller gets a plain bool and
// holds no lock afterwards.
bool Vision_Nocturna_Activa() {
  TConfig& config = TConfig::Global();
  TCriticalSectionLock cerrojo(config.Seccion_Lecturas(), true);
  return static_cast<int>(config.Vision_Nocturna) != 0;
}

}  // namespace

// Marking pantalla_x alone is enough to void a point's pixel; pantalla_y keeps its old value, so a
// reader must test x before using either. Paint calls this when the track is out of view, so that
// pixels of an earlier view are not taken for current ones.
void TVolGPS::Reset_Screen_Cache() {
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (puntos.Exists(i)) puntos[i].pantalla_x = TPuntVol::kSinPantalla;
  }
}

// Fills the projected position of the points for one projection and remembers its id, so that
// repeated calls in the same projection cost nothing. Id 0 means no projection and fails. Since
// the id is all that is compared, a point whose posicion changes is not projected again while the
// id stays the same.
bool TVolGPS::Compute_Projected(uint16_t id) {
  if (id == 0) return false;
  if (id == id_proyeccion) return true;
  TProyeccionStock const proyeccion(id);
  if (proyeccion.Is_Empty()) return false;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!puntos.Exists(i)) continue;
    TPuntVol& p = puntos[i];
    double x = 0.0;
    double y = 0.0;
    if (!proyeccion.Project_XY(p.posicion, x, y, -1)) continue;
    p.proyectado_x = static_cast<float>(x);
    p.proyectado_y = static_cast<float>(y);
  }
  // The id is stored after the loop: until then the cache still carries the id of the previous
  // projection, and an early return above leaves that id in place.
  id_proyeccion = static_cast<int16_t>(id);
  return true;
}

// A point may carry a segment record, attachments or both. The attachments are looked at last, so
// their text replaces the segment's name when both exist; a missing point gives an empty string.
DString TVolGPS::Point_Name(int32_t i) {
  TPuntVol const* p = Point(i);
  if (p == nullptr) return DString();
  DString nombre;
  if (p->tramo != nullptr) nombre = p->tramo->nombre;
  if (p->adjuntos != nullptr) nombre = p->adjuntos->Get_Text();
  return nombre;
}

// Looks first for an entry of the next-point cache that belongs on point i, and falls back on the
// point's own attachments. bandera tells the caller which it was: 1 for an element found ahead, 0
// otherwise.
TDibIGyMask* TVolGPS::Point_Icon(int32_t i, int32_t /*no_usado*/, int32_t& bandera) {
  // The lock keeps the route-detailing thread's reset of the cache (under the write lock) apart from
  // the point index resolved here on the UI thread, as the painter's caches are.
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  bandera = 0;
  TPuntVol* p = Point(i);
  if (p == nullptr) return nullptr;
  int32_t indice = 0;
  TStringNomFitx fichero;
  // What the viewer found ahead on the line (waypoints and the point-of-interest types) is drawn on
  // the track point nearest to it, with the element's own icon.
  if (TEntradaSiguiente* cache = Search_Cache(false)) {
    for (int32_t k = 0; k < kEntradasIconoSiguiente; ++k) {
      TEntradaSiguiente& e = cache[k];
      if (e.estado != 1 || e.elemento == nullptr) continue;
      // An entry's indice is resolved once and kept: -1 is not searched yet, -2 is searched with
      // no track point within reach, and 0 or more is the nearest track point. Because -2 differs
      // from -1 and from any real index, a far element is neither searched again at each call nor
      // drawn.
      if (e.indice == -1) {
        TPuntoCoord const* donde = e.elemento->CoordPtr(0);
        int32_t const j = donde != nullptr ? Index_Of_Nearest_Within(0, *donde, kLimiteIconoSiguiente, false) : -1;
        e.indice = j >= 0 ? j : -2;
      }
      if (e.indice != i) continue;
      bandera = 1;
      return e.elemento->GetIcon(indice, fichero);
    }
  }
  return p->Point_Icon_Of_Attachments(indice, fichero);
}

// Draws the lines from the cursor to the points the dragged one will be joined to. In a track of
// five points with i = 2, modo 1 joins the cursor to points 1 and 3, leaving out point 2 itself;
// another modo joins it to 2 and 3, as for a point placed between them.
void TVolGPS::Pinta_Drag(IDCcoord& dc, TPointIG const& cursor, int32_t i, int32_t modo) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t const n = puntos.Count();
  if (Point(i) == nullptr) return;
  dc.SetPen(Vision_Nocturna_Activa() ? TColoresIG::F_White() : TColoresIG::F_Black(), 1, 0);
  auto linea = [&](int32_t k) {
    TPuntVol const* p = Point(k);
    if (p == nullptr) return;
    TPointIG pixel;
    if (dc.CoordToPixel(p->posicion, pixel)) dc.Line(pixel, cursor);
  };
  // With a single point there is no neighbour, so one line from that point is the whole band.
  if (n == 1) {
    linea(i);
    return;
  }
  linea(modo == 1 && i >= 1 ? i - 1 : i);
  // The last point has no successor, so the band then has one line.
  if (i < n - 1) linea(i + 1);
}

// Finds the place on the track nearest to posicion, within the stretch that goes from waypoint k
// to the next one. It projects the position and the track in the same projection, tries points and
// then segments against one shrinking best distance, and fills q with the hit and, where asked,
// the nearest point, the distance covered and the heading. It returns false when nothing lies
// within q's tolerance.
bool TVolGPS::Nearest_Point(int32_t k, TPuntoCoord const& posicion, TVectorHitQuery& q) {
  TBalizasBase* marcas = lista_puntos;
  if (marcas == nullptr || k < 0 || k >= marcas->Numero() || !marcas->Existe(k)) return false;
  int32_t const n = puntos.Count();
  if (n == 0) return false;
  // The stretch comes from the track index stored in the waypoints: k gives its start and k + 1
  // its end, or the last track point when there is no next waypoint. Both are brought into 0..n -
  // 1, and a stretch that comes out reversed ends the search below.
  int32_t primero = marcas->Waypoint(k).indice_spare;
  int32_t ultimo = k + 1 < marcas->Numero() && marcas->Existe(k + 1) ? marcas->Waypoint(k + 1).indice_spare : n - 1;
  if (primero < 0) primero = 0;
  if (ultimo > n - 1) ultimo = n - 1;
  q.primero = primero;
  q.ultimo = ultimo;
  q.vertice = -1;
  q.segmento = -1;
  if (ultimo < primero) return false;

  // The projection is chosen in order: the one the query asks for, the one the track's cache
  // already holds, then Mercator. Taking the cached one avoids projecting the whole track again,
  // and the choice is left in q for the caller.
  if (q.id_proyeccion == 0) q.id_proyeccion = static_cast<uint16_t>(id_proyeccion);
  if (q.id_proyeccion == 0) {
    // A track that was never drawn (hidden, or not yet in view) is followed all the same: it is
    // projected in Mercator, and the next paint in another projection recomputes the cache.
    TProyeccion mercator;
    if (!mercator.Create(kProyeccionMercator)) return false;
    q.id_proyeccion = mercator.Stock_Id();
    if (q.id_proyeccion == 0) return false;
  }
  TProyeccionStock const proyeccion(q.id_proyeccion);
  vector2D v;
  if (proyeccion.Is_Empty() || !proyeccion.Project_XY(posicion, v.x, v.y, -1)) return false;
  // Has to come before the search, which takes its starting limit from tolerancia_cuadrado.
  q.Update_Tolerance();
  // If the query names another projection than the cached one, this rewrites the projected
  // positions of the whole track, not just of the stretch, hence the need for the lock described
  // at the top.
  if (!Compute_Projected(q.id_proyeccion)) return false;

  auto xy = [this](int32_t i, vector2D& r) {
    TPuntVol const* p = Point(i);
    if (p == nullptr) return false;
    r.x = p->proyectado_x;
    r.y = p->proyectado_y;
    return true;
  };
  // Starting from the squared tolerance makes the limit and the best so far one value: a point
  // must be strictly nearer than the tolerance to count, and of two equally near points the first
  // one stays.
  double mejor2 = q.tolerancia_cuadrado;
  bool encontrado = false;
  if ((q.flags & TVectorHitQuery::kVertices) != 0) {
    for (int32_t i = primero; i <= ultimo; ++i) {
      vector2D r;
      if (!xy(i, r)) continue;
      double const d2 = (r.x - v.x) * (r.x - v.x) + (r.y - v.y) * (r.y - v.y);
      if (d2 < mejor2) {
        mejor2 = d2;
        q.vertice = i - primero;
        encontrado = true;
      }
    }
  }
  uint32_t peticion = q.flags;
  // A stretch from point 20 to 121 has 101 steps and loses kSegmentos, while one from 20 to 120
  // keeps it. kSegmentosSinVertice is not cleared here, so a long stretch still has its segments
  // searched under that flag if no point was near enough.
  if (ultimo - primero > kMaxPasosSegmentos) peticion &= ~TVectorHitQuery::kSegmentos;
  bool const segmentos = (peticion & TVectorHitQuery::kSegmentos) != 0 ||
                         ((peticion & TVectorHitQuery::kSegmentosSinVertice) != 0 && !encontrado);
  // The segment search works with plain distances and starts from the best point's, so a segment
  // replaces a point hit just when it passes strictly nearer.
  double mejor = std::sqrt(mejor2);
  vector2D pie;
  if (segmentos && ultimo - primero >= 1) {
    for (int32_t i = primero; i < ultimo; ++i) {
      vector2D a;
      vector2D b;
      if (!xy(i, a) || !xy(i + 1, b)) continue;
      // Cheap rejection before the exact distance: a segment whose bounding box, widened by the
      // best distance, does not hold the position cannot improve on it. For a segment from (0, 0)
      // to (10, 0) and a best of 3, a position at y = 4 is skipped.
      if (v.x < std::fmin(a.x, b.x) - mejor || v.x > std::fmax(a.x, b.x) + mejor ||
          v.y < std::fmin(a.y, b.y) - mejor || v.y > std::fmax(a.y, b.y) + mejor) {
        continue;
      }
      vector2D f;
      double const d = DistanceToSegment2D(v, a, b, &f);
      if (d > kDistanciaNegativa && d < mejor) {
        mejor = d;
        q.segmento = i;
        // Clearing vertice keeps one kind of hit at a time; the code below tells them apart by
        // whether segmento is 0 or more.
        q.vertice = -1;
        pie = f;
        encontrado = true;
      }
    }
  }
  if (!encontrado) return false;

  // The two results count differently: segmento is an index in the whole track, vertice an offset
  // from primero. With primero = 40, a hit on track point 43 gives vertice 3, and a hit on the
  // step from 43 to 44 gives segmento 43.
  int32_t const indice = q.segmento >= 0 ? q.segmento : primero + q.vertice;
  TPuntVol const* hit = Point(indice);
  if (hit == nullptr) return false;
  TPuntVol const* inicio = Point(primero);
  double const base = inicio != nullptr ? inicio->distancia : 0.0;
  // distancia runs along the whole track, so the start of the stretch is subtracted. With 1200 at
  // the start and 1500 at the hit the result is 300; a segment hit then adds what lies between its
  // first point and the foot, so a foot 20 further on gives 320.
  double recorrido = hit->distancia - base;
  // The distance covered needs the foot on the segment, so asking for it alone also fills punto_xy
  // and punto_cercano.
  if ((q.flags & (TVectorHitQuery::kPuntoCercano | TVectorHitQuery::kDistanciaRecorrida)) != 0) {
    if (q.segmento >= 0) {
      q.punto_xy = pie;
      proyeccion.Unproject_XY(pie.x, pie.y, q.punto_cercano, -1);
      recorrido += hit->posicion.Distance(q.punto_cercano, 0);
    } else {
      q.punto_xy = vector2D(hit->proyectado_x, hit->proyectado_y);
      q.punto_cercano = hit->posicion;
    }
  }
  if ((q.flags & TVectorHitQuery::kDistanciaRecorrida) != 0) q.distancia_recorrida = static_cast<float>(recorrido);
  if ((q.flags & TVectorHitQuery::kSegmentosSinVertice) != 0) {
    // The heading is taken ahead of the hit by anticipacion. If the hit is point 10 at 500,
    // anticipacion is 30, and points 11 and 12 stand at 520 and 545, the walk stops at 12 and the
    // heading is that of point 11, where the step containing 530 begins. With anticipacion 0 it is
    // the hit's own heading.
    double const hasta = hit->distancia + q.anticipacion;
    int32_t j = indice;
    while (j < n - 1 && Point(j) != nullptr && Point(j)->distancia < hasta) ++j;
    q.rumbo = static_cast<float>(Point_Heading(j > indice ? j - 1 : indice));
  }
  return true;
}

// Builds the menu for the place it is opened from, given by the bits of contexto. Bits 8, 64 and 1
// are tested in that order and the first one set decides a complete menu, so 9 gives the menu of
// 8. Without them the full menu for a point is built, which bit 2 adapts to the list. Read-only,
// locked and currently logging tracks lose some of the commands.
bool TVolGPS::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t punto) {
  auto anyade = [&menu](TComandasQuorvGPS c, bool defecto = false) {
    menu.Anyade_Comanda(c, defecto, nullptr, nullptr, nullptr, -1);
  };
  bool const solo_lectura = (flags & kFlagSoloLectura) != 0;
  bool const activo = es_log_activo;
  bool const bloqueado = (flags & kFlagElementoBloqueado) != 0;
  bool const lista = (contexto & 2) != 0;
  // Left out for a read-only track and in the list, so callers add it without testing either
  // condition.
  auto analisis = [&]() {
    if (solo_lectura || lista) return;
    // The submenus are created with new and handed to the menu through Anyade_Popup; nothing here
    // deletes or touches them after that call.
    auto* sub = new TVectorComandas;
    for (TComandasQuorvGPS c : {767, 768, 769, 788, kSeparador}) sub->Anyade_Comanda(c, false, nullptr, nullptr, nullptr, -1);
    menu.Anyade_Popup(TIdiomaDefGPS::Texto('I', 216).c_str(), sub, 767);
  };
  auto color_variable = [&]() {
    auto* sub = new TVectorComandas;
    // The entries of this submenu share one command number and are told apart by the parameter
    // text: "-1" for this first one, the field's number for those that follow. Whoever handles the
    // command must read the parameter to know the field.
    sub->Anyade_Comanda(kColorVariable, false, TIdiomaDefGPS::Texto('H', 66).c_str(), "-1", nullptr, -1);
    TCampos campos;
    campos.Set_Campos_Disponibles_Colorv();
    for (int32_t i = 0; i < campos.Numero(); ++i) {
      if (!campos.Existe(i)) continue;
      DString nombre;
      Nombre_Campo(campos[i].campo, nombre);
      DString param;
      param.Dsprintf("%d", static_cast<int>(campos[i].campo));
      sub->Anyade_Comanda(kColorVariable, false, nombre.c_str(), param.c_str(), nullptr, -1);
    }
    menu.Anyade_Popup("Variable Color", sub, kColorVariable);
  };

  if ((contexto & 8) != 0) {
    anyade(751, true);
    anyade(853);
    return true;
  }
  if ((contexto & 64) != 0) {
    for (TComandasQuorvGPS c : {751, 755, 157}) anyade(c);
    anyade(activo ? 750 : 853);
    return true;
  }
  if ((contexto & 1) != 0) {
    anyade(751, true);
    if (!activo && !bloqueado) anyade(752);
    anyade(750);
    if (!solo_lectura) {
      if (!activo) anyade(762);
      anyade(760);
    }
    if (!activo) anyade(853);
    analisis();
    anyade(761);
    color_variable();
    return true;
  }
  anyade(751, true);
  anyade(750);
  anyade(598);
  if (lista) anyade(786);
  if (!activo && !bloqueado) anyade(753);
  if (!bloqueado) anyade(599);
  TPuntVol* p = Point(punto);
  if (p != nullptr) {
    TContenedor* c = p->adjuntos;
    // The point's own files come first; the segment record's are offered if the point has none,
    // including when its container exists but is empty.
    if ((c == nullptr || c->ficheros.Count() == 0) && p->tramo != nullptr) c = p->tramo->adjuntos;
    // Several files go into a submenu with a line for each, and a single file becomes one direct
    // command with its name after the caption. With no files there is no entry.
    if (c != nullptr && c->ficheros.Count() > 1) {
      auto* sub = new TVectorComandas;
      for (int32_t i = 0; i < c->ficheros.Count(); ++i) {
        if (!c->ficheros.Exists(i)) continue;
        sub->Anyade_Comanda(kAbreAdjunto, false, c->ficheros[i].nom.nom_fitx_ext(), nullptr, nullptr, -1);
      }
      menu.Anyade_Popup(TIdiomaDefGPS::Texto('E', 137).c_str(), sub, kAbreAdjunto);
    } else if (c != nullptr && c->ficheros.Count() == 1 && c->ficheros.Exists(0)) {
      DString texto(TIdiomaDefGPS::Texto('E', 137));
      texto += c->ficheros[0].nom.nom_fitx_ext();
      menu.Anyade_Comanda(kAbreAdjunto, false, texto.c_str(), nullptr, nullptr, -1);
    }
  }
  anyade(kSeparador);
  anyade(755);
  if (lista) {
    anyade(758);
    anyade(157);
  } else {
    anyade(761);
  }
  anyade(kSeparador);
  anyade(kSeparador);
  if (!solo_lectura && !activo) anyade(762);
  if (!lista) anyade(760);
  anyade(kSeparador);
  auto* mas = new TVectorComandas;
  mas->Anyade_Comanda(756, false, nullptr, nullptr, nullptr, -1);
  menu.Anyade_Popup(TIdiomaDefGPS::Texto('E', 96).c_str(), mas, 756);
  analisis();
  anyade(kSeparador);
  if (!solo_lectura) {
    auto* edicion = new TVectorComandas;
    // In the list, command 786 has already been added to the main menu above, so it goes in here
    // just for the other views.
    if (!lista) edicion->Anyade_Comanda(786, false, nullptr, nullptr, nullptr, -1);
    for (TComandasQuorvGPS c : {2202, 2206, 2207, 2208, 2209, 754, 2215}) {
      edicion->Anyade_Comanda(c, false, nullptr, nullptr, nullptr, -1);
    }
    // The number given with a popup matches the first command inside it, as in the other popups of
    // this menu; that is why it changes with lista, whose submenu opens with 2202 instead of 786.
    menu.Anyade_Popup(TIdiomaDefGPS::Texto('H', 150).c_str(), edicion, lista ? 2202 : 786);
  }
  if (!activo) anyade(853);
  return true;
}

// ---- Painting ----

namespace {

// Settings shared by the painting of all tracks. They are read through Valor when a track is
// painted, and none is copied into a track, so they belong to no track and need no update in one.
struct AjustesPintaTrack {
  TAjusteVinculado<TintConfig> modo_moving_map{true, "TiempoReal", "Modo_Pintar_Track_MovingMap", nullptr, 0};
  TAjusteVinculado<TfloatConfig> cola{true, "TiempoReal", "Tiempo_Cola_Track_Movingmap", nullptr, 7200.0f};
  TAjusteVinculado<TDifTempsConfig> retardo{true, "TiempoReal", "Animacion_Retardada", nullptr, TDifTemps(0.0)};
  TAjusteVinculado<TfloatConfig> espesor{true, "TiempoReal", "Espesor_m_Track_MovingMap", nullptr, 2.0f};
  TAjusteVinculado<TintConfig> modo_puntos{true, "Tracks", "Modo_Pintar_Puntos_Track", nullptr, 0};
  TAjusteVinculado<TboolConfig> ignora_errores{true, "Tracks", "Ignore_Error_Points2", nullptr, true};
  TAjusteVinculado<TboolConfig> flechas{true, "Tracks", "DrawTrackArrows", nullptr, false};
};

// The static local is built on the first call, so the settings do not depend on the order in which
// global objects of the program are constructed.
AjustesPintaTrack& Ajustes_Pinta() {
  static AjustesPintaTrack ajustes;
  return ajustes;
}

// Points are drawn in chunks of this many.
constexpr int32_t kTrozo = 1000;
// The squared pixel distance under which a point is thinned away, per pixel of width.
constexpr int32_t kDistanciaMinima2 = 25;
// Pixels beyond the client rectangle that still count as inside.
constexpr int32_t kMargenPantalla = 10;
// Widths in 3D perspective mode 2 stay below this.
constexpr int32_t kAnchoMaximo3D = 6;
constexpr float kMinimoPasoMarcadores = 7.0f;
constexpr int32_t kLadoMarcador = 3;
// Polylines of this many points or more are marked by squares.
constexpr int32_t kMaxMarcadoresSimbolo = 1000;
// An arrow every 500 pixels of track.
constexpr double kFlechasPorPixel = 0.002;
// Descriptions of this length or more are not written beside a point's picture.
constexpr int32_t kMaxDescripcion = 12;
constexpr float kEscalaMinimaTexto = 0.2f;
constexpr int32_t kSeparacionTexto = 10;
constexpr int kFuenteDescripcion = 2;
// The size the hovered point, the selection and the pictures of points are drawn at as billboards.
constexpr int kTamanyoSimbolo3D = 7;
// 16-bit vertices of the strip with per-point colours: offsets in metres from the piece's first point.
constexpr double kMaxDesplazamiento16 = 32767.0;

// The altitude a point stands at in the 3D view; a point without one stands at 0.
double Altitud_3D(TPuntVol const& q) {
  // The margin of 1 above the mark keeps a value that differs from it by rounding from being taken
  // for a real altitude.
  return q.posicion.altitud > TPuntoCoord::kSinAltitud + 1.0f ? q.posicion.altitud : 0.0;
}

vector3D Punto_3D(TPuntVol const& q) { return vector3D(q.proyectado_x, q.proyectado_y, Altitud_3D(q)); }

// Clamping comes before the cast because converting a double outside the range of int16_t is
// undefined. A height of 40000 becomes 32767, and 12.6 becomes 13.
int16_t Entero16(double v) {
  return static_cast<int16_t>(std::clamp(std::round(v), -kMaxDesplazamiento16, kMaxDesplazamiento16));
}

// The track's line strip in the perspective view with heights, through the OpenGL driver. The strip
// is drawn in a local frame at its first point: offsets keep the precision that absolute projected
// metres lose in floats. Per-point colours need the driver's 16-bit vertices, so a strip with colours
// that reaches beyond 32 km of its origin goes on from its last point in a new frame.
void Tira_3D(IDCDriver& d, TVolGPS& t, int32_t desde, int32_t hasta, bool colores, bool ignora, uint32_t alfa) {
  std::vector<TPuntVol const*> puntos;
  for (int32_t i = desde; i <= hasta; ++i) {
    TPuntVol const* q = t.Point(i);
    if (q == nullptr || (ignora && (q->flags & TPuntVol::kPosicionValida) == 0)) continue;
    puntos.push_back(q);
  }
  size_t const n = puntos.size();
  if (n < 2) return;
  // Pushes a translation to the projected position of o. Heights are not shifted, so the vertices
  // carry them whole. Each use must be matched by a PopModelView after drawing, or later drawing
  // would stay displaced.
  auto marco = [&d](TPuntVol const& o) {
    TMatriz4 local;
    local.SetRow(0, 1.0, 0.0, 0.0, o.proyectado_x);
    local.SetRow(1, 0.0, 1.0, 0.0, o.proyectado_y);
    d.PushMultMatrix(local);
  };
  if (!colores) {
    TPuntVol const& o = *puntos[0];
    std::vector<float> v;
    v.reserve(3 * n);
    for (TPuntVol const* q : puntos) {
      // The subtraction is done in double and the small result is then narrowed, which is what
      // keeps the precision.
      v.push_back(static_cast<float>(static_cast<double>(q->proyectado_x) - o.proyectado_x));
      v.push_back(static_cast<float>(static_cast<double>(q->proyectado_y) - o.proyectado_y));
      v.push_back(static_cast<float>(Altitud_3D(*q)));
    }
    marco(o);
    d.DrawFloatArray(v.data(), static_cast<int>(n), IDCDriver::kLineStrip);
    d.PopModelView();
    return;
  }
  std::vector<int16_t> v;
  std::vector<TColorIG> c;
  size_t k = 0;
  // Each pass draws one piece whose frame stands at point k. With points at x = 0, 20000 and
  // 40000, the first piece holds the first two, since 40000 is out of range; the next starts again
  // at 20000, where the last point is 20000 away and fits.
  while (k + 1 < n) {
    TPuntVol const& o = *puntos[k];
    v.clear();
    c.clear();
    size_t j = k;
    for (; j < n; ++j) {
      TPuntVol const& q = *puntos[j];
      double const dx = static_cast<double>(q.proyectado_x) - o.proyectado_x;
      double const dy = static_cast<double>(q.proyectado_y) - o.proyectado_y;
      if (std::fabs(dx) > kMaxDesplazamiento16 || std::fabs(dy) > kMaxDesplazamiento16) break;
      v.push_back(Entero16(dx));
      v.push_back(Entero16(dy));
      v.push_back(Entero16(Altitud_3D(q)));
      // The point's colour keeps its low 24 bits and takes the track's opacity in the top byte:
      // 0x00FF8040 with alfa 128 becomes 0x80FF8040.
      c.emplace_back((q.color_punto & 0x00FFFFFFu) | (alfa << 24));
    }
    if (j - k >= 2) {
      marco(o);
      d.DrawShortArray(v.data(), c.data(), static_cast<int>(j - k), IDCDriver::kLineStrip);
      d.PopModelView();
      // The last point drawn becomes the next origin, so consecutive pieces share it and no gap
      // shows. A piece has at least two points here, so k moves forward.
      k = j - 1;
    } else {
      // A step longer than the 16-bit range cannot be drawn with colours: the strip goes on after it.
      k = j;
    }
    if (j >= n) break;
  }
}

}  // namespace

// Connects the paint settings to the caller's configuration objects. A null a passes nullptr to
// every setting, just as a null field does for its own. The pointers are handed on, not the
// values.
void Bind_Track_Paint_Settings(TAjustesPintaTrack const* a) {
  AjustesPintaTrack& s = Ajustes_Pinta();
  s.modo_moving_map.Vincula(a != nullptr ? a->modo_pintar_track_moving_map : nullptr);
  s.cola.Vincula(a != nullptr ? a->tiempo_cola_track_movingmap : nullptr);
  s.retardo.Vincula(a != nullptr ? a->animacion_retardada : nullptr);
  s.espesor.Vincula(a != nullptr ? a->espesor_m_track_movingmap : nullptr);
  s.modo_puntos.Vincula(a != nullptr ? a->modo_pintar_puntos_track : nullptr);
  s.ignora_errores.Vincula(a != nullptr ? a->ignore_error_points2 : nullptr);
  s.flechas.Vincula(a != nullptr ? a->draw_track_arrows : nullptr);
}

// Narrows the painted range of a log to its moving-map trail and works out the width in metres. It
// returns false when the track must not be painted at all: its mobile is hidden, or the mode is 3.
// Limits already in p are tightened, not widened, and tracks that are not logs keep their range.
bool TVolGPS::Trail_Range(TTrackPaintParams& p, float& metros) {
  metros = ancho_metros;
  bool const log = es_log_activo || es_log;
  if (log) {
    if (movil != nullptr && (movil->flags & kFlagVisible) == 0) return false;
    int32_t const modo = Ajustes_Pinta().modo_moving_map.Valor<int>();
    double const ahora = Reloj_UTC_Ahora();
    if (modo == 1 || modo == 2) {
      // The trail starts at the point for the present time minus the trail setting; with 7200 that
      // is 7200 before the clock's value.
      int32_t const i = Index_At_Time(TTemps64_UTC(ahora - Ajustes_Pinta().cola.Valor<int>()), false);
      if (i > p.primero) p.primero = i;
    } else if (modo == 3) {
      return false;
    }
    double const retardo = static_cast<double>(Ajustes_Pinta().retardo.Valor<TDifTemps>());
    // Delayed animation hides the newest part by ending the range at the point for the delayed
    // time; 0.5 or less counts as no delay. An ultimo of -1 means no end was set.
    if (retardo > 0.5) {
      int32_t const i = Index_At_Time(TTemps64_UTC(ahora - retardo), true);
      if (p.ultimo == -1 || i < p.ultimo) p.ultimo = i;
    }
  }
  // A negative width in metres means the track has none of its own, and the moving-map setting
  // fills it in for logs and for tracks painted in that mode.
  if ((log || modo_moving_map == 1) && metros < 0.0f) metros = Ajustes_Pinta().espesor.Valor<float>();
  return true;
}

// Settles what is common to the whole track, the range and the width, and then leaves the drawing
// to Paint_Runs. It writes its results into p, which the runs read. The read lock is held
// throughout, because the runs below also fill the point caches.
void TVolGPS::Paint(IDCcoord& dc, TTrackPaintParams& p) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  if ((flags & kFlagVisible) == 0 || puntos.Count() == 0) return;
  if ((p.flags & 1) != 0) {
    p.ancho_extra = 1;
  } else if ((p.flags & 4) != 0) {
    p.ancho_extra = 0;
  }
  if ((p.flags & 8) != 0) p.marcadores = true;
  float metros = 0.0f;
  if (!Trail_Range(p, metros)) return;
  int32_t ancho_px = p.ancho >= 0 ? p.ancho : ancho;
  int32_t const escala_px = dc.display_scale > 0 ? dc.display_scale : 1;
  // The width in metres wins when it is wider on the screen than the pixel width and above 2
  // pixels: 2 m at 3 pixels per metre gives 6, which replaces a width of 4. It is divided by the
  // display scale here because Paint_Run multiplies by it when it sets the pen.
  double const en_pixeles = metros * dc.GetScale() / escala_px;
  if (en_pixeles > ancho_px && en_pixeles > 2.0) ancho_px = static_cast<int32_t>(en_pixeles);
  int32_t total = ancho_px + p.ancho_extra;
  if (!extension_track.Is_Valid() || !dc.IsRectVisible(extension_track)) {
    Reset_Screen_Cache();
    return;
  }
  // The extra width is already in total, which goes to the runs as p.ancho.
  p.ancho_extra = 0;
  if (dc.mode == 2 && total > kAnchoMaximo3D) total = kAnchoMaximo3D;
  p.ancho = total;
  Paint_Runs(dc, p);
}

void TVolGPS::Paint_Runs(IDCcoord& dc, TTrackPaintParams& p) {
  int32_t inicio = 0;
  while (inicio >= 0) inicio = Paint_Run(dc, p, inicio);
}

// Paints one run of points that share colour, width and line type, and returns where the next one
// starts. The range of the trail is cut to the run. In the OpenGL 3D view the line comes from
// Tira_3D; otherwise points are projected, thinned and gathered into polylines. Icons, arrows and
// the hovered and selected points go on top afterwards.
int32_t TVolGPS::Paint_Run(IDCcoord& dc, TTrackPaintParams& p, int32_t inicio) {
  int32_t const n = puntos.Count();
  if (inicio < 0 || inicio >= n) return -1;
  int32_t fin = Segment_End(inicio);
  if (fin < inicio) fin = inicio;
  // A run that ends on a joined point opening a segment record hands that point to the next run, so
  // the two colours meet.
  TPuntVol const* ultimo_run = Point(fin);
  bool const comparte = fin > inicio && ultimo_run != nullptr && ultimo_run->Joined() && ultimo_run->tramo != nullptr;
  // In a track of 10 points, a run 0..4 is followed by one starting at 5, or at 4 if point 4 is
  // shared. Sharing requires fin > inicio, without which a one-point run would return its own
  // start and loop for ever.
  int32_t const siguiente = fin >= n - 1 ? -1 : (comparte ? fin : fin + 1);
  TPuntVol* p0 = Point(inicio);
  TDatosTramoTrack const* tramo = p0 != nullptr ? p0->tramo : nullptr;
  if (tramo != nullptr && tramo->extension != nullptr && !dc.IsRectVisible(*tramo->extension)) return siguiente;

  // The colour asked for by the caller goes before the segment's, and that before the track's; -1
  // in a segment means it has no colour of its own.
  TColorIG color_run = color;
  if (p.color != nullptr) {
    color_run = *p.color;
  } else if (tramo != nullptr && tramo->color != -1) {
    color_run = TColorIG(tramo->color);
  }
  int32_t escala_px = dc.display_scale > 0 ? dc.display_scale : 1;
  int32_t ancho_run = p.ancho;
  // The segment's own width counts just when the caller forces no colour and the width settled by
  // Paint is below 1. Its width in metres then wins if it is at least as many pixels.
  if (p.color == nullptr && tramo != nullptr && p.ancho < 1) {
    if (tramo->ancho > 0) ancho_run = tramo->ancho;
    if (tramo->ancho_metros > 0.0f) {
      int32_t const m = static_cast<int32_t>(tramo->ancho_metros * dc.GetScale() / escala_px);
      if (m >= ancho_run) ancho_run = m;
    }
  }
  int32_t tipo = tipo_linea;
  if (tramo != nullptr && tramo->tipo_linea >= 0) tipo = tramo->tipo_linea;
  if (p.tipo_linea >= 0) tipo = p.tipo_linea;
  // An opacity of 0 or less, or above 255, is read as opaque, so a caller that leaves it at 0 gets
  // a solid line.
  int32_t const alfa = p.alfa <= 0 || p.alfa > 255 ? 255 : p.alfa;
  color_run.color = (color_run.color & 0x00FFFFFFu) | (static_cast<uint32_t>(alfa) << 24);
  dc.SetPen(color_run, ancho_run * escala_px, tipo);

  if (!Compute_Projected(dc.GetProjectionId())) return siguiente;
  int32_t const modo_puntos = Ajustes_Pinta().modo_puntos.Valor<int>();
  bool marcadores = p.marcadores;
  // When the points setting is on, the zoom decides and p.marcadores is overridden: with a step of
  // 5 and a scale of 2 the points are 10 pixels apart and get markers, at a scale of 1 they are 5
  // apart and do not.
  if (modo_puntos > 0) marcadores = largo_paso * dc.GetScale() > kMinimoPasoMarcadores;
  // A colour forced by the caller turns off per-point colours. cols is filled just when this is
  // true, so the code that draws passes null instead of cols otherwise.
  bool const colores = p.color == nullptr && escala_color != nullptr && Track_Colour_Field() >= 0;
  int32_t const desde = p.primero >= inicio ? p.primero : inicio;
  int32_t const hasta = p.ultimo >= 0 && p.ultimo <= fin ? p.ultimo : fin;
  bool const ignora = Ajustes_Pinta().ignora_errores.Valor<bool>();
  TRectIG const cliente = dc.GetClientRectV();
  // The limit is a squared distance. With a track width of 4 it is 100, so points less than 10
  // pixels from the last one kept are dropped; a line type other than 0 makes it 400, or 20
  // pixels.
  int32_t minimo2 = kDistanciaMinima2;
  if (ancho > 0) minimo2 *= ancho;
  if (tipo != 0) minimo2 *= 4;
  bool const gl = dc.OpenGLActivo();
  bool const gl_3d = dc.OpenGL_3D();
  if (gl_3d) {
    // Blending is switched on for a translucent or smoothed line and off again after the strip, so
    // it does not carry over to what is drawn next.
    bool const mezcla = (alfa >= 1 && alfa <= 254) || p.suave;
    if (mezcla) dc.driver->SetBlend(true);
    Tira_3D(*dc.driver, *this, desde, hasta, colores, ignora, static_cast<uint32_t>(alfa));
    if (mezcla) dc.driver->SetBlend(false);
  }

  std::vector<TPointIG> linea;
  std::vector<TColorIG> cols;
  std::vector<uint8_t> mascara;
  linea.reserve(kTrozo + 1);
  std::vector<vector3D> mundo;
  bool const perspectiva = dc.mode != 0;
  // Draws what has been gathered and empties the four lists together. They describe the same
  // points by position, so clearing or filling one alone would pair pixels with the wrong colours,
  // masks or positions. A single point draws nothing.
  auto dibuja = [&]() {
    if (linea.size() >= 2 && perspectiva) {
      // A view in perspective: the points through the camera, clipped at the row behind it, and a
      // line whose width follows the depth (the track's pixels at the view's scale).
      int cuenta = static_cast<int>(mundo.size());
      TPointIG* pts = dc.SetBufferPoints(cuenta + 1);
      uint8_t* res = dc.SetBufferAuxW(cuenta + 1);
      if (pts != nullptr && res != nullptr) {
        for (int k = 0; k < cuenta; ++k) res[k] = dc.cvar_3D_Pt(mundo[static_cast<size_t>(k)], pts[k]) ? 1 : 0;
        cuenta = dc.ProjectPolyline(cuenta, 2 * dc.GetClientRect().Height(), 0);
        float const escala = dc.GetScale() > 0.0f ? dc.GetScale() : 1.0f;
        dc.SetPen(color_run, ancho_run * escala_px, tipo);
        // The pixel width is divided by the view's scale, which gives a width on the ground that
        // can shrink with depth.
        dc.PolylinePerspective(pts, cuenta, static_cast<float>(ancho_run * escala_px) / escala, 1);
      }
      if (marcadores) Paint_Markers(dc, linea.data(), static_cast<int32_t>(linea.size()), mascara.data(),
                                    colores ? cols.data() : nullptr);
    } else if (linea.size() >= 2) {
      dc.Polyline(linea.data(), static_cast<int>(linea.size()), colores ? cols.data() : nullptr, ancho_run * escala_px,
                  p.suave);
      if (marcadores) Paint_Markers(dc, linea.data(), static_cast<int32_t>(linea.size()), mascara.data(),
                                    colores ? cols.data() : nullptr);
    }
    linea.clear();
    cols.clear();
    mascara.clear();
    mundo.clear();
  };
  // Adds a point to the lists in step. With a null q no projected position is added, so in
  // perspective the caller must push one to mundo itself, as the continuation between chunks does.
  auto pon = [&](TPointIG const& px, TPuntVol const* q, uint32_t color_q, uint8_t m) {
    linea.push_back(px);
    if (colores) cols.emplace_back(static_cast<int32_t>(color_q));
    mascara.push_back(m);
    if (perspectiva && q != nullptr) mundo.emplace_back(q->proyectado_x, q->proyectado_y, q->posicion.altitud);
  };
  // Under OpenGL all points count as inside and no piece is cut; otherwise the client rectangle
  // plus a margin decides.
  auto dentro = [&](TPointIG const& q) {
    return gl || (q.x > -kMargenPantalla && q.x < cliente.right + kMargenPantalla && q.y > -kMargenPantalla &&
                  q.y < cliente.bottom + kMargenPantalla);
  };
  bool hay_fuera = false;
  TPointIG ultimo_fuera;
  TPuntVol const* punto_fuera = nullptr;
  uint32_t color_fuera = 0;
  uint8_t mascara_fuera = 0;
  bool anterior_dentro = false;
  // In the OpenGL 3D view the strip is already drawn, and starting past the end skips the loop.
  int32_t trozo = gl_3d ? hasta + 1 : desde;
  while (trozo <= hasta) {
    // A polyline holds at most a chunk of points, counting the point it goes on from and the outside
    // point an entering piece starts at.
    int32_t const reservado = !linea.empty() || (!anterior_dentro && hay_fuera) ? 1 : 0;
    int32_t const tope = trozo + kTrozo - 1 - reservado < hasta ? trozo + kTrozo - 1 - reservado : hasta;
    for (int32_t i = trozo; i <= tope; ++i) {
      TPuntVol* q = Point(i);
      if (q == nullptr) continue;
      vector2D s;
      if (!dc.cvar_3D_2D(vector3D(q->proyectado_x, q->proyectado_y, 0.0), s)) continue;
      TPointIG const px(s);
      // The pixel is stored before the tests below, so points that are skipped, outside or thinned
      // away also have a screen position.
      if (p.guarda_pantalla) {
        q->pantalla_x = px.x;
        q->pantalla_y = px.y;
      }
      if (ignora && (q->flags & TPuntVol::kPosicionValida) == 0) continue;
      // In mode 2 the mask leaves markers just on points with a positive vertical speed; in the
      // other modes the points kept are all marked.
      uint8_t const m = modo_puntos == 2 ? (Vertical_Speed(i, 1) > 0.0 ? 1 : 0) : 1;
      bool const in = dentro(px);
      if (!in) {
        if (anterior_dentro) {
          // The leaving piece ends at its first outside point.
          pon(px, q, q->color_punto, 0);
          dibuja();
        }
        // The latest outside point is remembered so that the line can enter the view from its true
        // direction. Its mask is 0: it shapes the line but gets no marker.
        hay_fuera = true;
        ultimo_fuera = px;
        punto_fuera = q;
        color_fuera = q->color_punto;
        mascara_fuera = 0;
        anterior_dentro = false;
        continue;
      }
      if (!anterior_dentro && hay_fuera) {
        // The entering piece starts at the last outside point.
        pon(ultimo_fuera, punto_fuera, color_fuera, mascara_fuera);
      }
      anterior_dentro = true;
      bool const ultimo_trozo = i == tope;
      // The last point of a chunk escapes thinning, so that the piece reaches its end and the next
      // chunk goes on from there.
      if (!linea.empty() && !ultimo_trozo) {
        int32_t const dx = px.x - linea.back().x;
        int32_t const dy = px.y - linea.back().y;
        if (dx * dx + dy * dy < minimo2) continue;
      }
      pon(px, q, q->color_punto, m);
    }
    // The tail is copied before dibuja, which clears the lists it comes from.
    TPointIG const cola = linea.empty() ? TPointIG() : linea.back();
    bool const seguir = !linea.empty();
    uint32_t const color_cola = colores && !cols.empty() ? cols.back().color : 0;
    vector3D const mundo_cola = mundo.empty() ? vector3D() : mundo.back();
    dibuja();
    // The next chunk continues from the last point drawn, so no step is lost between chunks.
    if (seguir && tope < hasta) {
      // The carried point has mask 0 because its marker belonged to the chunk just drawn.
      pon(cola, nullptr, color_cola, 0);
      if (perspectiva) mundo.push_back(mundo_cola);
    }
    trozo = tope + 1;
  }
  dibuja();

  auto pixel = [&](int32_t i, TPointIG& px) {
    TPuntVol const* q = Point(i);
    vector2D v;
    if (q == nullptr || !dc.cvar_3D_2D(vector3D(q->proyectado_x, q->proyectado_y, 0.0), v)) return false;
    px = TPointIG(v);
    return true;
  };
  bool adjuntos = false;
  // The search stops at the first attachment; it spares the icon pass for runs that have none.
  for (int32_t i = desde; i <= hasta && !adjuntos; ++i) adjuntos = Point(i) != nullptr && Point(i)->adjuntos != nullptr;
  if (adjuntos && (gl_3d || dc.mode != 2)) Paint_Icons(dc, desde, hasta);
  if (Ajustes_Pinta().flechas.Valor<bool>() && dc.mode == 0) Paint_Arrows(dc, inicio, fin, ancho_run);
  TCacheBMP& cache = TCacheBMP::Global();
  auto simbolo = [&](int32_t i, TDibIGyMask const& s) {
    if (gl_3d) {
      if (TPuntVol const* q = Point(i)) dc.DrawSymbol3D(Punto_3D(*q), s, kTamanyoSimbolo3D);
      return;
    }
    TPointIG px;
    if (pixel(i, px)) dc.DrawSymbol(px, s, false);
  };
  if (p.sobre >= desde && p.sobre <= hasta) {
    if (TDibIGyMask* s = cache.Over_Symbol(0)) simbolo(p.sobre, *s);
  }
  // A negative seleccion_ultimo means that a single point is selected. The selection is cut to
  // this run's range, so a selection across several runs is drawn piece by piece.
  if (p.seleccion_primero >= 0) {
    int32_t const ultimo_sel = p.seleccion_ultimo < 0 ? p.seleccion_primero : p.seleccion_ultimo;
    if (TDibIGyMask* s = cache.Selected_Symbol(0)) {
      for (int32_t i = p.seleccion_primero > desde ? p.seleccion_primero : desde; i <= ultimo_sel && i <= hasta; ++i) {
        simbolo(i, *s);
      }
    }
  }
  return siguiente;
}

// Draws the picture attached to the points in the range. A point without an icon file is passed
// over; one whose file gives no bitmap gets the shortcut picture instead. In the OpenGL 3D view
// the picture stands at the point's altitude and has no text.
void TVolGPS::Paint_Icons(IDCcoord& dc, int32_t primero, int32_t ultimo) {
  TCacheBMP& cache = TCacheBMP::Global();
  for (int32_t i = primero; i <= ultimo; ++i) {
    TPuntVol* q = Point(i);
    if (q == nullptr || q->adjuntos == nullptr) continue;
    TFitxCont* f = q->adjuntos->Find_File(TFitxCont::kIcono);
    if (f == nullptr) continue;
    TDibIGyMask* bmp = cache.Load_DIB_File(f->nom, false);
    if (bmp == nullptr) bmp = cache.Shortcut_Bitmap();
    if (bmp == nullptr) continue;
    if (dc.OpenGL_3D()) {
      dc.DrawSymbol3D(Punto_3D(*q), *bmp, kTamanyoSimbolo3D);
      continue;
    }
    vector2D v;
    if (!dc.cvar_3D_2D(vector3D(q->proyectado_x, q->proyectado_y, 0.0), v)) continue;
    TPointIG const centro(v);
    dc.DrawSymbol(centro, *bmp, false);
    // Text is written when the view is close enough and the description is short: 11 is the
    // longest length accepted. It starts 10 pixels to the right of the picture, so for one 16 wide
    // it is 18 from the point.
    if (!f->descripcion.IsEmpty() && f->descripcion.strlen() < kMaxDescripcion && dc.GetScale() > kEscalaMinimaTexto) {
      dc.SetFontStock(kFuenteDescripcion);
      dc.SetBkColor(TColorIG(255, 255, 255));
      dc.SetBkMode(2);
      dc.TextOut(centro.x + bmp->Width() / 2 + kSeparacionTexto, centro.y - bmp->Height() / 2, f->descripcion.c_str(),
                 65001);
    }
  }
}

// Spaces arrows by point index, derived from how long the track is on the screen. A track of 10000
// at a scale of 0.25 covers 2500 pixels and asks for 5 arrows; with 1000 points that is one every
// 200 before rounding. Below 500 pixels there are none.
void TVolGPS::Paint_Arrows(IDCcoord& dc, int32_t primero, int32_t ultimo, int32_t ancho_px) {
  int32_t const n = static_cast<int32_t>(largo_2d * dc.GetScale() * kFlechasPorPixel);
  if (n <= 0) return;
  int32_t s = puntos.Count() / n;
  if (s < 1) s = 1;
  // Rounding down to a perfect square turns 200 into 14 * 14 = 196. Anything from 196 to 224 gives
  // the same step, so arrows stay on their points during small changes of zoom instead of jumping
  // at each one.
  int32_t const raiz = static_cast<int32_t>(std::sqrt(static_cast<double>(s)));
  s = raiz * raiz;
  if (s < 1) s = 1;
  // The arrow grows with the line but not below 15 by 9: a width of 3 gives exactly that, and 4
  // gives 20 by 12. A display scale of 4 then doubles both.
  int32_t largo = 5 * ancho_px > 15 ? 5 * ancho_px : 15;
  int32_t anchura = 3 * ancho_px > 9 ? 3 * ancho_px : 9;
  if (dc.display_scale > 2) {
    largo = largo * dc.display_scale / 2;
    anchura = anchura * dc.display_scale / 2;
  }
  double const parado = Track_Stopped_Speed();
  for (int32_t i = primero + 1; i < ultimo - 2; ++i) {
    // The test uses the index in the whole track, so where a run starts does not shift the arrows.
    if (i % s != 0) continue;
    // Points at or below the stopped speed get no arrow, since the direction between them says
    // little about the movement.
    if (Horizontal_Speed(i, 2) <= parado) continue;
    TPuntVol const* a = Point(i);
    TPuntVol const* b = Point(i + 1);
    vector2D va;
    vector2D vb;
    if (a == nullptr || b == nullptr || !dc.cvar_3D_2D(vector3D(a->proyectado_x, a->proyectado_y, 0.0), va) ||
        !dc.cvar_3D_2D(vector3D(b->proyectado_x, b->proyectado_y, 0.0), vb)) {
      continue;
    }
    dc.Flecha(TPointIG(va), TPointIG(vb), largo, anchura, true, 0, 0, 0.25f);
  }
}

// Marks the points of one polyline. The arrays run parallel to pixeles; a mask of 0 skips a point,
// and a null mask marks them all. The symbol serves short lines without colours. Otherwise squares
// are drawn, in the point's colour if there is one and else with the pen and brush the dc already
// has.
void TVolGPS::Paint_Markers(IDCcoord& dc, TPointIG const* pixeles, int32_t cuenta, uint8_t const* mascara,
                            TColorIG const* colores) {
  TDibIGyMask* simbolo = colores == nullptr && cuenta < kMaxMarcadoresSimbolo ? TCacheBMP::Global().Track_Point_Symbol()
                                                                              : nullptr;
  for (int32_t i = 0; i < cuenta; ++i) {
    if (mascara != nullptr && mascara[i] == 0) continue;
    if (simbolo != nullptr) {
      dc.DrawSymbol(pixeles[i], *simbolo, false);
      continue;
    }
    // The square goes from 3 pixels before the point to 4 after it, a span of 7; the extra one
    // makes up for a right and bottom edge that is not drawn.
    TRectIG const r(pixeles[i].x - kLadoMarcador, pixeles[i].y - kLadoMarcador, pixeles[i].x + kLadoMarcador + 1,
                    pixeles[i].y + kLadoMarcador + 1);
    if (colores != nullptr) {
      dc.SetPen(colores[i], 1, 0);
      dc.SetBrush(colores[i], 0);
    }
    dc.Rectangle(r);
  }
}
