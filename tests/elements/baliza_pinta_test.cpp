#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/config.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"
#include "tests/graphics/recording_driver.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using elements_test::Mapa;
using elements_test::Utm;

constexpr char kConvert[] = "/usr/bin/convert";
using namespace elements_test::plano;

// A 16-bit buffer under a plan view of UTM 31 T at 0.05 pixels per metre, the centre at pixel
// (100, 100); waypoints in metres from the centre.
class PintaBalizas : public geo_test::ConDatums {
 protected:
  PintaBalizas() : lienzo_(kLado, kLado), dc_(kLado, kLado) {}
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    lienzo_.Fill(kBlanco);
    dc_.rasterizer = &lienzo_.r;
    dc_.Plano(kX0, kY0, 0.05f);
    TCacheBMP::Global().Olvida_Indice();
  }
  void TearDown() override {
    delete dc_.driver;
    dc_.driver = nullptr;
    geo_test::ConDatums::TearDown();
  }
  // A waypoint at (dx, dy) metres from the centre showing only what `pantalla` says, in blue on an
  // opaque green label.
  static TBaliza* Nueva(double dx, double dy, uint32_t pantalla, char const* nombre = "W") {
    auto* b = new TBaliza;
    // A tenth of a pixel right of and below the exact pixel at the scales used here, so that the
    // round trip through the compact position never truncates to the pixel before.
    b->posicion = Utm(kX0 + dx + 2.0, kY0 + dy - 2.0);
    b->posicion.altitud = TPuntoCoord::kSinAltitud;
    b->pantalla = (b->pantalla & ~0xFFu & ~TBaliza::kFondoTransparente) | pantalla;
    b->nom = nombre;
    b->simbolo = "";
    b->color_texto = TBaliza::Color_A_565(0xFF0000);  // blue, 0x00BBGGRR
    b->color_fondo = TBaliza::Color_A_565(0x00FF00);
    return b;
  }
  // A symbol file: red, but for its bottom-right pixel, the colour that becomes transparent.
  static std::string Simbolo(std::string const& ruta, int lado) {
    EXPECT_EQ(access(kConvert, X_OK), 0) << kConvert << " (imagemagick) is needed";
    std::string orden = std::string(kConvert) + " -size " + std::to_string(lado) + "x" + std::to_string(lado) +
                        " xc:red -fill white -draw 'point " + std::to_string(lado - 1) + "," +
                        std::to_string(lado - 1) + "' 'BMP3:" + ruta + "'";
    EXPECT_EQ(quorv_test::RunCommand(orden), 0) << orden;
    return DString(quorv_test::Nombre(ruta)).c_str();
  }
  // The engine's marker images "w_SELECTED" and "w_OVER" of symbols\internal, 6 x 6: BMP here, which
  // the cache answers for the PNG names as well.
  static void Marcas() {
    std::string const internas = quorv_test::TempDir() + "/symbols/internal";
    quorv_test::RunCommand("mkdir -p '" + internas + "'");
    TCacheBMP& cache = TCacheBMP::Global();
    for (char const* nombre : {"w_SELECTED", "w_OVER"}) {
      std::string const ruta = Simbolo(internas + "/" + nombre + ".bmp", 6);
      ASSERT_NE(cache.Load_DIB_File(TStringNomFitx(ruta.c_str()), false), nullptr) << nombre;
    }
    cache.Olvida_Indice();
  }
  void ConDriver() {
    dc_.driver = new RecordingDriver(&log_);
    dc_.opengl_active = true;
  }
  int Cuenta(uint16_t v) const { return lienzo_.Cuenta(v); }
  // The leftmost and rightmost column of the row holding the colour, -1 without one.
  std::pair<int, int> Columnas(int y, uint16_t v) const {
    int izq = -1, der = -1;
    for (int x = 0; x < kLado; ++x) {
      if (lienzo_.At(x, y) != v) continue;
      if (izq < 0) izq = x;
      der = x;
    }
    return {izq, der};
  }
  // The first and last column of the label (background or text) within columns [desde, hasta).
  std::pair<int, int> Etiqueta(int desde, int hasta) const {
    int izq = -1, der = -1;
    for (int y = 0; y < kLado; ++y) {
      for (int x = desde; x < hasta; ++x) {
        uint16_t const v = lienzo_.At(x, y);
        if (v != kVerde && v != kAzul) continue;
        if (izq < 0 || x < izq) izq = x;
        if (x > der) der = x;
      }
    }
    return {izq, der};
  }
  std::vector<std::string> Con(char const* prefijo) const {
    std::vector<std::string> r;
    for (std::string const& l : log_) {
      if (l.rfind(prefijo, 0) == 0) r.push_back(l);
    }
    return r;
  }

  Lienzo lienzo_;
  Mapa dc_;
  std::vector<std::string> log_;
};

TEST(BalizaLabelRect, EachPositionAroundThePixel) {
  TPointIG const p(100, 100);
  TSizeIG const tam(20, 10);
  struct Caso {
    int32_t modo;
    TRectIG esperado;
  } const casos[] = {
      {0, TRectIG(109, 95, 129, 105)},  // "TextPos" 0: right
      {1, TRectIG(90, 81, 110, 91)},    // above
      {2, TRectIG(90, 109, 110, 119)},  // below
      {3, TRectIG(71, 95, 91, 105)},    // left
      {4, TRectIG(109, 95, 129, 105)},  // right
      {5, TRectIG(90, 95, 110, 105)},   // centred
      {7, TRectIG(109, 95, 129, 105)},
  };
  for (Caso const& c : casos) {
    TRectIG r;
    TBaliza::Label_Rect(c.modo, r, p, tam, 9);
    EXPECT_EQ(r, c.esperado) << c.modo;
  }
  // Odd sizes halve by integer division.
  TRectIG r;
  TBaliza::Label_Rect(5, r, p, TSizeIG(21, 11), 9);
  EXPECT_EQ(r, TRectIG(90, 95, 111, 106));
}

TEST_F(PintaBalizas, ProximityCircleIsAClosedPolylineAboveFourPixels) {
  ConDriver();
  dc_.opengl_active = true;
  std::unique_ptr<TBaliza> b(Nueva(0, 0, TBaliza::kAlarma));
  b->radio.Set(100.0f);
  b->Paint_Waypoint(dc_, false, false, 0, true);
  std::vector<std::string> tiras = Con("Strip");
  ASSERT_EQ(tiras.size(), 1u);
  // "Strip" and nine points, the last equal to the first, 5 pixels from the centre.
  std::vector<std::string> puntos;
  for (size_t i = 0, j; i < tiras[0].size(); i = j + 1) {
    j = tiras[0].find(' ', i);
    if (j == std::string::npos) j = tiras[0].size();
    puntos.push_back(tiras[0].substr(i, j - i));
  }
  ASSERT_EQ(puntos.size(), 10u);
  EXPECT_EQ(puntos[1], puntos[9]);
  EXPECT_EQ(puntos[1], "105,100");
  EXPECT_EQ(puntos[3], "100,95");  // a quarter turn: north is up

  log_.clear();
  dc_.Plano(kX0, kY0, 0.03f);  // 3 pixels
  b->Paint_Waypoint(dc_, false, false, 0, true);
  EXPECT_TRUE(Con("Strip").empty());

  // In the 16-bit buffer the circle's pen colour ("Circle_Color", blue by default) rings the point.
  delete dc_.driver;
  dc_.driver = nullptr;
  dc_.opengl_active = false;
  dc_.Plano(kX0, kY0, 0.2f);  // 20 pixels
  b->Paint_Waypoint(dc_, false, false, 0, true);
  EXPECT_EQ(lienzo_.At(120, 100), kAzul);
  EXPECT_EQ(lienzo_.At(80, 100), kAzul);
  EXPECT_EQ(lienzo_.At(100, 100), kBlanco);
  // Without the alarm bit nothing rings it.
  lienzo_.Fill(kBlanco);
  b->pantalla &= ~TBaliza::kAlarma;
  b->Paint_Waypoint(dc_, false, false, 0, true);
  EXPECT_EQ(Cuenta(kAzul), 0);
}

TEST_F(PintaBalizas, LabelStandsNinePixelsRightOfASymbolOrCentredWithout) {
  std::string const simbolo = Simbolo(quorv_test::TempDir() + "/sym.bmp", 8);
  std::unique_ptr<TBaliza> b(Nueva(0, 0, TBaliza::kVerNombre | TBaliza::kVerSimbolo, "Label"));
  b->simbolo = simbolo.c_str();
  b->Paint_Waypoint(dc_, true, true, 0, true);
  // The symbol centred on (100, 100), 8 x 8 but for its transparent corner.
  EXPECT_EQ(lienzo_.At(96, 96), kRojo);
  EXPECT_EQ(lienzo_.At(103, 102), kRojo);
  EXPECT_EQ(Cuenta(kRojo), 63);
  EXPECT_EQ(Etiqueta(0, kLado).first, 109);

  // A symbol that cannot be found: a cross of size 3, the label still at the label position.
  lienzo_.Fill(kBlanco);
  b->simbolo = "Nowhere";
  b->bitmap_simbolo = nullptr;
  b->pantalla &= ~TBaliza::kSimboloNoEncontrado;
  b->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_EQ(Cuenta(kRojo), 0);
  EXPECT_EQ(lienzo_.At(97, 100), kAzul);
  EXPECT_EQ(lienzo_.At(100, 97), kAzul);
  EXPECT_EQ(lienzo_.At(100, 102), kAzul);
  EXPECT_EQ(Etiqueta(104, kLado).first, 109);

  // Without the symbol bit neither symbol nor cross, and the label centred on the point.
  lienzo_.Fill(kBlanco);
  b->pantalla &= ~TBaliza::kVerSimbolo;
  b->Paint_Waypoint(dc_, true, true, 0, true);
  auto const [izq, der] = Columnas(100, kVerde);
  ASSERT_GE(izq, 0);
  EXPECT_GT(der, 100);
  EXPECT_NEAR(izq, 100 - (der - izq + 1) / 2, 2) << izq << " " << der;

  // Label position 3 (left) with a symbol set aside: the label ends 9 pixels left of the point.
  lienzo_.Fill(kBlanco);
  b->pantalla |= TBaliza::kVerSimbolo | (3u << TBaliza::kBitPosicionTexto);
  b->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_EQ(Etiqueta(0, 96).second, 90);
  EXPECT_EQ(Etiqueta(104, kLado).first, -1);
  // Names not allowed: no label at all; a transparent background leaves only the text.
  lienzo_.Fill(kBlanco);
  b->Paint_Waypoint(dc_, false, false, 0, true);
  EXPECT_EQ(Cuenta(kVerde), 0);
  b->pantalla |= TBaliza::kFondoTransparente;
  b->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_EQ(Cuenta(kVerde), 0);
  EXPECT_GT(Cuenta(kAzul), 10);
}

TEST_F(PintaBalizas, SmallSymbolsAtMostSixteenPixels) {
  std::string const simbolo = Simbolo(quorv_test::TempDir() + "/big_sym.bmp", 24);
  std::unique_ptr<TBaliza> b(Nueva(0, 0, TBaliza::kVerSimbolo, ""));
  b->simbolo = simbolo.c_str();
  b->Paint_Waypoint(dc_, false, false, 0, true);
  EXPECT_EQ(Cuenta(kRojo), 24 * 24 - 1);
  lienzo_.Fill(kBlanco);
  b->tamanyo_simbolo = 0;
  b->Paint_Waypoint(dc_, false, false, 0, true);
  EXPECT_LE(Cuenta(kRojo), 16 * 16);
  EXPECT_GE(Cuenta(kRojo), 16 * 16 - 2);
  EXPECT_EQ(lienzo_.At(92, 92), kRojo);
  EXPECT_EQ(lienzo_.At(91, 92), kBlanco);
}

TEST_F(PintaBalizas, AltitudeOnlyWhenTheWaypointHasOne) {
  std::unique_ptr<TBaliza> b(Nueva(0, 0, TBaliza::kVerAltitud, ""));
  b->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_EQ(Cuenta(kVerde), 0);  // no altitude: no label
  b->posicion.altitud = 1234.0f;
  b->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_GT(Cuenta(kVerde), 0);
  // Name and description on two lines: the label is twice as high as one line.
  lienzo_.Fill(kBlanco);
  std::unique_ptr<TBaliza> una(Nueva(0, 0, TBaliza::kVerNombre, "Top"));
  una->Paint_Waypoint(dc_, true, true, 0, true);
  int const alto_una = Cuenta(kVerde) > 0 ? Cuenta(kVerde) : 1;
  lienzo_.Fill(kBlanco);
  std::unique_ptr<TBaliza> dos(Nueva(0, 0, TBaliza::kVerNombre | TBaliza::kVerDescripcion, "Top"));
  dos->descripcion = "Top";
  dos->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_NEAR(static_cast<double>(Cuenta(kVerde)) / alto_una, 2.0, 0.1);
  // Descriptions not allowed: one line again.
  lienzo_.Fill(kBlanco);
  dos->Paint_Waypoint(dc_, true, false, 0, true);
  EXPECT_EQ(Cuenta(kVerde), alto_una);
}

TEST_F(PintaBalizas, MarkersFromTheirBitmapsOrCircles) {
  lienzo_.Fill(kGris);
  std::unique_ptr<TBaliza> b(Nueva(0, 0, 0, ""));
  // No marker images: the selection is two black and two white rings, the pointer a light-red disc.
  b->Paint_At(dc_, TPointIG(100, 100), 0, false, false, TBaliza::kResaltadoSeleccion, true);
  EXPECT_EQ(lienzo_.At(110, 100), kNegro);
  EXPECT_EQ(lienzo_.At(100, 86), kNegro);
  EXPECT_EQ(lienzo_.At(112, 100), kBlanco);
  EXPECT_EQ(lienzo_.At(100, 84), kBlanco);
  EXPECT_EQ(lienzo_.At(100, 100), kGris);
  lienzo_.Fill(kGris);
  b->Paint_At(dc_, TPointIG(100, 100), 0, false, false, TBaliza::kResaltadoSobre, true);
  EXPECT_EQ(lienzo_.At(100, 100), kRojo);
  EXPECT_EQ(lienzo_.At(103, 100), kRojo);
  EXPECT_EQ(lienzo_.At(107, 100), kGris);
  // Without detail only the pixel, in black, after the marker.
  lienzo_.Fill(kGris);
  b->Paint_At(dc_, TPointIG(50, 60), 0, true, true, 0, false);
  EXPECT_EQ(lienzo_.At(50, 60), kNegro);
  EXPECT_EQ(Cuenta(kNegro), 1);

  Marcas();
  lienzo_.Fill(kGris);
  b->Paint_At(dc_, TPointIG(100, 100), 0, false, false, TBaliza::kResaltadoSeleccion, true);
  EXPECT_EQ(Cuenta(kRojo), 35);
  EXPECT_EQ(Cuenta(kNegro), 0);
  lienzo_.Fill(kGris);
  b->Paint_At(dc_, TPointIG(100, 100), 0, false, false, TBaliza::kResaltadoSobre, true);
  EXPECT_EQ(Cuenta(kRojo), 35);
}

TEST_F(PintaBalizas, BillboardsInThreeDimensionsAfterTheGround) {
  Marcas();
  std::string const simbolo = Simbolo(quorv_test::TempDir() + "/sym3d.bmp", 8);
  ConDriver();
  dc_.Plano_3D(kX0, kY0, 0.05f);
  elements_test::SueloPlano suelo(&log_);
  dc_.terrain = &suelo;
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  TBaliza* b = Nueva(0, 0, TBaliza::kVerSimbolo | TBaliza::kAlarma, "");
  b->simbolo = simbolo.c_str();
  b->radio.Set(500.0f);
  lista.Insert_Waypoint(b, -1, false);
  lista.Paint_Waypoints(dc_, false, b, b);
  dc_.terrain = nullptr;
  std::vector<std::string> orden;
  for (std::string const& l : log_) {
    if (l == "Get_Altitude" || l.rfind("DrawBillboard", 0) == 0) orden.push_back(l);
  }
  ASSERT_EQ(orden.size(), 4u);
  EXPECT_EQ(orden[0], "Get_Altitude");
  auto modo = [](std::string const& l) { return l.substr(l.rfind(' ') + 1); };
  EXPECT_EQ(modo(orden[1]), "6");
  EXPECT_EQ(modo(orden[2]), "6");
  EXPECT_EQ(modo(orden[3]), "0");
  // At the projected position on the ground the source gave.
  EXPECT_NE(orden[3].find(" 400002,4699998,500 "), std::string::npos) << orden[3];
  // No proximity circle in 3D.
  EXPECT_TRUE(Con("Strip").empty());
}

// A list of waypoints in a row across the view, each named with an opaque label and a symbol.
class ListaBalizas : public PintaBalizas {
 protected:
  void Llena(int n, bool con_simbolo) {
    std::string const simbolo = Simbolo(quorv_test::TempDir() + "/grid.bmp", 4);
    lista_.tipo_lista = TBalizas::kSinNombreDefecto;
    lista_.Reserve_Packed(n);
    for (int i = 0; i < n; ++i) {
      // 90 to a row, 2 pixels apart, from pixel (10, 10) on.
      int const col = i % 90, fila = i / 90;
      TBaliza* b = Nueva(-1800.0 + col * 40.0, 1800.0 - fila * 40.0,
                         TBaliza::kVerNombre | (con_simbolo ? TBaliza::kVerSimbolo : 0u), "n");
      if (con_simbolo) b->simbolo = simbolo.c_str();
      lista_.Insert_Waypoint(b, -1, false);
    }
  }
  TBalizas lista_;
};

TEST_F(ListaBalizas, LabelsWithTenShownNoneWithEleven) {
  Llena(10, false);
  lista_.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_GT(Cuenta(kVerde), 0);
  lienzo_.Fill(kBlanco);
  lista_.Insert_Waypoint(Nueva(0, -1000, TBaliza::kVerNombre, "n"), -1, false);
  lista_.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_EQ(Cuenta(kVerde), 0);
  // Only the shown count: eleven waypoints with one outside the view keep their labels.
  lienzo_.Fill(kBlanco);
  lista_.Waypoint(10).posicion = Utm(kX0 + 50000.0, kY0);
  lista_.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_GT(Cuenta(kVerde), 0);
  // A hidden list draws nothing.
  lienzo_.Fill(kBlanco);
  lista_.flags &= ~TElementoGPS::kFlagVisible;
  lista_.Pinta_Elemento(dc_, 4, TTemps64_UTC(), nullptr);
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
}

TEST_F(ListaBalizas, ThresholdsWhileInteractingAndReduced) {
  struct Caso {
    int n;
    bool interactuando;
    bool reducido;
    bool dibuja;
    bool etiquetas;
  } const casos[] = {
      {501, true, false, false, false}, {500, true, false, true, false}, {101, true, false, true, false},
      {5, true, false, true, true},     {21, false, true, false, false}, {20, false, true, true, false},
  };
  for (Caso const& c : casos) {
    lista_.Vacia();
    lista_.flags |= TElementoGPS::kFlagVisible;
    // Five in view, the others beyond it: the counts of the list decide, not the shown ones.
    Llena(5, true);
    for (int i = 5; i < c.n; ++i) lista_.Insert_Waypoint(Nueva(60000.0 + i, 0, TBaliza::kVerNombre, "n"), -1, false);
    dc_.interactuando = c.interactuando;
    dc_.reduced_drawing = c.reducido ? 1 : 0;
    lienzo_.Fill(kBlanco);
    lista_.Pinta_Elemento(dc_, 4, TTemps64_UTC(), nullptr);
    EXPECT_EQ(Cuenta(kRojo) > 0, c.dibuja) << c.n;
    EXPECT_EQ(Cuenta(kVerde) > 0, c.etiquetas) << c.n;
    // Other phases draw nothing.
    lienzo_.Fill(kBlanco);
    lista_.Pinta_Elemento(dc_, 3, TTemps64_UTC(), nullptr);
    EXPECT_EQ(Cuenta(kBlanco), kLado * kLado) << c.n;
  }
}

TEST_F(ListaBalizas, OverFiveThousandShownAreDrawnAsPixels) {
  Llena(5001, true);
  lista_.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_EQ(Cuenta(kRojo), 0);
  EXPECT_EQ(Cuenta(kVerde), 0);
  EXPECT_GE(Cuenta(kNegro), 4000);
  EXPECT_EQ(lienzo_.At(100 - 90, 100 - 90), kNegro);  // the first waypoint's pixel
  lienzo_.Fill(kBlanco);
  lista_.Waypoint(5000).flags &= ~TElementoGPS::kFlagVisible;  // 5000 shown
  lista_.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_GT(Cuenta(kRojo), 0);
  // Named only: a waypoint with neither symbol name nor name is passed over.
  lista_.Vacia();
  lienzo_.Fill(kBlanco);
  TBaliza* sin = Nueva(0, 0, TBaliza::kVerSimbolo, "");
  lista_.Insert_Waypoint(sin, -1, false);
  lista_.Paint_Waypoints(dc_, true, nullptr, nullptr);
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
  lista_.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_GT(Cuenta(kAzul), 0);  // the cross
}

TEST_F(PintaBalizas, DragLineFromTheWaypointBlackOrWhiteAtNight) {
  lienzo_.Fill(kGris);
  std::unique_ptr<TBaliza> b(Nueva(0, 0, 0, ""));
  b->Pinta_Drag(dc_, TPointIG(150, 100), 0, 0);
  EXPECT_EQ(lienzo_.At(100, 100), kNegro);
  EXPECT_EQ(lienzo_.At(125, 100), kNegro);
  EXPECT_EQ(lienzo_.At(149, 100), kNegro);
  EXPECT_EQ(lienzo_.At(100, 101), kGris);
  TConfig& config = TConfig::Global();
  config.Vision_Nocturna = 1;
  b->Pinta_Drag(dc_, TPointIG(100, 150), 0, 0);
  config.Vision_Nocturna = 0;
  EXPECT_EQ(lienzo_.At(100, 125), kBlanco);
  EXPECT_EQ(lienzo_.At(125, 100), kNegro);
}

TEST_F(PintaBalizas, MinimumScalesOfTheWaypointAndOfTheList) {
  // Field 706 at 100 shows the waypoint up to 1 metre per pixel: not at 20.
  std::unique_ptr<TBaliza> b(Nueva(0, 0, TBaliza::kVerSimbolo, ""));
  b->escala_minima.Set(100.0f);
  b->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_EQ(Cuenta(kAzul), 0);
  dc_.Plano(kX0, kY0, 1.0f);
  b->Paint_Waypoint(dc_, true, true, 0, true);
  EXPECT_GT(Cuenta(kAzul), 0);  // the cross of a missing symbol
  // The list's largest minimum scale skips it whole at the reference row's scale.
  lienzo_.Fill(kBlanco);
  dc_.Plano(kX0, kY0, 0.05f);
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  lista.Insert_Waypoint(Nueva(0, 0, TBaliza::kVerSimbolo, ""), -1, false);
  lista.escala_maxima = 100.0f;
  lista.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_EQ(Cuenta(kAzul), 0);
  lista.escala_maxima = 5000.0f;
  lista.Paint_Waypoints(dc_, false, nullptr, nullptr);
  EXPECT_GT(Cuenta(kAzul), 0);
}

}  // namespace
