/*
 * Turns one table row into a nine-feature cell description and, when the row asks for it, a small
 * encoded background image. The level decides what goes in: road data starts at 10 and grows
 * richer from 12 up, 3D values and the cell text start at 13, and free labels stop after 13.
 * Within that, the 3D version, the column option and the coordinate width switch single fields on
 * or limit them, so the description holds only what the chosen options can encode.
 */
#pragma once

// Cell descriptions for the round trip and the fixtures: everything a coding level and a form can
// hold, so that each encoder setting exercises its part of the format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/vectormaps/dib_vect.h"
#include "tools/writer/cell_writer.h"

namespace quorv_test {

struct Fila {
  char const* nombre;
  TCeldaOpciones o;
  int relleno;
  int fondo;  // 0 none, 1 BMP, 2 qbmp
};

inline TCeldaOpciones Op(int nivel, int cod, int ancho, bool flujo, bool abs, bool col, int alg, int v3d, bool e) {
  TCeldaOpciones o;
  o.nivel = nivel;
  o.codificacion = cod;
  o.ancho = ancho;
  o.flujo_puntos = flujo;
  o.inicios_absolutos = abs;
  o.columnas = col;
  o.algoritmo = alg;
  o.version_3d = v3d;
  o.con_e = e;
  return o;
}

inline std::vector<uint8_t> Imagen(int tipo) {
  TDibIG dib;
  dib.Crea(5, 3, 24);
  for (int y = 0; y < 3; ++y) {
    // Writes one byte of each 24-bit pixel. The largest value is 4 * 40 + 2 * 8 = 176, so nothing
    // wraps, and going by LineSizeBytes keeps any row padding out of the way.
    for (int x = 0; x < 5; ++x) dib.GetBits()[y * dib.LineSizeBytes() + 3 * x] = static_cast<uint8_t>(x * 40 + y * 8);
  }
  TFicheroZKVdatos f(FZKV_WRITE | FZKV_BINARY, 1000);
  DString error;
  bool const ok = tipo == 1 ? dib.Save_BMP_FicheroZKV(f, true, nullptr) : dib.Guarda_QBMP(f, error);
  EXPECT_TRUE(ok);
  int n = 0;
  // The returned buffer belongs to the caller, hence the copy and the delete[].
  char* p = f.Cierra_Retornando_Ptr(n);
  std::vector<uint8_t> v(p, p + n);
  delete[] p;
  return v;
}

// A description using everything the level and the form can hold.
inline TCeldaDescripcion Descripcion(Fila const& fila) {
  TCeldaOpciones const& o = fila.o;
  int const c = o.nivel;
  int const ancho = o.ancho == -12 ? 12 : o.ancho;
  // The largest coordinate used: width 10 gives 1023, while widths of 12 and more stop at 4095.
  int const lim = std::min((1 << ancho) - 1, 4095);
  TCeldaDescripcion d;
  d.oeste = 1000.0f;
  d.este = 1512.0f;
  d.sur = -200.0f;
  d.norte = 56.0f;
  d.relleno = fila.relleno;
  d.capa_relleno = 300;
  // Wraps both coordinates into 0..lim, negative ones too. With lim 1023, x = 1100 becomes 76 and
  // y = -5 becomes 1019.
  auto pt = [lim](int x, int y) { return std::make_pair((x % (lim + 1) + lim + 1) % (lim + 1), (y % (lim + 1) + lim + 1) % (lim + 1)); };
  bool const roads = c >= 12;
  for (int i = 0; i < 9; ++i) {
    TCeldaFeature f;
    f.capa = i < 3 ? 20 : 20 + i;
    // Features 3 and 7 are areas, 2 and 6 points, the rest polylines. Feature 5 gets 3 + 5 * 40 =
    // 203 points, a much longer run than the others.
    f.tipo = i % 4 == 3 ? kGeomArea : i % 4 == 2 ? kGeomPoint : kGeomPolyline;
    int const n = f.tipo == kGeomPoint ? 1 : 3 + i * (i == 5 ? 40 : 1);
    for (int k = 0; k < n; ++k) f.puntos.push_back(pt(100 + 37 * k + i * 3, 900 - 5 * k + (k % 3) * 700));
    if (i != 1 && i != 4) f.nombre = i == 2 ? std::string("Main St") : std::string("N") + std::to_string(i);
    if (i == 1) f.nombre = "";
    if (f.tipo == kGeomPolyline && roads) {
      f.carretera = 5000 + i * (i == 6 ? 3000 : 1);
      f.sentido_unico = i % 2 == 0;
      f.inverso = c >= 13 && i == 5;
      f.flag_b = !o.columnas && i == 4;
      f.velocidad = c == 15 ? 2 * i + 1 : 2 * i;
      f.num_subentradas = i % 3;
      if (c >= 13 && i == 4) {
        f.nivel_inicio = -2;
        f.nivel_fin = 1;
        f.tunel = true;
      }
      // Feature 4 is left out: it carries the start and end levels and the tunnel flag instead,
      // and has a subentry count without words.
      if (c >= 14 && f.num_subentradas > 0 && i != 4) {
        for (int k = 0; k < f.num_subentradas; ++k) f.subentradas.push_back(Sub_Entry_Word(300 + k, 9, 1, 0, 1));
      }
    }
    if (!roads && c >= 10 && f.tipo == kGeomPolyline) {
      f.carretera = 777 + i;
      f.velocidad = 4;
      f.num_subentradas = 2;
      f.sentido_unico = true;
    }
    if (c >= 13 && i % 2 == 0) {
      f.con_3d = true;
      f.top = static_cast<uint16_t>(40 + i);
      f.color = static_cast<uint16_t>(0xF800 + i);
      if (o.version_3d >= 2) f.base = static_cast<uint16_t>(i == 0 ? 0 : 5);
      if (o.version_3d >= 2) f.valor_d = static_cast<uint16_t>(i == 6 ? 9 : 0);
      if (o.version_3d >= 4 && o.con_e) f.valor_e = static_cast<uint8_t>(i % 3);
      if (o.version_3d >= 3 && i == 6) {
        for (int k = 0; k < static_cast<int>(f.puntos.size()); ++k) f.pares.push_back({k * 3, 100 - k});
        f.con_pq = true;
        f.valor_p = 12;
        f.valor_q = 34;
      }
      if (o.version_3d >= 5 && (i == 6 || i == 2)) {
        // One height for each point or pair, whichever list is longer. Features 2 and 6 are single
        // points, so each gets just the height 60.
        for (size_t k = 0; k < std::max(f.puntos.size(), f.pares.size()); ++k) {
          f.alturas.push_back(static_cast<uint16_t>(60 + k));
        }
      }
    }
    d.features.push_back(f);
  }
  d.features.back().segundo = d.features.back().tipo == kGeomPoint ? "second" : "";
  d.features.back().tercero = "third";
  // The last named entry carries the texts: make feature 8 a single point.
  d.features[8].tipo = kGeomPoint;
  d.features[8].puntos.resize(1);
  // The loop made feature 8 a polyline with road values. As a point it must not keep them, so they
  // are cleared one by one; its 3D values stay.
  d.features[8].carretera = 0xFFFFFF;
  d.features[8].sentido_unico = d.features[8].inverso = d.features[8].flag_b = false;
  d.features[8].velocidad = d.features[8].num_subentradas = 0;
  d.features[8].subentradas.clear();
  d.features[8].nivel_inicio = d.features[8].nivel_fin = 0;
  d.features[8].tunel = false;
  d.features[8].segundo = "second";
  if (c < 14) {
    // Level 13 is the one level that gets both these labels and the cell text. The second label
    // tries an empty text.
    d.etiquetas.push_back({1.5f, -2.25f, "Label one", 20});
    d.etiquetas.push_back({3.0f, 4.0f, "", 99});
  }
  if (c >= 13) {
    d.con_texto = true;
    d.texto = "cell text";
    d.flag_3d = o.version_3d >= 3;
    d.tipo_fondo = fila.fondo;
    if (fila.fondo != 0) d.fondo = Imagen(fila.fondo);
  }
  return d;
}

}  // namespace quorv_test
