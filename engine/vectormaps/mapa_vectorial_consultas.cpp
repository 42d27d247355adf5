// What lies at or near a position, read from the decoded cells: the feature under a tap and its
// hint, the street of a position, the road link of a position, the road shapes routing asks for and
// the points of interest around a position.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/navigation/chain_polylines.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/consultas_vect.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

constexpr int32_t kCodigoLugares = 11500;
constexpr int32_t kMaxResultadosPOI = 50;
constexpr int32_t kFlagPuntoConEstilo = 4;
constexpr int32_t kFlagPuntoDeCapa = 8;
constexpr int32_t kFlagIndice = 16;
// Metres per second of one speed class step (5 km/h).
constexpr double kPasoVelocidad = 5.0 * 0.2777777777777778;

TLevelVectorialFast* Nivel_Cero(TMapaVectorialFast& m) {
  if (m.niveles.Count() == 0) return nullptr;
  TLevelVectorialFast* n = &m.niveles[0];
  DString error;
  return n->Read_Level_Header(error) ? n : nullptr;
}

int32_t Codigo_Celda(int32_t fila, int32_t columna) {
  return static_cast<int32_t>((static_cast<uint32_t>(fila) << 16) | (static_cast<uint32_t>(columna) & 0xFFFF));
}

bool Feature_Valida(TDibVect const& c, int32_t i) {
  if (c.features == nullptr || i < 0 || i >= c.num_features) return false;
  TFeatureVect const& f = c.features[i];
  return f.primer_punto >= 0 && f.Point_Count() >= 1 &&
         static_cast<int64_t>(f.primer_punto) + f.Point_Count() <= c.num_puntos;
}

DString Texto_Mapa(char const* t, int32_t codepage) {
  DString d(t != nullptr ? t : "");
  d.SetCodepage(codepage);
  return d;
}

// Capitals with accents and similar letters simplified, as names are compared.
DString Plegado(char const* t, int32_t codepage) {
  DString d = Texto_Mapa(t, codepage);
  d.A_Mayusculas(true);
  d.SimplificaAcentosEnyesEtc();
  return d;
}

// A grid point of the cell in geographic coordinates of the map's datum.
bool A_Geografico(TMapaVectorialFast& m, TDibVect const& c, double gx, double gy, TPuntoCoord& p) {
  double fx = 0, fy = 0;
  c.Grid_To_Frame(gx, gy, fx, fy);
  return m.proyeccion.Unproject_XY(fx, fy, p, m.datum);
}

// The category of the place layers: the layer itself or one it lies within has the code.
bool En_Categoria(TCapaPolilineas const* capa, int32_t codigo) {
  return capa != nullptr && capa->Is_Within_Layer(codigo);
}

// The squared distance of a single point of the cell to the position, in north-south grid units.
double Distancia_Punto(TDibVect const& c, int32_t i, double qx, double qy) {
  double x = 0, y = 0;
  c.Point(c.features[i].primer_punto, x, y);
  double const kx = Grid_Aspect(c);
  return (x - qx) * (x - qx) * kx * kx + (y - qy) * (y - qy);
}

// The first single point of the cell that the test accepts within the radius of the position.
template <class Acepta>
int32_t Primer_Punto(TDibVect& c, double x, double y, double radio, Acepta acepta) {
  if (c.features == nullptr || !(c.este > c.oeste) || !(c.norte > c.sur)) return -1;
  double qx = 0, qy = 0;
  c.Frame_To_Grid(x, y, qx, qy);
  double const r = Grid_Radius(c, radio);
  for (int32_t i = 0; i < c.num_features; ++i) {
    if (!Feature_Valida(c, i) || c.features[i].Kind() != kGeomPoint) continue;
    if (Distancia_Punto(c, i, qx, qy) > r * r) continue;
    if (acepta(c.features[i], i)) return i;
  }
  return -1;
}

}  // namespace

// ---- Features at a point ----

bool TMapaVectorialFast::Find_Feature_At(TPuntoCoord const& posicion, TVectorHitQuery& q, int32_t escala_x10,
                                         float escala) {
  double x = 0, y = 0;
  if (!proyeccion.Project_XY(posicion, x, y, datum)) return false;
  // The level the painter shows at this scale.
  TLevelVectorialFast* nivel = nullptr;
  int32_t const n = niveles.Count();
  for (int32_t i = std::max(0, primer_nivel); i < n; ++i) {
    TLevelVectorialFast& l = niveles[i];
    DString error;
    if (!l.Read_Level_Header(error)) continue;
    if (l.escala_limite < 1e-5 || l.escala_limite > escala || i == n - 1) {
      nivel = &l;
      break;
    }
  }
  int32_t columna = 0, fila = 0;
  if (nivel == nullptr || !nivel->Cell_Of_Point_XY(x, y, columna, fila)) return false;
  TBlockerCelda pin;
  TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Find_Cell(nivel, fila, columna, pin);
  if (e == nullptr) return false;
  TBusquedaCercana b;
  b.x = x;
  b.y = y;
  b.radio = escala_x10;
  b.escala = escala;
  b.puntos = true;
  if (!Nearest_Feature_In_Cell(e->celda, b)) return false;
  q.celda = Codigo_Celda(fila, columna);
  q.indices[0] = nivel->indice;
  q.indices[1] = b.feature;
  q.resultado = (nivel->indice & 0xFF) | (b.feature << 8);
  // In the map's projected units, as the radius was given.
  double const unidad = (e->celda.norte - e->celda.sur) / std::max<double>(e->celda.max_coordenada, 1);
  q.distancia = static_cast<float>(static_cast<int32_t>(b.distancia * unidad));
  return true;
}

void TMapaVectorialFast::Hint_Elemento(DString& texto, int32_t codigo_feature, int32_t codigo_celda) {
  texto.Empty();
  int32_t const indice_nivel = static_cast<int8_t>(codigo_feature & 0xFF);
  int32_t const feature = codigo_feature >> 8;
  int32_t const fila = static_cast<int32_t>(static_cast<uint32_t>(codigo_celda) >> 16);
  int32_t const columna = static_cast<int16_t>(codigo_celda & 0xFFFF);
  TLevelVectorialFast* nivel = nullptr;
  for (int32_t i = 0; i < niveles.Count(); ++i)
    if (niveles[i].indice == indice_nivel) nivel = &niveles[i];
  if (nivel == nullptr || fila < 0 || fila >= nivel->filas || columna < 0 || columna >= nivel->columnas) return;
  TBlockerCelda pin;
  TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Find_Cell(nivel, fila, columna, pin);
  if (e == nullptr || !Feature_Valida(e->celda, feature)) return;
  TDibVect& c = e->celda;
  texto = Texto_Mapa(c.Name(feature), codepage);
  if (!texto.IsEmpty()) {
    if (char const* t2 = c.Second_Text(feature)) {
      texto += "\r\n";
      texto += t2;
      if (char const* t3 = c.Third_Text(feature)) {
        texto += "\r\n";
        texto += t3;
      }
    }
  } else if (c.features[feature].capa != nullptr) {
    c.features[feature].capa->Nom__Elemento(texto);
  }
}

// ---- Reverse geocode ----

bool TMapaVectorialFast::Reverse_Geocode(TPuntoCoord const& posicion, DString& texto) {
  texto.Empty();
  TGeoCode g;
  if (!Reverse_Geocode(posicion, 0.0f, g, kFlagIndice, 1.0f, 0.0f)) return false;
  return g.A_StrCurt(texto);
}

bool TMapaVectorialFast::Reverse_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& geo, int32_t flags,
                                         float escala, float rumbo) {
  TLevelVectorialFast* nivel = Nivel_Cero(*this);
  double x = 0, y = 0;
  int32_t columna = 0, fila = 0;
  if (nivel == nullptr || !proyeccion.Project_XY(posicion, x, y, datum) ||
      !nivel->Cell_Of_Point_XY(x, y, columna, fila))
    return false;
  TCacheCeldas_MPVF& cache = MPVF_Cell_Cache();
  TBlockerCelda pin;
  TElemCeldaCache_MPVF* e = cache.Fetch_Cell(*this, nivel, fila, columna, pin);
  if (e == nullptr) return false;
  int32_t encontrado = -1;
  double a_lo_largo = -1, px = 0, py = 0;
  // Holds a neighbouring cell whose point answers.
  TBlockerCelda pin_vecino;
  auto punto_de = [&](TDibVect const& c, int32_t i) {
    double gx = 0, gy = 0;
    c.Point(c.features[i].primer_punto, gx, gy);
    c.Grid_To_Frame(gx, gy, px, py);
    a_lo_largo = 0;
  };
  if (flags & kFlagPuntoConEstilo) {
    encontrado = Primer_Punto(e->celda, x, y, radio, [](TFeatureVect const& f, int32_t) { return f.capa != nullptr; });
    if (encontrado >= 0) punto_de(e->celda, encontrado);
  } else if (flags & kFlagPuntoDeCapa) {
    DString const buscado = Plegado(geo.nombre_lugar.c_str(), geo.nombre_lugar.GetCodepage());
    auto acepta_en = [&](TDibVect& c) {
      return Primer_Punto(c, x, y, radio, [&](TFeatureVect const& f, int32_t i) {
        if (f.capa == nullptr) return false;
        if (geo.id_capa != -1 && f.capa->Object_Code() != geo.id_capa) return false;
        if (buscado.IsEmpty()) return true;
        return std::strcmp(Plegado(c.Name(i), codepage).c_str(), buscado.c_str()) == 0;
      });
    };
    encontrado = acepta_en(e->celda);
    if (encontrado >= 0) {
      punto_de(e->celda, encontrado);
    } else {
      // The neighbours row by row from the row above, every one inside the grid (the top row too).
      for (int32_t df = -1; df <= 1 && encontrado < 0; ++df)
        for (int32_t dc = -1; dc <= 1 && encontrado < 0; ++dc) {
          int32_t const f2 = fila + df, c2 = columna + dc;
          if ((df == 0 && dc == 0) || f2 < 0 || f2 >= nivel->filas || c2 < 0 || c2 >= nivel->columnas) continue;
          pin_vecino.Release();
          TElemCeldaCache_MPVF* v = cache.Fetch_Cell(*this, nivel, f2, c2, pin_vecino);
          if (v == nullptr) continue;
          encontrado = acepta_en(v->celda);
          if (encontrado >= 0) {
            punto_de(v->celda, encontrado);
            e = v;
          }
        }
    }
  } else {
    TBusquedaCercana b;
    b.x = x;
    b.y = y;
    b.radio = radio;
    b.escala = escala;
    b.solo_carreteras = true;
    b.puntos = false;
    b.rumbo = rumbo;
    if (Nearest_Feature_In_Cell(e->celda, b)) {
      encontrado = b.feature;
      a_lo_largo = b.a_lo_largo;
      px = b.px;
      py = b.py;
    }
  }
  bool const con_indice = (flags & kFlagIndice) && indice_busqueda != nullptr;
  if (encontrado < 0) return con_indice && indice_busqueda->Fill_From_Point(posicion, geo);
  TDibVect& c = e->celda;
  TFeatureVect const& f = c.features[encontrado];
  int32_t const cp_geo = geo.calle.GetCodepage();
  auto texto = [&](char const* t) {
    DString d = Texto_Mapa(t, codepage);
    d.ChangeCodepage(cp_geo);
    return d;
  };
  geo.mapa_origen = nombre_fichero;
  TPuntoCoord p;
  if (proyeccion.Unproject_XY(px, py, p, datum)) geo.posicion = p;
  char const* nombre = c.Name(encontrado);
  char const* tercero = c.Third_Text(encontrado);
  geo.calle = texto(tercero != nullptr ? tercero : (nombre != nullptr && *nombre ? nombre : "..."));
  geo.id_enlace = static_cast<int32_t>(f.Road_Id());
  if ((flags & kFlagPuntoDeCapa) && geo.id_capa == -1) geo.id_capa = f.Layer_Id();
  char const* segundo = c.Second_Text(encontrado);
  geo.numero_carretera = texto(segundo);
  geo.velocidad_limite = f.Speed_Class() == 0 ? -1.0 : f.Speed_Class() * kPasoVelocidad;
  int32_t const n = f.Point_Count();
  if (a_lo_largo >= 0) {
    uint8_t const* direcciones = c.direcciones.load(std::memory_order_acquire);
    if (direcciones == nullptr) {
      geo.valor_carretera = -1.0f;
    } else {
      // The last point of a line takes the heading of its last segment.
      int32_t k = std::min(static_cast<int32_t>(a_lo_largo), std::max(n - 2, 0));
      geo.valor_carretera = direcciones[f.primer_punto + k] * 2.0f;
    }
  }
  geo.flags_geo[2] = static_cast<uint8_t>(f.One_Way() ? (f.Reverse() ? -1 : 1) : 0);
  geo.flags_geo[1] = f.Tunnel() ? 1 : 0;
  double const fraccion = n >= 2 && a_lo_largo > 0 ? a_lo_largo / (n - 1) : 0.0;
  if (con_indice) indice_busqueda->Fill_From_Link(geo.posicion, geo.id_enlace, fraccion, geo);
  return true;
}

bool TMapaVectorialFast::Find_Road_Link(TPuntoCoord const& posicion, int32_t& valor) {
  TLevelVectorialFast* nivel = Nivel_Cero(*this);
  double x = 0, y = 0;
  int32_t columna = 0, fila = 0;
  if (nivel == nullptr || !proyeccion.Project_XY(posicion, x, y, datum) ||
      !nivel->Cell_Of_Point_XY(x, y, columna, fila))
    return false;
  TBlockerCelda pin;
  TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Fetch_Cell(*this, nivel, fila, columna, pin);
  if (e == nullptr) return false;
  TBusquedaCercana b;
  b.x = x;
  b.y = y;
  b.radio = 0.1;
  b.escala = 1.0f;
  b.solo_carreteras = true;
  b.puntos = false;
  if (!Nearest_Feature_In_Cell(e->celda, b)) return false;
  int32_t const id = static_cast<int32_t>(e->celda.features[b.feature].Road_Id());
  return redes != nullptr && redes->primera != nullptr && redes->primera->Road_Attribute_Near(id, posicion, valor);
}

// ---- Road shapes ----

int32_t TMapaVectorialFast::Next_Nearest_Road(TPuntoCoord const& posicion, int32_t& inicio) {
  TLevelVectorialFast* nivel = Nivel_Cero(*this);
  double x = 0, y = 0;
  int32_t columna = 0, fila = 0;
  if (nivel == nullptr || !proyeccion.Project_XY(posicion, x, y, datum) ||
      !nivel->Cell_Of_Point_XY(x, y, columna, fila))
    return -1;
  TBlockerCelda pin;
  TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Fetch_Cell(*this, nivel, fila, columna, pin);
  if (e == nullptr) return -1;
  TBusquedaCercana b;
  b.x = x;
  b.y = y;
  b.inicio = inicio;
  b.solo_carreteras = true;
  b.puntos = false;
  if (!Nearest_Feature_In_Cell(e->celda, b)) return -1;
  inicio = b.feature;
  return static_cast<int32_t>(e->celda.features[b.feature].Road_Id());
}

bool TMapaVectorialFast::Collect_Road(TPuntoCoord const& desde, TPuntoCoord const& hasta, int32_t id_carretera,
                                      TPolilineaCoords& salida, int32_t modo) {
  TLevelVectorialFast* nivel = Nivel_Cero(*this);
  if (nivel == nullptr) return false;
  std::vector<std::pair<int32_t, int32_t>> cola;
  std::vector<uint8_t> visitada(static_cast<size_t>(nivel->filas) * static_cast<size_t>(nivel->columnas), 0);
  int32_t c0 = 0, f0 = 0;
  bool const hay_desde = nivel->Cell_Of_Point(desde, c0, f0);
  if (modo == 2) {
    // Every cell of the rectangle, clipped to the grid; a corner outside the grid is taken at the edge.
    auto celda_recortada = [&](TPuntoCoord const& p, int32_t& c, int32_t& f) {
      double x = 0, y = 0;
      if (!proyeccion.Project_XY(p, x, y, datum)) return false;
      double cc = (x - nivel->oeste) * nivel->columnas / (nivel->este - nivel->oeste);
      double rr = (nivel->norte - y) * nivel->filas / (nivel->norte - nivel->sur);
      if (!std::isfinite(cc) || !std::isfinite(rr)) return false;
      c = static_cast<int32_t>(std::clamp(std::floor(cc), 0.0, nivel->columnas - 1.0));
      f = static_cast<int32_t>(std::clamp(std::floor(rr), 0.0, nivel->filas - 1.0));
      return true;
    };
    int32_t c1 = 0, f1 = 0;
    if (!hay_desde || !nivel->Cell_Of_Point(hasta, c1, f1)) {
      // Positions outside the grid visit no cell.
      if (!hay_desde && !nivel->Cell_Of_Point(hasta, c1, f1)) return true;
      if (!celda_recortada(desde, c0, f0) || !celda_recortada(hasta, c1, f1)) return true;
    }
    for (int32_t f = std::min(f0, f1); f <= std::max(f0, f1); ++f)
      for (int32_t c = std::min(c0, c1); c <= std::max(c0, c1); ++c) cola.emplace_back(f, c);
  } else {
    if (!hay_desde) return false;
    cola.emplace_back(f0, c0);
  }
  VectorP<TPolilineaCoords> piezas(4, 4, true);
  bool primera = true;
  while (!cola.empty()) {
    auto [fila, columna] = cola.back();
    cola.pop_back();
    size_t const k = static_cast<size_t>(fila) * static_cast<size_t>(nivel->columnas) + static_cast<size_t>(columna);
    if (visitada[k]) continue;
    visitada[k] = 1;
    TBlockerCelda pin;
    TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Fetch_Cell(*this, nivel, fila, columna, pin);
    bool tiene = false;
    if (e != nullptr) {
      TDibVect& c = e->celda;
      // A piece ends on the cell's edge where the writer split the road; the edge point itself
      // counts as beyond the rectangle narrowed by half a grid step.
      double const lo = c.min_coordenada + 0.5, hi = c.max_coordenada - 0.5;
      for (int32_t i = 0; i < c.num_features; ++i) {
        if (!Feature_Valida(c, i)) continue;
        TFeatureVect const& f = c.features[i];
        if (f.Kind() == kGeomPoint || static_cast<int32_t>(f.Road_Id()) != id_carretera) continue;
        tiene = true;
        TPolilineaCoords* p = new TPolilineaCoords();
        p->atributos = static_cast<uint32_t>(f.Layer_Id());
        p->capa = f.capa;
        DString nombre = Texto_Mapa(c.Name(i), codepage);
        nombre.ChangeCodepage(-1);
        p->nom = nombre.c_str();
        int lados = 0;
        for (int32_t j = 0; j < f.Point_Count(); ++j) {
          double gx = 0, gy = 0;
          c.Point(f.primer_punto + j, gx, gy);
          TPuntoCoord q;
          if (A_Geografico(*this, c, gx, gy, q)) p->puntos.New_Item() = q;
          if (j == 0 || j == f.Point_Count() - 1) {
            if (gx < lo) lados |= 8;
            if (gx > hi) lados |= 4;
            if (gy < lo) lados |= 1;
            if (gy > hi) lados |= 2;
          }
        }
        p->Update_Extent();
        piezas.Insert(p);
        auto encola = [&](int32_t f2, int32_t c2) {
          if (f2 < 0 || f2 >= nivel->filas || c2 < 0 || c2 >= nivel->columnas) return;
          if (!visitada[static_cast<size_t>(f2) * static_cast<size_t>(nivel->columnas) + static_cast<size_t>(c2)])
            cola.emplace_back(f2, c2);
        };
        // Rows run from north to south: the bottom edge leads to the next row.
        if (lados & 8) encola(fila, columna - 1);
        if (lados & 4) encola(fila, columna + 1);
        if (lados & 1) encola(fila + 1, columna);
        if (lados & 2) encola(fila - 1, columna);
      }
    }
    if (primera && modo != 2 && !tiene) return false;
    primera = false;
  }
  salida.puntos.Clear(true);
  if (piezas.Count() == 0) return modo == 2;
  ChainPolylines(piezas);
  TPolilineaCoords& cadena = piezas[0];
  salida.Append_Points(cadena);
  salida.atributos = cadena.atributos;
  salida.capa = cadena.capa;
  salida.nom = cadena.nom;
  return true;
}

// ---- Points of interest ----

bool TMapaVectorialFast::Search_POI_Near(TPuntoCoord const& posicion, int32_t codigo, char const* texto,
                                         VectorP<TElementoGPS>& resultados, VectorP<TElementoGPS>* subcapas,
                                         TMonitorProc* monitor, char const* nombre, int32_t anillos) {
  TCapaPolilineas* capa = capas != nullptr ? capas->Find_Layer_By_Id(codigo) : nullptr;
  if (capa == nullptr) return false;
  if (subcapas != nullptr) {
    subcapas->Clear(false);
    if (capa->subcapas != nullptr)
      for (int32_t i = 0; i < capa->subcapas->capas.Count(); ++i)
        if (capa->subcapas->capas.Exists(i)) subcapas->Insert(&capa->subcapas->capas[i]);
    if (subcapas->Count() > 1) TElementoGPS::Ordena_Por_Nombre(*subcapas, 0, subcapas->Count() - 1);
  }
  TLevelVectorialFast* nivel = Nivel_Cero(*this);
  int32_t c0 = 0, f0 = 0;
  if (nivel == nullptr || !nivel->Cell_Of_Point(posicion, c0, f0)) return false;
  int32_t k = anillos;
  if (k < 1) k = codigo == kCodigoLugares ? 8 : 10;
  if (codigo != kCodigoLugares && subcapas != nullptr && subcapas->Count() > 0) k = 0;
  // Every cell of rings 0 to k.
  if (monitor != nullptr) monitor->Start(1 + 2 * k * (k + 1));
  bool const con_nombre = nombre != nullptr && *nombre;
  int32_t const n_antes = resultados.Count();
  VectorP<TElementoGPS> hallados(16, 16, false);
  bool fin = false;
  for (int32_t r = 0; r <= k && !fin; ++r) {
    if (hallados.Count() >= kMaxResultadosPOI || (monitor != nullptr && monitor->HayStop())) break;
    for (int32_t df = -r; df <= r && !fin; ++df) {
      int32_t const resto = r - std::abs(df);
      int32_t const columnas[2] = {-resto, resto};
      for (int32_t lado = 0; lado < (resto == 0 ? 1 : 2) && !fin; ++lado) {
        int32_t const fila = f0 + df, columna = c0 + columnas[lado];
        if (fila < 0 || fila >= nivel->filas || columna < 0 || columna >= nivel->columnas) continue;
        if (monitor != nullptr) monitor->Incre(1);
        TBlockerCelda pin;
        TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Fetch_Cell(*this, nivel, fila, columna, pin);
        if (e != nullptr) {
          TDibVect& c = e->celda;
          for (int32_t i = 0; i < c.num_features && !fin; ++i) {
            if (!Feature_Valida(c, i)) continue;
            TFeatureVect const& f = c.features[i];
            if (f.Kind() != kGeomPoint || f.capa == nullptr) continue;
            int32_t const codigo_capa = f.capa->Object_Code();
            bool coincide = codigo_capa == codigo ||
                            (version >= 24 && (codigo & 0xFF) == 0 && (codigo_capa >> 8) == (codigo >> 8)) ||
                            (codigo == kCodigoLugares && En_Categoria(f.capa, kCodigoLugares));
            if (!coincide) continue;
            char const* n = c.Name(i);
            if (con_nombre && (n == nullptr || std::strcmp(n, nombre) != 0)) continue;
            double gx = 0, gy = 0;
            c.Point(f.primer_punto, gx, gy);
            TGeoCode* g = new TGeoCode();
            A_Geografico(*this, c, gx, gy, g->posicion);
            g->nombre_lugar = Texto_Mapa(n, codepage);
            g->numero_carretera = Texto_Mapa(c.Second_Text(i), codepage);
            g->calle = Texto_Mapa(c.Third_Text(i), codepage);
            g->id_capa = codigo_capa;
            g->mapa_origen = nombre_fichero;
            g->distancia = posicion.Distance(g->posicion, 1);
            if (TDibIGyMask* icono = f.capa->Current_Style().icono) g->Set_Simbolo(icono);
            hallados.Insert(g);
            if (con_nombre) fin = true;
          }
        }
      }
    }
    if (con_nombre && hallados.Count() > 0) fin = true;
  }
  // Nearest first; equal distances keep the order they were met in.
  std::vector<TGeoCode*> orden;
  for (int32_t i = 0; i < hallados.Count(); ++i) orden.push_back(static_cast<TGeoCode*>(&hallados[i]));
  std::stable_sort(orden.begin(), orden.end(),
                   [](TGeoCode const* a, TGeoCode const* b) { return a->distancia < b->distancia; });
  int32_t const cp_texto = texto != nullptr ? Texto_Mapa(texto, -1).GetCodepage() : -1;
  for (TGeoCode* g : orden) {
    if (texto != nullptr) {
      g->nombre_lugar.ChangeCodepage(cp_texto);
      g->numero_carretera.ChangeCodepage(cp_texto);
      g->calle.ChangeCodepage(cp_texto);
    }
    resultados.Insert(g);
  }
  return resultados.Count() > n_antes;
}

bool TMapaVectorialFast::Search_POI(TPuntoCoord const& posicion, int32_t codigo, char const* texto,
                                    VectorP<TElementoGPS>& resultados, VectorP<TElementoGPS>* subcapas,
                                    TMonitorProc* monitor) {
  return Search_POI_Near(posicion, codigo, texto, resultados, subcapas, monitor, nullptr, 0);
}

int TMapaVectorialFast::Locate_Place(void* datos, TRectCoordInt const&, char const* nombre, TPuntoCoord& posicion) {
  auto* m = static_cast<TMapaVectorialFast*>(datos);
  if (m == nullptr || nombre == nullptr || !posicion.Rellenado()) return 0;
  VectorP<TElementoGPS> resultados(4, 4, true);
  m->Search_POI_Near(posicion, kCodigoLugares, nullptr, resultados, nullptr, nullptr, nombre, 11);
  for (int32_t i = 0; i < resultados.Count(); ++i) {
    auto const& g = static_cast<TGeoCode const&>(resultados[i]);
    if (std::strcmp(g.nombre_lugar.c_str(), nombre) == 0) {
      posicion = g.posicion;
      return 1;
    }
  }
  return 0;
}
