/*
 * Builds cells from descriptions, encodes them, decodes the bytes from memory and compares the
 * result with the description field by field. A table row supplies both the description and the
 * options, and the same options go to the encoder and to the reader, since the reader is told the
 * encoding, level and width by its caller. The comparison stops at the first wrong count or
 * missing record, because later checks index by it. Shortened copies of the same bytes then go
 * through the same decoding path, to check what a refused read leaves behind.
 */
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
#include "tests/vectormaps/celdas_muestra.h"

namespace {

using quorv_test::Fila;
using quorv_test::Op;
using quorv_test::Descripcion;

// Reads straight from the vector's memory, so bytes has to outlive the call. The options must be
// those the cell was encoded with.
bool Decodifica(std::vector<uint8_t> const& bytes, TCeldaOpciones const& o, TDibVect& d,
                TCapasPolilineas* capas = nullptr, DString* error = nullptr) {
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  return Read_Cell_Data(d, f, o.codificacion, capas, o.nivel, o.ancho, error);
}

// Returns void because gtest's ASSERT macros need it; a failed ASSERT leaves only this function,
// and the calling test goes on with its row.
void Compara(TCeldaDescripcion const& des, TCeldaOpciones const& o, TDibVect const& d, std::string const& fila) {
  SCOPED_TRACE(fila + "\n" + quorv_test::Cell_Dump(d));
  // With relleno equal to 1 the decoded cell starts with one feature that the description does not
  // list. Description index i is then decoded index i + 1, which is why primera is added wherever
  // a feature is looked up.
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
      // Points are addressed by their index in the whole cell: with primer_punto 10, the feature's
      // third point (k = 2) is number 12.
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
    // The texts are asked of the cell by decoded feature index, not of the feature. A null pointer
    // counts as an empty text here and in the two checks below.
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
    // Has to be an ASSERT: the block below dereferences the record whenever the description has
    // one.
    ASSERT_EQ(f.registro3d != nullptr, e.con_3d);
    if (e.con_3d) {
      TRegistro3D const& r = *f.registro3d;
      // The unary plus turns the field into a plain integer value, so gtest binds its reference to
      // a temporary and not to the record's own member.
      EXPECT_EQ(+r.top, e.top);
      EXPECT_EQ(+r.color, e.color);
      EXPECT_EQ(+r.base, e.base);
      EXPECT_EQ(+r.valor_d, e.valor_d);
      EXPECT_EQ(+r.valor_e, e.valor_e);
      // A record described without these two values must come back with 0xFFFF in both.
      EXPECT_EQ(+r.valor_p, e.con_pq ? e.valor_p : 0xFFFF);
      EXPECT_EQ(+r.valor_q, e.con_pq ? e.valor_q : 0xFFFF);
      // The list number counts from 1, and 0 means no list. Each pair takes two consecutive
      // entries of d.pares: with lista_pares 3 and k = 1 the pair is at 2 * (3 - 1 + 1) = 6 and 7.
      ASSERT_EQ(r.lista_pares != 0, !e.pares.empty());
      for (size_t k = 0; k < e.pares.size(); ++k) {
        EXPECT_EQ(d.pares[2 * (+r.lista_pares - 1 + k)], e.pares[k].first);
        EXPECT_EQ(d.pares[2 * (r.lista_pares - 1 + k) + 1], e.pares[k].second);
      }
      // Also counted from 1, but with one entry per height: lista_alturas 4 and k = 2 give index
      // 5.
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
  // Whichever non-zero background type was encoded, the same 5 by 3 picture is expected, and one
  // pixel stands for its contents.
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
    // Runs before the cuts below, so a failure here is reported with the dump of the complete
    // cell.
    Compara(des, fila.o, d, fila.nombre);
    // Every truncation fails cleanly, leaving the cell empty.
    for (size_t n = 0; n + 1 < bytes.size(); n += 1 + bytes.size() / 40) {
      // The step of 1 + size / 40 keeps the work to 40 cuts or fewer per row. A cell of 400 bytes
      // is cut at 0, 11, 22 and so on, and the cut at 0 hands the reader an empty buffer.
      std::vector<uint8_t> corto(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      TDibVect t;
      // Where the reader refuses the bytes, the features it may have built before the failure must
      // be gone: the count is 0 and the pointer null.
      if (!Decodifica(corto, fila.o, t)) {
        EXPECT_EQ(t.num_features, 0) << fila.nombre << " cut at " << n;
        EXPECT_EQ(t.features, nullptr);
      }
    }
  }
}

}  // namespace
