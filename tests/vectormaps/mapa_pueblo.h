#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/dib_vect.h"
#include "tools/writer/vmap_writer.h"

// A small town map: 3 x 3 cells of 300 m in UTM zone 31 north, each with opaque, translucent,
// concave and self-crossing areas and, when asked, roads. Shared by the painter's tests and benchmark.
namespace pueblo {

constexpr double kOeste = 500000, kSur = 10000, kCelda = 300;

struct Capa {
  int id;
  uint32_t color;  // red in the low byte
  float alfa;
  int16_t estilo_linea;
  float ancho_m;
};
inline std::vector<Capa> const& Capas() {
  static std::vector<Capa> const c = {{20, 0x90D0A0, 1.0f, 0, 0},  {21, 0x6070A0, 1.0f, 0, 0},
                                      {22, 0xC08020, 1.0f, 0, 0},  {23, 0x2020E0, 0.5f, 0, 0},
                                      {24, 0x40A0F0, 0.75f, 0, 0}, {40, 0x303030, 1.0f, 6, 9},
                                      {41, 0x505050, 1.0f, 0, 4}};
  return c;
}
inline Capa const& Capa_De(int id) {
  for (Capa const& c : Capas())
    if (c.id == id) return c;
  return Capas()[0];
}

using Forma = std::pair<int, std::vector<std::pair<int, int>>>;

// The areas of cell (f, c) in grid units, in drawing order.
inline std::vector<Forma> Areas(int f, int c) {
  int const o = 97 * (f * 3 + c);
  return {
      {20, {{2, 2}, {4093, 2}, {4093, 4093}, {2, 4093}}},
      // A concave L.
      {21, {{400 + o, 300}, {1900 + o, 300}, {1900 + o, 900}, {1000 + o, 900}, {1000 + o, 2400}, {400 + o, 2400}}},
      {22, {{2500, 500 + o}, {3900, 1200 + o}, {2700, 2600}}},
      // A five-pointed star: its centre is outside under the even-odd rule.
      {24, {{2000, 3900}, {2500, 2500}, {1300, 3400}, {2700, 3400}, {1500, 2500}}},
      // Translucent, over the others.
      {23, {{700, 1500 + o}, {3300, 1500 + o}, {3300, 3000}, {700, 3000}}},
  };
}

// The roads of cell (f, c): a cased main road and plain streets.
inline std::vector<Forma> Lineas(int f, int c) {
  int const o = 61 * (f + 2 * c);
  return {
      {40, {{2, 1800 + o}, {1500, 2100 + o}, {2800, 1900}, {4093, 2300 + o}}},
      {41, {{900 + o, 2}, {1100, 1500}, {1300 + o, 4093}}},
      {41, {{3000, 2}, {3300 + o, 2000}, {3100, 4093}}},
  };
}

// The header of a test map in a UTM zone: its square frame and the extent's corners in degrees.
inline void Cabecera_UTM(TVmapFichero& m, char banda, int zona, double oeste, double sur, double lado,
                         double lon0, double lat0, double lon1, double lat1) {
  m.lista_nombres = "t|Test";
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>((banda << 8) | zona));
  DString linea;
  utm.Write_Definition(linea);
  m.proyeccion = linea.c_str();
  m.esquina1[0] = lon0;
  m.esquina1[1] = lat0;
  m.esquina2[0] = lon1;
  m.esquina2[1] = lat1;
  m.oeste = oeste;
  m.este = oeste + lado;
  m.sur = sur;
  m.norte = sur + lado;
}

// Writes the map; false with the reason.
inline bool Escribe(std::string const& ruta, bool con_lineas, std::string& error) {
  TVmapFichero m;
  Cabecera_UTM(m, 'N', 31, kOeste, kSur, 3 * kCelda, 3.0, 0.09, 3.01, 0.1);
  TCapasPolilineasMain capas;
  for (Capa const& k : Capas())
    capas.Add_Layer(("capa" + std::to_string(k.id)).c_str(), true, -1.0f, &k.color, &k.color, k.alfa, k.id);
  m.capas = &capas;
  TVmapNivel v;
  v.columnas = 3;
  v.filas = 3;
  v.escala = 100;
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 3; ++c) {
      TCeldaDescripcion d;
      d.oeste = static_cast<float>(kOeste + c * kCelda);
      d.este = static_cast<float>(kOeste + (c + 1) * kCelda);
      d.norte = static_cast<float>(kSur + (3 - f) * kCelda);
      d.sur = static_cast<float>(kSur + (2 - f) * kCelda);
      std::vector<Forma> formas = Areas(f, c);
      if (con_lineas) {
        std::vector<Forma> const l = Lineas(f, c);
        formas.insert(formas.end(), l.begin(), l.end());
      }
      for (auto const& [capa, puntos] : formas) {
        TCeldaFeature a;
        a.capa = capa;
        a.tipo = capa < 40 ? kGeomArea : kGeomPolyline;
        a.puntos = puntos;
        d.features.push_back(a);
      }
      v.celdas.push_back(d);
    }
  m.niveles.push_back(v);
  return Write_Vmap(m, ruta, error);
}

// The layer styles the map's painting assumes: plain brushes, road styles and widths.
inline void Ajusta_Estilos(TCapasPolilineas& capas) {
  for (Capa const& k : Capas()) {
    TCapaPolilineas* c = capas.Find_Layer_By_Id(k.id);
    if (c == nullptr) continue;
    c->estilo_dia.estilo_brocha = 0;
    c->estilo_dia.estilo_linea = k.estilo_linea;
    c->estilo_dia.ancho = k.ancho_m;
    // The fill colour is the centre of a cased road.
    if (k.estilo_linea == 6) c->estilo_dia.color_brocha = 0xF0F0F0;
  }
}

}  // namespace pueblo
