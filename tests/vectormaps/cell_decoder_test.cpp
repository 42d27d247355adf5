#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/gl3d/light3d.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/navigation/integer_series.h"
#include "engine/vectormaps/dib_vect.h"
#include "tests/support/cell_dump.h"
#include "tools/writer/bit_writer.h"
#include "tools/writer/cell_writer.h"

namespace {

struct Fila {
  char const* nombre;
  TCeldaOpciones o;
  int relleno;
  int fondo;  // 0 none, 1 BMP, 2 qbmp
};

TCeldaOpciones Op(int nivel, int cod, int ancho, bool flujo, bool abs, bool col, int alg, int v3d, bool e) {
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

std::vector<uint8_t> Imagen(int tipo) {
  TDibIG dib;
  dib.Crea(5, 3, 24);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) dib.GetBits()[y * dib.LineSizeBytes() + 3 * x] = static_cast<uint8_t>(x * 40 + y * 8);
  }
  TFicheroZKVdatos f(FZKV_WRITE | FZKV_BINARY, 1000);
  DString error;
  bool const ok = tipo == 1 ? dib.Save_BMP_FicheroZKV(f, true, nullptr) : dib.Guarda_QBMP(f, error);
  EXPECT_TRUE(ok);
  int n = 0;
  char* p = f.Cierra_Retornando_Ptr(n);
  std::vector<uint8_t> v(p, p + n);
  delete[] p;
  return v;
}

// A description using everything the level and the form can hold.
TCeldaDescripcion Descripcion(Fila const& fila) {
  TCeldaOpciones const& o = fila.o;
  int const c = o.nivel;
  int const ancho = o.ancho == -12 ? 12 : o.ancho;
  int const lim = std::min((1 << ancho) - 1, 4095);
  TCeldaDescripcion d;
  d.oeste = 1000.0f;
  d.este = 1512.0f;
  d.sur = -200.0f;
  d.norte = 56.0f;
  d.relleno = fila.relleno;
  d.capa_relleno = 300;
  auto pt = [lim](int x, int y) { return std::make_pair((x % (lim + 1) + lim + 1) % (lim + 1), (y % (lim + 1) + lim + 1) % (lim + 1)); };
  bool const roads = c >= 12;
  for (int i = 0; i < 9; ++i) {
    TCeldaFeature f;
    f.capa = i < 3 ? 20 : 20 + i;
    f.tipo = i % 4 == 3 ? kGeomArea : i % 4 == 2 ? kGeomPoint : kGeomPolyline;
    int const n = f.tipo == kGeomPoint ? 1 : 3 + i * (i == 5 ? 40 : 1);
    for (int k = 0; k < n; ++k) f.puntos.push_back(pt(100 + 37 * k + i * 3, 900 - 5 * k + (k % 3) * 700));
    if (i != 1 && i != 4) f.nombre = i == 2 ? std::string("Main St") : "N" + std::to_string(i);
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
  d.features[8].carretera = 0xFFFFFF;
  d.features[8].sentido_unico = d.features[8].inverso = d.features[8].flag_b = false;
  d.features[8].velocidad = d.features[8].num_subentradas = 0;
  d.features[8].subentradas.clear();
  d.features[8].nivel_inicio = d.features[8].nivel_fin = 0;
  d.features[8].tunel = false;
  d.features[8].segundo = "second";
  if (c < 14) {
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

bool Decodifica(std::vector<uint8_t> const& bytes, TCeldaOpciones const& o, TDibVect& d,
                TCapasPolilineas* capas = nullptr, DString* error = nullptr) {
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  return Read_Cell_Data(d, f, o.codificacion, capas, o.nivel, o.ancho, error);
}

void Compara(TCeldaDescripcion const& des, TCeldaOpciones const& o, TDibVect const& d, std::string const& fila) {
  SCOPED_TRACE(fila + "\n" + quorv_test::Cell_Dump(d));
  int const primera = des.relleno == 1 ? 1 : 0;
  ASSERT_EQ(d.num_features, static_cast<int32_t>(des.features.size()) + primera);
  EXPECT_EQ(d.oeste, des.oeste);
  EXPECT_EQ(d.norte, des.norte);
  if (primera) {
    EXPECT_EQ(d.features[0].Layer_Id(), 300);
    EXPECT_EQ(d.features[0].Kind(), kGeomArea);
    EXPECT_EQ(d.features[0].Point_Count(), 4);
  }
  std::string ultimo;
  for (size_t i = 0; i < des.features.size(); ++i) {
    TCeldaFeature const& e = des.features[i];
    TFeatureVect const& f = d.features[i + primera];
    SCOPED_TRACE("feature " + std::to_string(i));
    EXPECT_EQ(f.Layer_Id(), e.capa);
    EXPECT_EQ(f.Kind(), e.tipo);
    ASSERT_EQ(f.Point_Count(), static_cast<int32_t>(e.puntos.size()));
    for (size_t k = 0; k < e.puntos.size(); ++k) {
      int32_t x = 0, y = 0;
      d.Packed_Point(f.primer_punto + static_cast<int32_t>(k), x, y);
      EXPECT_EQ(x, e.puntos[k].first);
      EXPECT_EQ(y, e.puntos[k].second);
    }
    EXPECT_EQ(f.Road_Id(), e.carretera);
    EXPECT_EQ(f.One_Way(), e.sentido_unico);
    EXPECT_EQ(f.Flag_B(), e.flag_b);
    EXPECT_EQ(f.Reverse(), e.inverso);
    EXPECT_EQ(f.Speed_Class(), e.velocidad);
    EXPECT_EQ(f.Sub_Entry_Count(), e.num_subentradas);
    EXPECT_EQ(f.Start_Level(), e.nivel_inicio);
    EXPECT_EQ(f.End_Level(), e.nivel_fin);
    EXPECT_EQ(f.Tunnel(), e.tunel);
    char const* nombre = d.Name(static_cast<int32_t>(i) + primera);
    EXPECT_EQ(nombre == nullptr ? std::string() : std::string(nombre), e.nombre);
    char const* s = d.Second_Text(static_cast<int32_t>(i) + primera);
    EXPECT_EQ(s == nullptr ? std::string() : std::string(s), e.segundo);
    char const* t = d.Third_Text(static_cast<int32_t>(i) + primera);
    EXPECT_EQ(t == nullptr ? std::string() : std::string(t), e.tercero);
    if (e.subentradas.empty()) {
      EXPECT_EQ(f.subentradas, nullptr);
    } else {
      ASSERT_NE(f.subentradas, nullptr);
      for (size_t k = 0; k < e.subentradas.size(); ++k) EXPECT_EQ(f.subentradas[k], e.subentradas[k]);
    }
    ASSERT_EQ(f.registro3d != nullptr, e.con_3d);
    if (e.con_3d) {
      TRegistro3D const& r = *f.registro3d;
      EXPECT_EQ(+r.top, e.top);
      EXPECT_EQ(+r.color, e.color);
      EXPECT_EQ(+r.base, e.base);
      EXPECT_EQ(+r.valor_d, e.valor_d);
      EXPECT_EQ(+r.valor_e, e.valor_e);
      EXPECT_EQ(+r.valor_p, e.con_pq ? e.valor_p : 0xFFFF);
      EXPECT_EQ(+r.valor_q, e.con_pq ? e.valor_q : 0xFFFF);
      ASSERT_EQ(r.lista_pares != 0, !e.pares.empty());
      for (size_t k = 0; k < e.pares.size(); ++k) {
        EXPECT_EQ(d.pares[2 * (+r.lista_pares - 1 + k)], e.pares[k].first);
        EXPECT_EQ(d.pares[2 * (r.lista_pares - 1 + k) + 1], e.pares[k].second);
      }
      ASSERT_EQ(r.lista_alturas != 0, !e.alturas.empty());
      for (size_t k = 0; k < e.alturas.size(); ++k) EXPECT_EQ(d.alturas[r.lista_alturas - 1 + k], e.alturas[k]);
    }
  }
  ASSERT_EQ(d.etiquetas.Count(), static_cast<int32_t>(des.etiquetas.size()));
  for (size_t i = 0; i < des.etiquetas.size(); ++i) {
    EXPECT_EQ(d.etiquetas[static_cast<int32_t>(i)].x, des.etiquetas[i].x);
    EXPECT_EQ(d.etiquetas[static_cast<int32_t>(i)].y, des.etiquetas[i].y);
    EXPECT_STREQ(d.etiquetas[static_cast<int32_t>(i)].texto.c_str(), des.etiquetas[i].texto.c_str());
    EXPECT_EQ(d.etiquetas[static_cast<int32_t>(i)].codigo, des.etiquetas[i].codigo);
  }
  EXPECT_EQ(std::string(d.texto_celda.c_str()), des.con_texto ? des.texto : std::string());
  EXPECT_EQ(d.flag_3d != 0, des.flag_3d);
  if (des.tipo_fondo != 0) {
    ASSERT_NE(d.fondo.GetBits(), nullptr);
    EXPECT_EQ(d.fondo.Width(), 5);
    EXPECT_EQ(d.fondo.AHeight(), 3);
    EXPECT_EQ(d.fondo.GetPixel(2, 1).color, TColorIG(0, 0, 88).color);
  } else {
    EXPECT_EQ(d.fondo.GetBits(), nullptr);
  }
  (void)o;
}

TEST(CellDecoderTest, EveryFormRoundTripsThroughTheEncoder) {
  std::vector<Fila> filas = {
      {"9 raw", Op(9, 0, 12, false, false, false, 0, 5, true), -1, 0},
      {"10 raw zlib", Op(10, 1, 10, false, false, false, 0, 5, true), -1, 0},
      {"11 stream stored", Op(11, 2, 11, true, false, false, 0, 5, true), -1, 0},
      {"12 per-feature", Op(12, 1, 12, true, false, false, 0, 5, true), -1, 0},
      {"12 packed", Op(12, 2, -12, false, false, false, 0, 5, true), -1, 0},
      {"13 v1 bmp", Op(13, 1, 12, true, true, false, 0, 1, false), -1, 1},
      {"13 v2 qbmp", Op(13, 0, 12, false, false, false, 0, 2, false), -1, 2},
      {"14 v3 per-feature fill", Op(14, 1, 12, true, false, false, 0, 3, false), 1, 0},
      {"14 v4 columns 0", Op(14, 2, 12, true, true, true, 0, 4, true), -1, 1},
      {"14 v4 no E columns 1", Op(14, 1, 11, false, false, true, 1, 4, false), 1, 2},
      {"15 columns 2", Op(15, 1, 12, true, false, true, 2, 5, true), -1, 0},
      {"15 columns 3", Op(15, 0, 10, true, true, true, 3, 5, true), 1, 0},
      {"15 columns 4", Op(15, 2, -12, false, false, true, 4, 5, true), -1, 2},
      {"15 columns 5", Op(15, 1, 12, true, false, true, 5, 5, true), -1, 0},
      {"15 columns 7", Op(15, 1, 12, true, false, true, 7, 5, true), 1, 0},
      {"15 per-feature", Op(15, 1, 12, true, false, false, 0, 5, true), -1, 1},
  };
  for (auto const& fila : filas) {
    TCeldaDescripcion des = Descripcion(fila);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Encode_Cell(des, fila.o, bytes, error)) << fila.nombre << ": " << error;
    TDibVect d;
    DString err;
    ASSERT_TRUE(Decodifica(bytes, fila.o, d, nullptr, &err)) << fila.nombre << ": " << err.c_str();
    Compara(des, fila.o, d, fila.nombre);
    // Every truncation fails cleanly, leaving the cell empty.
    for (size_t n = 0; n + 1 < bytes.size(); n += 1 + bytes.size() / 40) {
      std::vector<uint8_t> corto(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      TDibVect t;
      if (!Decodifica(corto, fila.o, t)) {
        EXPECT_EQ(t.num_features, 0) << fila.nombre << " cut at " << n;
        EXPECT_EQ(t.features, nullptr);
      }
    }
  }
}

}  // namespace
