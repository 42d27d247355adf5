/*
 * Asks a TElementoGPS for the list of values a field can take, checks the entries, then paints
 * single entries into a small canvas. A test subclass answers the magnitude of a few field codes,
 * and the base class picks the list or the painter from that magnitude. The texts come from the
 * process-wide language object, so the list fixture fills in the lines it needs before a test
 * starts. The painting fixture builds on it and adds an 80 by 20 canvas whose pixels are counted
 * by exact colour.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/base/color_ig.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/elemento_gps.h"
#include "engine/graphics/idc.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/support/lienzo.h"
#include "tests/support/idioma_global.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint16_t kBlanco = 0xFFFF;
constexpr uint16_t kNegro = 0x0000;
constexpr uint16_t kRojo = 0xF800;
// Five bits of blue keep the top of the eight: 128 >> 3 = 16 = 0x10, which is how TColorIG(0, 0,
// 128) shows up in the buffer.
constexpr uint16_t kAzulOscuro = 0x0010;

// An element whose fields have the magnitudes a test gives: 800 a map scale, 801 a colour, 802 a
// symbol, 803 a plain number; field 800 holds 2.5 metres per pixel.
class Elemento : public TElementoGPS {
 public:
  Elemento() : TElementoGPS(TipoObj_Generico, nullptr) {}
  // Field 709 shares the colour magnitude with 801, but its list gains a "Transparent" entry, so
  // the two codes are not interchangeable. Codes without a case, such as 160 and 1205, keep the
  // magnitude the base class gives them.
  TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) override {
    switch (campo) {
      case 800:
        return 13;
      case 709:
      case 801:
        return 14;
      case 802:
        return 19;
      case 803:
        return 1;
      default:
        return TElementoGPS::Magnitud_Campo(campo);
    }
  }
  // Get_Lista_Campo gets the current scale through this call; false tells it that the field has no
  // value here.
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool, bool) override {
    if (campo != 800) return false;
    valor.SetDouble(escala);
    return true;
  }
  double escala = 2.5;
};

// The language lines the lists show, as the English file has them.
class Listas : public ::testing::Test {
 protected:
  void SetUp() override {
    Pon(TIdiomaDefGPS::Global().DivizADI, 54, "Transparent");
    Pon(TIdiomaDefGPS::Global().DivizADI, 143, "Always");
    Pon(TIdiomaDefGPS::Global().DivizADI, 144, "smaller");
    Pon(TIdiomaDefGPS::Global().DivizADI, 145, "larger");
    Pon(TIdiomaDefGPS::Global().DivizADI, 163, "None");
    Pon(TIdiomaDefGPS::Global().DivizADI, 185, " (native)");
    Pon(TIdiomaDefGPS::Global().Mapas, 164, "No colour");
  }
  static void Pon(TIdiomaSeccion& s, int linea, char const* texto) {
    if (s.Count() <= linea) s.Ajusta_Lineas(linea + 1);
    s.Modifica_Linea(linea, texto);
  }
  quorv_test::IdiomaGlobal guarda_;
  Elemento e_;
};

TEST_F(Listas, ScaleListWithTheCurrentScaleAndNoContext) {
  VectorP<TValCampo> lista(0, 10, true);
  // The call has to replace what the list holds; if it appended, the count below would be 15 and
  // entry 0 would be 99.
  lista.Insert(new TValCampo(99, "stale", nullptr));
  ASSERT_TRUE(e_.Get_Lista_Campo(nullptr, 800, lista));
  // None, the current scale and the twelve scale numbers.
  ASSERT_EQ(lista.Count(), 14);
  EXPECT_EQ(lista[0].numero, 0);
  EXPECT_EQ(lista[0].texto, "Always");
  // numero has two units in one list: the current scale is kept in metres per pixel, while the
  // twelve fixed entries keep the scale denominator. The text ties them by a factor of 10000: 2.5
  // m/pix is 1:25000.
  EXPECT_EQ(lista[1].numero, 2.5);
  EXPECT_EQ(lista[1].texto, "2.5 m/pix   1:25000");
  // The decimals grow as the value shrinks: 5 prints as "5", 2 as "2.0" and 1 as "1.00".
  struct Fila {
    double numero;
    char const* texto;
  } const filas[] = {
      {5000000, "500 m/pix   1:5000000"}, {2000000, "200 m/pix   1:2000000"}, {1000000, "100 m/pix   1:1000000"},
      {500000, "50 m/pix   1:500000"},    {200000, "20 m/pix   1:200000"},    {100000, "10 m/pix   1:100000"},
      {50000, "5 m/pix   1:50000"},       {20000, "2.0 m/pix   1:20000"},     {10000, "1.00 m/pix   1:10000"},
      {5000, "0.50 m/pix   1:5000"},      {2000, "0.20 m/pix   1:2000"},      {1000, "0.10 m/pix   1:1000"},
  };
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(lista[i + 2].numero, filas[i].numero) << i;
    EXPECT_EQ(lista[i + 2].texto, filas[i].texto) << i;
  }
  bool hay = false;
  TElementoGPS::Scale_List(nullptr, lista, hay, 2.5, false);
  EXPECT_TRUE(hay);
  // A current scale of 0 stands for none: hay turns false and the entry goes, which leaves
  // "Always" and the twelve fixed scales, 13 in all.
  TElementoGPS::Scale_List(nullptr, lista, hay, 0, false);
  EXPECT_FALSE(hay);
  EXPECT_EQ(lista.Count(), 13);
}

TEST_F(Listas, NativeResolutionOfTheView) {
  elements_test::Mapa dc(100, 100);
  // The context's scale is in pixels per metre, so 1 / 1.2 makes a native resolution of 1.2 m/pix.
  // It passes through a float, hence the tolerance in the check.
  dc.escala = static_cast<float>(1 / 1.2);
  VectorP<TValCampo> lista(0, 10, true);
  bool hay = false;
  TElementoGPS::Scale_List(&dc, lista, hay, 2.5, false);
  ASSERT_EQ(lista.Count(), 15);
  EXPECT_NEAR(lista[2].numero, 1.2, 1e-6);
  // The native entry ends in " m/pix", three spaces and the language line " (native)", 18
  // characters together, and carries no ratio. The digits in front are left unchecked.
  std::string const nativa = lista[2].texto.c_str();
  EXPECT_EQ(nativa.substr(nativa.size() - 18), " m/pix    (native)") << nativa;
  EXPECT_EQ(nativa.find("1:"), std::string::npos);
  // Against the native 1.2 m/pix: 2.5 shows more metres per pixel, 0.5 fewer; the flag inverts.
  EXPECT_EQ(lista[1].texto, "2.5 m/pix   1:25000 (smaller)");
  // With the native entry at index 2 the fixed scales start at 3, so 5000, the tenth of them, sits
  // at 3 + 9 = 12.
  EXPECT_EQ(lista[12].texto, "0.50 m/pix   1:5000 (larger)");
  dc.escala = 0.5f;
  TElementoGPS::Scale_List(&dc, lista, hay, 0, false);
  EXPECT_FALSE(hay);
  // 1 / 0.5 gives 2 m/pix, and without a current scale the native entry moves up from index 2 to
  // 1.
  EXPECT_EQ(lista[1].texto, "2.0 m/pix    (native)");
  DString t;
  TElementoGPS::Scale_Text(5000, 1.2, true, false, t);
  EXPECT_EQ(t, "0.50 m/pix   1:5000 (smaller)");
}

TEST_F(Listas, ColoursAndWidths) {
  // The palette is static and shared by the whole process, so its first two colours and its count
  // are saved here and put back after the colour checks.
  TColorIG const guardados[2] = {TColoresIG::predeterminados[0], TColoresIG::predeterminados[1]};
  int const n = TColoresIG::num_colores_predeterminados;
  TColoresIG::predeterminados[0] = TColorIG(255, 0, 0);
  TColoresIG::predeterminados[1] = TColorIG(0, 0, 255);
  TColoresIG::num_colores_predeterminados = 2;
  VectorP<TValCampo> lista(0, 10, true);
  ASSERT_TRUE(e_.Get_Lista_Campo(nullptr, 709, lista));
  ASSERT_EQ(lista.Count(), 3);
  EXPECT_EQ(lista[0].numero, 16777215);
  EXPECT_EQ(lista[0].texto, "Transparent");
  EXPECT_EQ(lista[1].numero, TColorIG(255, 0, 0).color);
  // A plain colour has no text. The painter relies on that: an empty text gives a swatch, a text
  // is painted as a name.
  EXPECT_TRUE(lista[1].texto.IsEmpty());
  VectorP<TValCampo> otra(0, 10, true);
  ASSERT_TRUE(e_.Get_Lista_Campo(nullptr, 801, otra));
  EXPECT_EQ(otra.Count(), 2);
  TColoresIG::predeterminados[0] = guardados[0];
  TColoresIG::predeterminados[1] = guardados[1];
  TColoresIG::num_colores_predeterminados = n;

  VectorP<TValCampo> anchos(0, 10, true);
  for (TEnumCampo campo : {160, 1205}) {
    anchos.Clear(true);
    ASSERT_TRUE(e_.Get_Lista_Campo(nullptr, campo, anchos));
    ASSERT_EQ(anchos.Count(), 4);
    EXPECT_EQ(anchos[3].numero, 7);
    EXPECT_EQ(anchos[3].texto, "7");
  }
  EXPECT_TRUE(e_.Hay_Lista_Campo(160));
  EXPECT_TRUE(e_.Hay_Lista_Campo(800));
  EXPECT_FALSE(e_.Hay_Lista_Campo(803));
  EXPECT_FALSE(e_.Get_Lista_Campo(nullptr, 803, anchos));
  EXPECT_TRUE(e_.HayPintaPropiedad(801));
  EXPECT_TRUE(e_.HayPintaPropiedad(802));
  EXPECT_FALSE(e_.HayPintaPropiedad(800));
}

// Swatches and symbols painted in a 16-bit buffer.
class Pintura : public Listas {
 protected:
  Pintura() : lienzo_(80, 20) {}
  void SetUp() override {
    // This override hides the base SetUp, so the language lines are loaded by calling it by name.
    Listas::SetUp();
    lienzo_.Fill(kBlanco);
    dc_.rasterizer = &lienzo_.r;
    dc_.view_width = 80;
    dc_.view_height = 20;
  }
  // The rectangle covers the whole canvas, so counts over the canvas are counts over the painted
  // area.
  bool Pinta(TEnumCampo campo, TValCampo v, TColorIG fondo) {
    TColorIG texto(0, 0, 0);
    return e_.PintaPropiedad(dc_, TRectIG(0, 0, 80, 20), fondo, texto, campo, &v);
  }
  // Declared before dc_, which keeps a pointer to its rasterizer: members are destroyed in reverse
  // order, so the canvas outlives the context.
  Lienzo lienzo_;
  IDC dc_;
};

TEST_F(Pintura, ColourSwatchOrTheNameOfANamedColour) {
  ASSERT_TRUE(Pinta(801, TValCampo(TColorIG(255, 0, 0).color, "", nullptr), TColorIG(255, 255, 255)));
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 80 * 20);
  // The transparent entry: no swatch, only its name, in black against the white background.
  lienzo_.Fill(kBlanco);
  ASSERT_TRUE(Pinta(709, TValCampo(16777215, "Transparent", nullptr), TColorIG(255, 255, 255)));
  int const texto = lienzo_.Cuenta(kNegro);
  EXPECT_GT(texto, 20);
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0);
  EXPECT_EQ(lienzo_.At(0, 5), kBlanco);  // one pixel in from the left
  // On a dark background the name is white.
  lienzo_.Fill(kAzulOscuro);
  // The number 0 is also black, yet the text wins: no black pixel appears, neither from a swatch
  // nor from the black text colour passed in.
  ASSERT_TRUE(Pinta(801, TValCampo(0, "No colour", nullptr), TColorIG(0, 0, 128)));
  EXPECT_GT(lienzo_.Cuenta(kBlanco), 10);
  EXPECT_EQ(lienzo_.Cuenta(kNegro), 0);
  // A field the root does not paint.
  EXPECT_FALSE(Pinta(800, TValCampo(1, "x", nullptr), TColorIG(255, 255, 255)));
}

TEST_F(Pintura, SymbolWithItsNameOrOnlyTheName) {
  ASSERT_EQ(access("/usr/bin/convert", X_OK), 0) << "/usr/bin/convert (imagemagick) is needed";
  std::string const ruta = quorv_test::TempDir() + "/swatch_sym.bmp";
  // The symbol is 12 by 12 red with one white pixel in the last corner; "BMP3:" makes convert
  // write the version 3 bitmap layout.
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/convert -size 12x12 xc:red -fill white -draw 'point 11,11' 'BMP3:" +
                                   ruta + "'"),
            0);
  DString const nombre(quorv_test::Nombre(ruta));
  // Room for the bitmap: at its size, one pixel in; the name 3 pixels after it.
  ASSERT_TRUE(Pinta(802, TValCampo(0, nombre.c_str(), nullptr), TColorIG(0, 0, 128)));
  EXPECT_EQ(lienzo_.At(1, 1), kRojo);
  EXPECT_EQ(lienzo_.At(12, 11), kRojo);
  EXPECT_EQ(lienzo_.At(12, 12), kAzulOscuro);  // the bitmap's transparent corner
  EXPECT_EQ(lienzo_.At(0, 0), kAzulOscuro);
  EXPECT_EQ(lienzo_.At(13, 13), kAzulOscuro);
  // 12 * 12 = 144 pixels less the transparent corner.
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 143);
  // Finds the leftmost black column. The bitmap covers columns 1 to 12, so with a gap of 3 the
  // name starts at 16; the upper bound of 20 leaves room for the blank edge of the first letter.
  int negro_min = 80;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 80; ++x) {
      if (lienzo_.At(x, y) == kNegro && x < negro_min) negro_min = x;
    }
  }
  EXPECT_GE(negro_min, 16);  // the name "swatch_sym" after the bitmap
  EXPECT_LT(negro_min, 20);

  // A rectangle lower than the bitmap: scaled to its height at its corner.
  Lienzo bajo(80, 6);
  bajo.Fill(kBlanco);
  IDC dc;
  dc.rasterizer = &bajo.r;
  dc.view_width = 80;
  dc.view_height = 6;
  TColorIG fondo(255, 0, 255), texto(0, 0, 0);  // magenta: the background is left alone
  TValCampo v(0, nombre.c_str(), nullptr);
  ASSERT_TRUE(e_.PintaPropiedad(dc, TRectIG(0, 0, 80, 6), fondo, texto, 802, &v));
  EXPECT_EQ(bajo.At(0, 0), kRojo);
  EXPECT_EQ(bajo.At(5, 4), kRojo);
  EXPECT_EQ(bajo.At(6, 2), kBlanco);

  // A symbol naming a missing file: the background and the name only.
  lienzo_.Fill(kBlanco);
  DString const falta(quorv_test::Nombre(quorv_test::TempDir() + "/no_such_symbol.bmp"));
  ASSERT_TRUE(Pinta(802, TValCampo(0, falta.c_str(), nullptr), TColorIG(0, 0, 128)));
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0);
  EXPECT_GT(lienzo_.Cuenta(kNegro), 20);
  EXPECT_GT(lienzo_.Cuenta(kAzulOscuro), 80 * 20 / 2);
}

}  // namespace
