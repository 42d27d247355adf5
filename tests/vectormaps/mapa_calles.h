#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/string_nom_fitx.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/test_env.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/red_writer.h"
#include "tools/writer/vmap_writer.h"

// A street map for the point queries: a grid of 300 m cells in UTM zone 31 north, whose features
// the tests give cell by cell in grid units (2 to 4093 across a cell, about 13.6 units a metre).
namespace calles {

constexpr double kOeste = 500000, kSur = 10000, kCelda = 300;
// Grid units per metre.
constexpr double kUnidad = 4091.0 / kCelda;

// Layers: 40 main roads, 41 streets, 42 a street layer hidden beyond 1 m/pixel, 50 and 51 point
// layers, 11500 place points, 0x2A00 and 0x2A05 a main category and one of its subcategories.
inline void Capas(TCapasPolilineasMain& capas) {
  uint32_t const gris = 0x808080;
  capas.Add_Layer("Main roads", true, -1.0f, &gris, &gris, 1.0f, 40);
  capas.Add_Layer("Streets", true, -1.0f, &gris, &gris, 1.0f, 41);
  capas.Add_Layer("Lanes", true, 1.0f, &gris, &gris, 1.0f, 42);
  capas.Add_Layer("Shops", true, -1.0f, &gris, &gris, 1.0f, 50);
  capas.Add_Layer("Bars", true, -1.0f, &gris, &gris, 1.0f, 51);
  capas.Add_Layer("Places", true, -1.0f, &gris, &gris, 1.0f, 11500);
  capas.Add_Layer("Food", true, -1.0f, &gris, &gris, 1.0f, 0x2A00);
  capas.Add_Layer("Pizza", true, -1.0f, &gris, &gris, 1.0f, 0x2A05);
}

inline TCeldaFeature Linea(int capa, std::vector<std::pair<int, int>> puntos, uint32_t carretera = 0xFFFFFF,
                           std::string nombre = "") {
  TCeldaFeature f;
  f.capa = capa;
  f.tipo = 0;
  f.puntos = std::move(puntos);
  f.carretera = carretera;
  f.nombre = std::move(nombre);
  return f;
}

inline TCeldaFeature Punto(int capa, int x, int y, std::string nombre = "", std::string segundo = "",
                           std::string tercero = "") {
  TCeldaFeature f;
  f.capa = capa;
  f.tipo = 1;
  f.puntos = {{x, y}};
  f.nombre = std::move(nombre);
  f.segundo = std::move(segundo);
  f.tercero = std::move(tercero);
  return f;
}

struct Nivel {
  int columnas = 3, filas = 3;
  double escala = 0;
  // Row by row; missing cells are empty.
  std::vector<std::vector<TCeldaFeature>> celdas;
};

// The map's file, written and opened; the index when given goes into its row 20.
struct Mapa {
  std::unique_ptr<TMapaVectorialFast> mapa;
  std::string ruta;

  // With a network stream, the map carries it in its road block.
  Mapa(std::vector<Nivel> const& niveles, char const* nombre, TIdxIndice const* indice = nullptr,
       TRedStream const* red = nullptr) {
    TVmapFichero m;
    m.lista_nombres = "t|Test";
    TProyeccion utm;
    utm.Create(0);
    utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
    DString linea;
    utm.Write_Definition(linea);
    m.proyeccion = linea.c_str();
    int const columnas = niveles[0].columnas, filas = niveles[0].filas;
    m.esquina1[0] = 3.0;
    m.esquina1[1] = 0.09;
    m.esquina2[0] = 3.03;
    m.esquina2[1] = 0.12;
    m.oeste = kOeste;
    m.este = kOeste + columnas * kCelda;
    m.sur = kSur;
    m.norte = kSur + filas * kCelda;
    TCapasPolilineasMain capas;
    Capas(capas);
    m.capas = &capas;
    for (Nivel const& n : niveles) {
      TVmapNivel v;
      v.columnas = n.columnas;
      v.filas = n.filas;
      v.escala = n.escala;
      double const ancho = (m.este - m.oeste) / n.columnas, alto = (m.norte - m.sur) / n.filas;
      for (int f = 0; f < n.filas; ++f)
        for (int c = 0; c < n.columnas; ++c) {
          TCeldaDescripcion d;
          d.oeste = static_cast<float>(m.oeste + c * ancho);
          d.este = static_cast<float>(m.oeste + (c + 1) * ancho);
          d.norte = static_cast<float>(m.norte - f * alto);
          d.sur = static_cast<float>(m.norte - (f + 1) * alto);
          size_t const k = static_cast<size_t>(f * n.columnas + c);
          if (k < n.celdas.size()) d.features = n.celdas[k];
          v.celdas.push_back(d);
        }
      m.niveles.push_back(v);
    }
    std::string e;
    if (indice != nullptr) {
      EXPECT_TRUE(Embed_Index(m, *indice, e)) << e;
    }
    if (red != nullptr) Put_Road_Block(m, *red);
    ruta = quorv_test::TempDir() + "/" + nombre;
    EXPECT_TRUE(Write_Vmap(m, ruta, e)) << e;
    mapa = std::make_unique<TMapaVectorialFast>(nullptr);
    DString error;
    EXPECT_TRUE(mapa->Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  }

  // The position of a grid point of cell (fila, columna) of level 0.
  TPuntoCoord En(int fila, int columna, double gx, double gy) const {
    double const x = kOeste + columna * kCelda + (gx - 2) * kCelda / 4091.0;
    double const norte = mapa->marco_norte;
    double const y = norte - (fila + 1) * kCelda + (gy - 2) * kCelda / 4091.0;
    TPuntoCoord p;
    EXPECT_TRUE(mapa->proyeccion.Unproject_XY(x, y, p, mapa->datum));
    return p;
  }
  void Proyecta(TPuntoCoord const& p, double& x, double& y) const { mapa->proyeccion.Project_XY(p, x, y, mapa->datum); }

  // The decoded cell, pinned.
  TDibVect* Celda(int fila, int columna, TBlockerCelda& pin, int nivel = 0) {
    TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Fetch_Cell(*mapa, &mapa->niveles[nivel], fila, columna, pin);
    return e != nullptr ? &e->celda : nullptr;
  }
};

// Nine cells with the features in the centre cell only.
inline Nivel Centro(std::vector<TCeldaFeature> features) {
  Nivel n;
  n.celdas.resize(9);
  n.celdas[4] = std::move(features);
  return n;
}

}  // namespace calles
