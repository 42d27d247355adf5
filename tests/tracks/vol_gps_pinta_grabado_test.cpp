// Track drawing where the pixels cannot tell: polylines, pens, symbols, pictures and texts recorded by
// the stand-in OpenGL driver of a map view, in the plan view and in the perspective view with heights.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/config.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/tracks/vol_gps.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"
#include "tests/graphics/recording_driver.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using elements_test::Mapa;
using elements_test::Utm;
using namespace elements_test::plano;

constexpr char kConvert[] = "/usr/bin/convert";
constexpr double kT0 = 1714558830.0;

// A square symbol file of one colour but for its bottom-right pixel, the colour that becomes
// transparent; the system's name of it.
std::string Simbolo(std::string const& ruta, int lado, char const* color) {
  EXPECT_EQ(access(kConvert, X_OK), 0) << kConvert << " (imagemagick) is needed";
  std::string const orden = std::string(kConvert) + " -size " + std::to_string(lado) + "x" + std::to_string(lado) +
                            " xc:" + color + " -fill white -draw 'point " + std::to_string(lado - 1) + "," +
                            std::to_string(lado - 1) + "' 'BMP3:" + ruta + "'";
  EXPECT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  return DString(quorv_test::Nombre(ruta)).c_str();
}

// The engine's own images the painter draws, in "symbols/internal" beside the program, each of its own
// size so that a recorded corner tells which was drawn: BMP files (PNG needs the image plug-ins).
constexpr int kLadoPunto = 3;
constexpr int kLadoSobre = 9;
constexpr int kLadoSeleccion = 5;
constexpr int kLadoAtajo = 6;
constexpr int kLadoFoto = 8;

void Imagenes_Internas() {
  std::string const internas = quorv_test::TempDir() + "/symbols/internal";
  quorv_test::RunCommand("mkdir -p '" + internas + "'");
  struct Imagen {
    char const* nombre;
    int lado;
  };
  TCacheBMP& cache = TCacheBMP::Global();
  for (Imagen const& i : {Imagen{"PuntTrack", kLadoPunto}, Imagen{"p_OVER", kLadoSobre},
                          Imagen{"p_SELECTED", kLadoSeleccion}, Imagen{"shortcut", kLadoAtajo}}) {
    std::string const ruta = Simbolo(internas + "/" + i.nombre + ".bmp", i.lado, "blue");
    // Cached under the name without extension, which the PNG names find.
    ASSERT_NE(cache.Load_DIB_File(TStringNomFitx(ruta.c_str()), false), nullptr) << i.nombre;
  }
  // A missing image is remembered as missing; the index forgets that.
  cache.Olvida_Indice();
  ASSERT_NE(cache.Track_Point_Symbol(), nullptr);
  ASSERT_NE(cache.Over_Symbol(0), nullptr);
  ASSERT_NE(cache.Selected_Symbol(0), nullptr);
  ASSERT_NE(cache.Shortcut_Bitmap(), nullptr);
  ASSERT_EQ(cache.Track_Point_Symbol()->Width(), kLadoPunto);
}

// The painting tests' plan view, whose OpenGL driver records every call; without the driver it draws
// into the 16-bit buffer.
class MapaGrabado : public Mapa {
 public:
  MapaGrabado() : Mapa(kLado, kLado) {}
  ~MapaGrabado() override { Suelta(); }
  RecordingDriver* Graba() {
    Suelta();
    auto* d = new RecordingDriver(&log);
    driver = d;
    opengl_active = true;
    return d;
  }
  void Suelta() {
    delete driver;
    driver = nullptr;
    opengl_active = false;
    log.clear();
  }
  // The entries that start with the prefix.
  std::vector<std::string> Con(char const* prefijo) const {
    std::vector<std::string> r;
    for (std::string const& l : log) {
      if (l.rfind(prefijo, 0) == 0) r.push_back(l);
    }
    return r;
  }
  std::vector<std::string> log;
};

// The words of a recorded entry after its name.
std::vector<std::string> Palabras(std::string const& l) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i < l.size()) {
    size_t j = l.find(' ', i);
    if (j == std::string::npos) j = l.size();
    r.push_back(l.substr(i, j - i));
    i = j + 1;
  }
  r.erase(r.begin());
  return r;
}

class TrackGrabado : public geo_test::ConDatums {
 protected:
  static void SetUpTestSuite() { Imagenes_Internas(); }
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    lienzo_.Fill(kGris);
    dc_.rasterizer = &lienzo_.r;
    dc_.Plano(kX0, kY0, 1.0f);
    TAjustesPintaTrack a;
    a.modo_pintar_puntos_track = &modo_puntos_;
    a.ignore_error_points2 = &ignora_;
    Bind_Track_Paint_Settings(&a);
    t_.color = TColorIG(0x0000FF);
    t_.ancho = 1;
    t_.flags |= TElementoGPS::kFlagVisible;
  }
  void TearDown() override {
    Bind_Track_Paint_Settings(nullptr);
    dc_.Suelta();
    geo_test::ConDatums::TearDown();
  }
  // A point at pixel (100 + dx, 100 - dy) of the plan view, one second after the last.
  void Agrega(double dx, double dy, float altitud = 0.0f) {
    TPuntVol& p = t_.puntos.New_Item();
    p.posicion = Utm(kX0 + dx + 0.1, kY0 + dy - 0.1);
    p.posicion.altitud = altitud;
    p.tiempo = kT0 + t_.puntos.Count();
  }
  void Calcula() {
    t_.recalcular = true;
    t_.Recalculate(true);
  }
  void Pinta(TTrackPaintParams p = TTrackPaintParams()) { t_.Paint(dc_, p); }
  // The number of points of each recorded polyline.
  std::vector<size_t> Polilineas() const {
    std::vector<size_t> r;
    for (std::string const& l : dc_.Con("Strip")) r.push_back(Palabras(l).size());
    return r;
  }

  Lienzo lienzo_{kLado, kLado};
  MapaGrabado dc_;
  TVolGPS t_;
  TintConfig modo_puntos_{0};
  TboolConfig ignora_{true};
};

TEST_F(TrackGrabado, ChunksOfAThousandPointsAndThinning) {
  // 2500 points zigzagging 5 pixels apart: none is thinned, and each polyline goes on from the last
  // point of the one before.
  for (int k = 0; k < 2500; ++k) Agrega(k % 2 == 0 ? 0.0 : 5.0, 0.0);
  Calcula();
  dc_.Graba();
  Pinta();
  EXPECT_EQ(Polilineas(), (std::vector<size_t>{1000, 1000, 502}));

  // Points half a pixel apart are thinned to one in five pixels, the last point kept.
  t_.puntos.Clear(true);
  for (int k = 0; k <= 100; ++k) Agrega(k * 0.5 - 25.0, 0.0);
  Calcula();
  dc_.log.clear();
  Pinta();
  std::vector<std::string> const tiras = dc_.Con("Strip");
  ASSERT_EQ(tiras.size(), 1u);
  std::vector<std::string> const puntos = Palabras(tiras[0]);
  ASSERT_EQ(puntos.size(), 11u);
  EXPECT_EQ(puntos.front(), "75,100");
  EXPECT_EQ(puntos[1], "80,100");
  EXPECT_EQ(puntos.back(), "125,100");
}

TEST_F(TrackGrabado, ThePenOfARun) {
  for (int k = 0; k < 5; ++k) Agrega(k * 10.0, 0.0);
  Calcula();
  struct Caso {
    int32_t ancho_track, alfa, ancho_tramo;
    uint32_t color_tramo;
    bool anula;
    std::string color, ancho;
    char const* por_que;
  } const casos[] = {
      {1, 255, 0, 0xFFFFFFFFu, false, "SetColor 4278190335", "SetLineWidth 1", "the track's colour, opaque"},
      {1, 128, 0, 0xFFFFFFFFu, false, "SetColor 2147483903", "SetLineWidth 1", "the alpha in the pen"},
      {1, 0, 0, 0x00FF00u, false, "SetColor 4278255360", "SetLineWidth 1", "the segment's colour; alpha 0 is opaque"},
      {0, 255, 4, 0xFFFFFFFFu, false, "SetColor 4278190335", "SetLineWidth 4", "no width: the segment's"},
      {3, 255, 4, 0xFFFFFFFFu, false, "SetColor 4278190335", "SetLineWidth 3", "the track's width stands"},
      {0, 255, 4, 0x00FF00u, true, "SetColor 4278190080", "SetLineWidth 0", "the override: no segment width"},
  };
  TColorIG negro(0, 0, 0);
  for (Caso const& c : casos) {
    t_.ancho = c.ancho_track;
    delete t_.puntos[0].tramo;
    t_.puntos[0].tramo = new TDatosTramoTrack;
    t_.puntos[0].tramo->ancho = c.ancho_tramo;
    t_.puntos[0].tramo->color = static_cast<int32_t>(c.color_tramo);
    dc_.Graba();
    TTrackPaintParams p;
    p.alfa = c.alfa;
    if (c.anula) p.color = &negro;
    Pinta(p);
    std::vector<std::string> const colores = dc_.Con("SetColor");
    std::vector<std::string> const anchos = dc_.Con("SetLineWidth");
    ASSERT_FALSE(colores.empty()) << c.por_que;
    ASSERT_FALSE(anchos.empty()) << c.por_que;
    EXPECT_EQ(colores[0], c.color) << c.por_que;
    EXPECT_EQ(anchos[0], c.ancho) << c.por_que;
  }
  delete t_.puntos[0].tramo;
  t_.puntos[0].tramo = nullptr;
}

TEST_F(TrackGrabado, ALineThatLeavesAndComesBackIsDrawnInTwoPieces) {
  // In pixels: (100, 100) east to (190, 100), out to (250, 100), round above the view at y = -30 and
  // back down at x = 50 to (50, 30) and (50, 60).
  for (auto [x, y] : std::vector<std::pair<double, double>>{
           {100, 100}, {190, 100}, {250, 100}, {250, -30}, {50, -30}, {50, 30}, {50, 60}}) {
    Agrega(x - 100.0, 100.0 - y);
  }
  Calcula();
  Pinta();
  // The leaving piece reaches the edge, and the entering piece starts outside.
  EXPECT_EQ(lienzo_.Extension(100, kRojo), std::make_pair(101, kLado - 1));
  // (Row 0 stays out: the rasterizer leaves out the first pixel of a line clipped there.)
  for (int y = 1; y <= 60; ++y) EXPECT_EQ(lienzo_.At(50, y), kRojo) << y;
  // Nothing joins the piece that left to the one that came back.
  int dentro = 0;
  for (int y = 5; y < 95; ++y) {
    for (int x = 55; x < kLado; ++x) dentro += lienzo_.At(x, y) == kRojo;
  }
  EXPECT_EQ(dentro, 0);
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(TrackGrabado, MarkersSymbolsOrSquares) {
  // Symbols reach the 16-bit buffer: three points 20 pixels apart, each marked by the 3 x 3 symbol,
  // all blue but its transparent corner.
  for (int k = 0; k < 3; ++k) Agrega(k * 20.0, 0.0);
  Calcula();
  TTrackPaintParams marcas;
  marcas.flags = 8;
  Pinta(marcas);
  EXPECT_EQ(lienzo_.Cuenta(kAzul), 3 * (kLadoPunto * kLadoPunto - 1));
  EXPECT_EQ(lienzo_.At(119, 99), kAzul);

  // Polylines of 999 points are marked by the symbol, centred; one of 1000 by 7 x 7 squares.
  struct Caso {
    int puntos;
    bool colores;
    size_t simbolos, cuadrados;
    char const* por_que;
  } const casos[] = {
      {999, false, 999, 0, "under 1000 points: the symbol"},
      {1000, false, 0, 1000, "1000 points: squares"},
      {999, true, 0, 999, "per-point colours: squares"},
  };
  TintConfig colorear{3};
  TAjustesTracks ajustes;
  ajustes.colorear = &colorear;
  for (Caso const& c : casos) {
    t_.puntos.Clear(true);
    for (int k = 0; k < c.puntos; ++k) Agrega(k % 2 == 0 ? 0.0 : 5.0, 0.0);
    Calcula();
    TColorVariableParams escala;
    if (c.colores) {
      Bind_Track_Settings(&ajustes);
      t_.escala_color = &escala;
      for (int k = 0; k < c.puntos; ++k) t_.puntos[k].color_punto = k % 2 == 0 ? 0x00FF00u : 0xFF0000u;
    }
    dc_.Graba();
    Pinta(marcas);
    t_.escala_color = nullptr;
    Bind_Track_Settings(nullptr);
    ASSERT_EQ(Polilineas(), std::vector<size_t>{static_cast<size_t>(c.puntos)}) << c.por_que;
    std::vector<std::string> const simbolos = dc_.Con("DrawBitmap");
    EXPECT_EQ(simbolos.size(), c.simbolos) << c.por_que;
    if (!simbolos.empty()) {
      EXPECT_EQ(simbolos[0], "DrawBitmap 99,99") << c.por_que;
    }
    std::vector<std::string> const cuadrados = dc_.Con("ShortArray 6");
    EXPECT_EQ(cuadrados.size(), c.cuadrados) << c.por_que;
    if (!cuadrados.empty()) {
      EXPECT_EQ(cuadrados[1], "ShortArray 6 102,97 109,97 109,104 102,104") << c.por_que;
    }
    if (c.colores) {
      // Each square in its point's colour: the pen and brush of point 1 are blue.
      EXPECT_GE(dc_.Con("SetColor 16711680").size(), 2u) << c.por_que;
    }
  }
}

TEST_F(TrackGrabado, MarkerModesOneAndTwo) {
  // 40 points 10 pixels apart, climbing for the first 20 seconds, then level.
  for (int k = 0; k < 20; ++k) Agrega(k * 10.0 - 95.0, 0.0, k < 10 ? 100.0f + 10.0f * k : 190.0f);
  Calcula();
  struct Caso {
    int modo;
    float escala;
    int32_t flags;
    size_t simbolos;
    char const* por_que;
  } const casos[] = {
      {0, 1.0f, 0, 0, "no markers asked for"},
      {0, 1.0f, 8, 20, "flags bit 3"},
      {1, 1.0f, 0, 20, "mode 1: a mean step of 10 pixels is above 7"},
      {1, 0.5f, 8, 0, "mode 1: 5 pixels are not, whatever the flags"},
      {2, 1.0f, 0, 9, "mode 2: only the climbing points"},
  };
  for (Caso const& c : casos) {
    modo_puntos_ = c.modo;
    dc_.Plano(kX0, kY0, c.escala);
    dc_.Graba();
    TTrackPaintParams p;
    p.flags = c.flags;
    Pinta(p);
    EXPECT_EQ(dc_.Con("DrawBitmap").size(), c.simbolos) << c.por_que;
  }
  modo_puntos_ = 0;
}

TEST_F(TrackGrabado, PicturesOfPointsAndTheirDescriptions) {
  std::string const foto = Simbolo(quorv_test::TempDir() + "/track_foto.bmp", kLadoFoto, "red");
  for (int k = 0; k < 4; ++k) Agrega(k * 30.0 - 40.0, 0.0);
  Calcula();
  t_.puntos[0].Set_Icon(foto.c_str(), "eleven char", &t_);
  t_.puntos[1].Set_Icon(foto.c_str(), "twelve chars", &t_);
  t_.puntos[2].Set_Icon((quorv_test::TempDir() + "/no_such_picture.bmp").c_str(), "", &t_);
  dc_.Graba();
  Pinta();
  std::vector<std::string> const dibujos = dc_.Con("DrawBitmap");
  // The picture centred on points 0 (pixel 60) and 1 (pixel 90); the shortcut picture for point 2
  // (pixel 120), whose file does not load.
  EXPECT_EQ(dibujos, (std::vector<std::string>{"DrawBitmap 56,96", "DrawBitmap 86,96", "DrawBitmap 117,97"}));
  // A description under 12 characters, 10 pixels right of the picture at the height of its top.
  std::vector<std::string> const textos = dc_.Con("Text");
  ASSERT_EQ(textos.size(), 1u);
  EXPECT_EQ(textos[0], "Text 74,96 eleven char");
  // At a scale of 0.2 pixels a metre no description is written.
  dc_.Plano(kX0, kY0, 0.2f);
  dc_.Graba();
  Pinta();
  EXPECT_EQ(dc_.Con("DrawBitmap").size(), 3u);
  EXPECT_TRUE(dc_.Con("Text").empty());
  // In the 16-bit buffer the picture is there too.
  dc_.Suelta();
  dc_.Plano(kX0, kY0, 1.0f);
  lienzo_.Fill(kGris);
  Pinta();
  EXPECT_EQ(lienzo_.At(57, 97), kRojo);
}

TEST_F(TrackGrabado, HoveredPointAndSelection) {
  for (int k = 0; k < 11; ++k) Agrega(k * 10.0 - 50.0, 0.0);
  Calcula();
  dc_.Graba();
  TTrackPaintParams p;
  p.sobre = 5;
  p.seleccion_primero = 8;
  p.seleccion_ultimo = 9;
  Pinta(p);
  // The over symbol (9 x 9) on point 5, the selected one (5 x 5) on points 8 and 9.
  EXPECT_EQ(dc_.Con("DrawBitmap"),
            (std::vector<std::string>{"DrawBitmap 96,96", "DrawBitmap 128,98", "DrawBitmap 138,98"}));
  // One point selected when the last is -1; a hovered point outside the drawn range is not drawn.
  dc_.log.clear();
  TTrackPaintParams q;
  q.primero = 2;
  q.sobre = 1;
  q.seleccion_primero = 3;
  Pinta(q);
  EXPECT_EQ(dc_.Con("DrawBitmap"), std::vector<std::string>{"DrawBitmap 78,98"});
}

// The perspective view with heights through the OpenGL driver: a track east along 5 points a metre
// apart, climbing a metre a point from 100 m.
class TrackGL3D : public TrackGrabado {
 protected:
  void SetUp() override {
    TrackGrabado::SetUp();
    for (int k = 0; k < 5; ++k) Agrega(k, 0.0, 100.0f + k);
    Calcula();
    dc_.Plano_3D(kX0, kY0, 1.0f);
    driver_ = dc_.Graba();
  }
  RecordingDriver* driver_ = nullptr;
};

TEST_F(TrackGL3D, OneLineStripOfPositionsAndAltitudes) {
  t_.ancho = 20;
  Pinta();
  // One strip in a local frame at the first point, the width at most 6 pixels; nothing in 2D.
  std::vector<std::string> const tiras = dc_.Con("FloatArray");
  ASSERT_EQ(tiras.size(), 1u);
  EXPECT_EQ(tiras[0], "FloatArray 3 0,0,100 1,0,101 2,0,102 3,0,103 4,0,104");
  EXPECT_TRUE(dc_.Con("Strip").empty());
  EXPECT_TRUE(dc_.Con("Line").empty());
  EXPECT_EQ(dc_.Con("SetLineWidth"), std::vector<std::string>{"SetLineWidth 6"});
  EXPECT_TRUE(dc_.Con("SetBlend").empty()) << "opaque, not smooth";
  size_t marco = 0;
  while (marco < dc_.log.size() && dc_.log[marco] != "PushMultMatrix") ++marco;
  ASSERT_LT(marco + 2, dc_.log.size());
  EXPECT_EQ(dc_.log[marco + 1].rfind("FloatArray", 0), 0u);
  EXPECT_EQ(dc_.log[marco + 2], "PopModelView");
  EXPECT_TRUE(driver_->pila_modelview.empty());

  // A point without a valid position is left out while "Ignore_Error_Points2" is on.
  t_.puntos[2].flags &= ~TPuntVol::kPosicionValida;
  dc_.log.clear();
  Pinta();
  EXPECT_EQ(dc_.Con("FloatArray"), std::vector<std::string>{"FloatArray 3 0,0,100 1,0,101 3,0,103 4,0,104"});
  ignora_ = false;
  dc_.log.clear();
  Pinta();
  EXPECT_EQ(Palabras(dc_.Con("FloatArray")[0]).size(), 6u);
  ignora_ = true;

  // A point without altitude stands on 0, not 9999 m below.
  t_.puntos[2].flags |= TPuntVol::kPosicionValida;
  t_.puntos[4].posicion.altitud = TPuntoCoord::kSinAltitud;
  dc_.log.clear();
  Pinta();
  EXPECT_EQ(dc_.Con("FloatArray"), std::vector<std::string>{"FloatArray 3 0,0,100 1,0,101 2,0,102 3,0,103 4,0,0"});
}

TEST_F(TrackGL3D, ColoursAndBlending) {
  TintConfig colorear{3};
  TAjustesTracks a;
  a.colorear = &colorear;
  Bind_Track_Settings(&a);
  TColorVariableParams escala;
  t_.escala_color = &escala;
  for (int k = 0; k < 5; ++k) t_.puntos[k].color_punto = 0x00FF00u + static_cast<uint32_t>(k);
  TTrackPaintParams p;
  p.alfa = 128;
  Pinta(p);
  // Per-point colours carry the alpha; blending around the strip only.
  std::vector<std::string> const tiras = dc_.Con("ShortArray");
  ASSERT_EQ(tiras.size(), 1u);
  uint32_t const alfa = 128u << 24;
  std::string esperado = "ShortArray 3";
  for (int k = 0; k < 5; ++k) esperado += std::string(" ") + std::to_string(k) + ",0#" + std::to_string(alfa | (0x00FF00u + k));
  EXPECT_EQ(tiras[0], esperado);
  ASSERT_EQ(driver_->vertices.size(), 1u);
  EXPECT_EQ(driver_->vertices[0][2], 100);
  EXPECT_EQ(driver_->vertices[0][14], 104);
  EXPECT_EQ(dc_.Con("SetBlend"), (std::vector<std::string>{"SetBlend 1", "SetBlend 0"}));

  // Smooth lines blend at any alpha; an opaque one does not.
  struct Caso {
    int32_t alfa;
    bool suave;
    size_t mezclas;
  } const casos[] = {{255, true, 2}, {0, false, 0}, {255, false, 0}, {254, false, 2}, {1, false, 2}};
  for (Caso const& c : casos) {
    dc_.log.clear();
    TTrackPaintParams q;
    q.alfa = c.alfa;
    q.suave = c.suave;
    Pinta(q);
    EXPECT_EQ(dc_.Con("SetBlend").size(), c.mezclas) << c.alfa << " " << c.suave;
  }

  // A strip with colours reaching beyond the 16-bit range goes on from its last point in a new frame.
  t_.puntos.Clear(true);
  for (double x : {0.0, 15000.0, 30000.0, 45000.0}) Agrega(x - 20000.0, 0.0, 5.0f);
  Calcula();
  for (int k = 0; k < 4; ++k) t_.puntos[k].color_punto = 0x0000FFu;
  driver_->vertices.clear();
  dc_.log.clear();
  Pinta();
  ASSERT_EQ(driver_->vertices.size(), 2u);
  EXPECT_EQ(driver_->vertices[0].size(), 9u);
  EXPECT_EQ(driver_->vertices[1].size(), 6u);
  EXPECT_EQ(driver_->vertices[1][0], 0);
  EXPECT_NEAR(driver_->vertices[1][3], 15000, 1);
  t_.escala_color = nullptr;
  Bind_Track_Settings(nullptr);
}

TEST_F(TrackGL3D, SymbolsAndPicturesAsBillboardsOfSizeSeven) {
  t_.puntos[3].Set_Icon((quorv_test::TempDir() + "/no_such_picture.bmp").c_str(), "a picture", &t_);
  TTrackPaintParams p;
  p.sobre = 1;
  p.seleccion_primero = 2;
  Pinta(p);
  std::vector<std::string> const carteles = dc_.Con("DrawBillboard");
  ASSERT_EQ(carteles.size(), 3u);
  // The picture, then the hovered point and the selection, at their projected positions and altitudes.
  EXPECT_EQ(carteles[0].rfind("DrawBillboard 400003,4700000,103 ", 0), 0u) << carteles[0];
  EXPECT_EQ(carteles[1].rfind("DrawBillboard 400001,4700000,101 ", 0), 0u) << carteles[1];
  EXPECT_EQ(carteles[2].rfind("DrawBillboard 400002,4700000,102 ", 0), 0u) << carteles[2];
  for (std::string const& c : carteles) EXPECT_EQ(c.substr(c.rfind(' ') + 1), "7") << c;
  EXPECT_TRUE(dc_.Con("DrawBitmap").empty());
  EXPECT_TRUE(dc_.Con("Text").empty());
}

TEST_F(TrackGrabado, PointIconFromTheLinesNextPointCache) {
  for (int k = 0; k < 10; ++k) Agrega(k * 10.0, 0.0);
  Calcula();
  TBaliza cerca(nullptr);
  cerca.posicion = Utm(kX0 + 70.0, kY0 + 3.0);
  TBaliza lejos(nullptr);
  lejos.posicion = Utm(kX0 + 70000.0, kY0);
  TEntradaSiguiente* cache = t_.Search_Cache(true);
  ASSERT_NE(cache, nullptr);
  cache[0] = TEntradaSiguiente{&lejos, 10.0f, 1, -1};
  cache[1] = TEntradaSiguiente{&cerca, 10.0f, 2, -1};  // nothing ahead: not read
  cache[2] = TEntradaSiguiente{&cerca, 10.0f, 1, -1};
  int32_t bandera = -1;
  TDibIGyMask* propio = t_.Point_Icon(6, 0, bandera);
  EXPECT_EQ(bandera, 0);
  int32_t indice = 0;
  TStringNomFitx fichero;
  EXPECT_EQ(propio, t_.puntos[6].Point_Icon_Of_Attachments(indice, fichero));
  // Resolved on first use: the far element has no point within 10 km, the near one point 7.
  EXPECT_EQ(cache[0].indice, -2);
  EXPECT_EQ(cache[1].indice, -1);
  EXPECT_EQ(cache[2].indice, 7);
  TDibIGyMask* icono = t_.Point_Icon(7, 0, bandera);
  EXPECT_EQ(bandera, 1);
  EXPECT_EQ(icono, cerca.GetIcon(indice, fichero));
  // Only the first five entries count.
  cache[2].estado = 2;
  cache[5] = TEntradaSiguiente{&cerca, 10.0f, 1, 7};
  t_.Point_Icon(7, 0, bandera);
  EXPECT_EQ(bandera, 0);
  EXPECT_EQ(t_.Point_Icon(99, 0, bandera), nullptr);
}

}  // namespace
