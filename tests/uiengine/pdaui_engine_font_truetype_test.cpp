/*
 * Checks the TrueType font renderer and the font manager against a real face on disk, using
 * fontconfig, FreeType and the engine's own drawing context as independent references.
 * Registration is observed through fontconfig's application font set, text widths are compared
 * with advances summed by FreeType, and wrapped or shortened texts are compared pixel by pixel
 * with the same lines drawn singly. The measuring and drawing tests keep a renderer alive
 * throughout, because the face they name is registered by it.
 */
#include "app/uiengine/pdaui_engine_font_renderer_gdi.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_font_manager.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "platform/wintypes.h"
#include "engine/base/archivo_multiple.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/test_env.h"

namespace {

std::string const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Looks for an exact path match among the fonts the application added to fontconfig. The set is
// null when there are none, which counts as not listed. Both the set and the string found belong
// to fontconfig, so nothing is freed here.
bool Listada(std::string const& fichero) {
  FcFontSet* fs = FcConfigGetFonts(nullptr, FcSetApplication);
  if (fs == nullptr) return false;
  for (int i = 0; i < fs->nfont; ++i) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &f) == FcResultMatch &&
        fichero == reinterpret_cast<char const*>(f)) {
      return true;
    }
  }
  return false;
}

// FreeType's own advance sum for the face at a pixel size.
int SumaAvances(char const* texto, int pixeles) {
  FT_Library lib = nullptr;
  FT_Face cara = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, kDejaVu.c_str(), 0, &cara), 0);
  // A stock font's size is its cell height (ascent + descent, as a Windows font's positive height),
  // so the em is the size scaled by the face's em over its cell.
  TT_OS2 const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(cara, FT_SFNT_OS2));
  // The descender is negative in FreeType's face metrics, so subtracting it adds its depth to the
  // cell, while usWinDescent is already positive.
  long celda = os2 != nullptr ? os2->usWinAscent + os2->usWinDescent : cara->ascender - cara->descender;
  // The size is in 1/64 pixel, since at 72 dpi a point is a pixel, and half the cell is added to
  // round. With an em of 2048 over a cell of 2560, 16 pixels give 819, about 12.8 pixels of em.
  FT_Set_Char_Size(cara, 0, (pixeles * 64L * cara->units_per_EM + celda / 2) / celda, 72, 72);
  long suma = 0;
  for (char const* p = texto; *p != 0; ++p) {
    // The cast keeps bytes above 127 from turning into negative character codes.
    FT_Load_Char(cara, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT);
    suma += cara->glyph->advance.x;
  }
  // The face goes before the library, which would otherwise destroy it and leave cara dangling.
  FT_Done_Face(cara);
  FT_Done_FreeType(lib);
  // Advances are in 1/64 pixel, and adding 32 rounds to the nearest: a sum of 100 gives 2.
  return static_cast<int>((suma + 32) >> 6);
}

TEST(TrueTypeFonts, TheCopyIsRegisteredAndGoesWithTheRenderer) {
  std::string copia;
  {
    // The inner block ends the renderer's life before the checks that its copy is gone; copia is
    // declared outside so the path survives it.
    TPDAUIEngineFontRendererGDI r(kDejaVu.c_str(), "", "DejaVu Sans");
    ASSERT_TRUE(r.Registered());
    copia = r.CopyPath().c_str();
    EXPECT_NE(copia, kDejaVu);
    EXPECT_TRUE(std::filesystem::exists(copia));
    EXPECT_TRUE(Listada(copia));
    EXPECT_EQ(std::string(r.name.c_str()), "DejaVu Sans");
  }
  EXPECT_FALSE(Listada(copia));
  EXPECT_FALSE(std::filesystem::exists(copia));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copia).parent_path()));

  TPDAUIEngineFontRendererGDI ausente((quorv_test::TempDir() + "/none/x.ttf").c_str(), "");
  EXPECT_FALSE(ausente.Registered());
}

TEST(TrueTypeFonts, MeasuringFollowsFreeTypesAdvances) {
  TPDAUIEngineFontRendererGDI r(kDejaVu.c_str(), "", "DejaVu Sans");
  ASSERT_TRUE(r.Registered());
  for (int size : {12, 16, 24}) {
    TPDAUIEngineFontDesc d;
    d.name = "DejaVu Sans";
    d.size = size;
    d.CreateStockFont(nullptr);
    TSizeIG vacio = r.MeasureText(d, "", 0, 0);
    EXPECT_EQ(vacio.cx, 0);
    // Empty text has no width but still takes the height of the font.
    EXPECT_EQ(vacio.cy, size);
    char const* texto = "Hello wide world";
    TSizeIG s = r.MeasureText(d, texto, 0, 0);
    // One pixel of tolerance, as the two sums may round differently.
    EXPECT_NEAR(s.cx, SumaAvances(texto, size), 1) << size;
    EXPECT_GE(s.cy, size);
    // Without flags the size comes back unchanged, even for a rectangle the text cannot fit.
    EXPECT_EQ(r.FitFontSize(d, texto, TRectIG(0, 0, 1, 1), 0), size);
  }
}

TEST(TrueTypeFonts, WordBreakAndEllipsisAsTheContextLaysThemOut) {
  TPDAUIEngineFontRendererGDI r(kDejaVu.c_str(), "", "DejaVu Sans");
  ASSERT_TRUE(r.Registered());
  TPDAUIEngineFontDesc d;
  d.name = "DejaVu Sans";
  d.size = 16;
  d.CreateStockFont(nullptr);
  char const* texto = "Hello wide world";
  int const entero = r.MeasureText(d, texto, 0, 0).cx;
  // Word breaks give one line per word that does not fit after the one before.
  TSizeIG partido = r.MeasureText(d, texto, entero / 2, DT_WORDBREAK);
  EXPECT_LE(partido.cx, entero / 2 + 1);
  EXPECT_GE(partido.cy, 2 * d.size);
  // The ellipsis keeps the characters that fit with "..." after them, never wider than the width.
  int const puntos = SumaAvances("...", 16);
  for (int w : {40, 60, 90}) {
    TSizeIG s = r.MeasureText(d, texto, w, DT_WORD_ELLIPSIS);
    EXPECT_LE(s.cx, w) << w;
    // The gap left over must be smaller than about one wide letter, or another character would
    // have fitted.
    EXPECT_GT(s.cx, w - SumaAvances("W", 16) - 1) << w;
    EXPECT_GE(s.cx, puntos - 1) << w;
  }
}

// Word-break and ellipsis texts drawn by the renderer, against the same lines drawn one by one with
// the description's stock font on a context of their own (the dots a part of the line's text): the
// pixels are the same, and the measured size is that of those lines.
TEST(TrueTypeFonts, WordBreakAndEllipsisDrawAsTheirLines) {
  TPDAUIEngineFontRendererGDI r(kDejaVu.c_str(), "", "DejaVu Sans");
  ASSERT_TRUE(r.Registered());
  TPDAUIEngineFontDesc d;
  d.name = "DejaVu Sans";
  d.size = 16;
  d.CreateStockFont(nullptr);
  TFontIGStock* stock = IDC::GetStockFont(d.stockFontId);
  ASSERT_NE(stock, nullptr);
  constexpr int kW = 240, kH = 100;
  std::vector<uint16_t> dibujado(kW * kH), referencia(kW * kH);
  // One raster serves both pictures; SetBuffer points it at dibujado and then at referencia for
  // each case.
  TRasterizerZKV16s raster;
  IDCdir ref;
  ref.SetFont(*stock);
  // Widths come from the same stock font as the drawing, so the cases below hold no fixed pixel
  // counts.
  auto ancho = [&](std::string const& t) { return ref.GetTextExtent(t.c_str(), -1, 0).cx; };
  int const alto = ref.GetTextExtent("H", -1, 0).cy;
  // The longest start of a word that fits in w with the dots after it.
  auto corta = [&](std::string const& t, int w) {
    // A word that fits keeps its full text without dots, as "wide" does in the last case.
    if (ancho(t) <= w) return t;
    size_t n = 0;
    while (n < t.size() && ancho(t.substr(0, n + 1) + "...") <= w) ++n;
    return t.substr(0, n) + "...";
  };
  std::string const texto = "Hello wide world";
  int const wide = ancho("wide");
  // The "words cut" case uses the width of "wide", so both other words must be wider for the
  // ellipsis to apply to them.
  ASSERT_GT(ancho("world"), wide);
  ASSERT_GT(ancho("Hello"), wide);
  struct Caso {
    char const* nombre;
    int flags;
    int ancho;
    bool fondo;
    // The lines expected from top to bottom, with any dots included.
    std::vector<std::string> lineas;
  } const casos[] = {
      {"two lines", DT_WORDBREAK, ancho("Hello wide"), false, {"Hello wide", "world"}},
      {"a word a line", DT_WORDBREAK, ancho("Hello"), false, {"Hello", "wide", "world"}},
      {"centred on a background", DT_WORDBREAK | DT_CENTER, ancho("Hello wide") + 9, true, {"Hello wide", "world"}},
      {"ellipsis", DT_SINGLELINE | DT_WORD_ELLIPSIS, ancho("Hello wi..."), false, {"Hello wi..."}},
      {"ellipsis of a label", DT_WORD_ELLIPSIS, ancho("Hel...") + 1, true, {"Hel..."}},
      {"words cut", DT_WORDBREAK | DT_WORD_ELLIPSIS, wide, false, {corta("Hello", wide), "wide", corta("world", wide)}},
  };
  TColorIG const gris(200, 200, 200);
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    int mayor = 0;
    for (std::string const& l : c.lineas) mayor = std::max(mayor, ancho(l));
    TSizeIG const s = r.MeasureText(d, texto.c_str(), c.ancho, c.flags);
    EXPECT_EQ(s.cx, mayor);
    EXPECT_EQ(s.cy, std::max(d.size, static_cast<int>(c.lineas.size()) * alto));
    TRectIG const rect(10, 5, 10 + c.ancho, kH);

    std::fill(dibujado.begin(), dibujado.end(), 0xFFFF);
    raster.SetBuffer(kW, kH, 565, dibujado.data());
    IDCdir dc;
    dc.rasterizer = &raster;
    // A copy is passed so that the reference below starts from the untouched rectangle.
    TRectIG rr = rect;
    r.DrawText(dc, d, TColorIG(0, 0, 0), c.fondo ? &gris : nullptr, texto.c_str(), rr, c.flags, -1);
    dc.rasterizer = nullptr;

    std::fill(referencia.begin(), referencia.end(), 0xFFFF);
    raster.SetBuffer(kW, kH, 565, referencia.data());
    ref.rasterizer = &raster;
    ref.SetTextColor(TColorIG(0, 0, 0));
    ref.SetBkColor(gris);
    // As in GDI, 2 is opaque and 1 transparent, so gris shows only in the cases with a background.
    ref.SetBkMode(c.fondo ? 2 : 1);
    // The reference is cut to the rectangle given to DrawText, so ink the renderer puts outside it
    // shows up as a difference.
    raster.clip = rect;
    raster.active_clip = &raster.clip;
    int y = rect.top;
    for (std::string const& l : c.lineas) {
      int x = rect.left;
      if ((c.flags & DT_CENTER) != 0) x = rect.left + (rect.Width() - ancho(l)) / 2;
      ref.ClearLabels();  // lines one above the other share an edge
      ref.TextOut(x, y, l.c_str(), 0);
      y += alto;
    }
    ref.rasterizer = nullptr;
    int tinta = 0;
    for (int i = 0; i < kW * kH; ++i) {
      tinta += dibujado[static_cast<size_t>(i)] != 0xFFFF;
      ASSERT_EQ(dibujado[static_cast<size_t>(i)], referencia[static_cast<size_t>(i)]) << i % kW << "," << i / kW;
    }
    // Two blank pictures would also be equal, so some pixels must differ from the white fill.
    EXPECT_GT(tinta, 50);
  }
}

TEST(TrueTypeFonts, AFontInsideASkinArchiveIsCopiedAndRegistered) {
  std::ifstream in(kDejaVu, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  quorv_test::Paquete p;
  p.miembros.push_back({"skin.xml", "<skin/>"});
  p.miembros.push_back({"Packed.ttf", bytes});
  std::string ruta = quorv_test::TempDir() + "/fonts.qskin";
  // The temporary stream closes at the end of the statement, so the archive is complete before the
  // renderer opens it.
  std::ofstream(ruta, std::ios::binary) << p.Bytes();
  // The archive reader's globals are created before the renderer reads from the archive and
  // deleted after the inner block has destroyed it.
  TArchivoMultipleReadR::CreateGlobals();
  {
    TPDAUIEngineFontRendererGDI r(quorv_test::Nombre(ruta + "/Packed.ttf").c_str(), "");
    ASSERT_TRUE(r.Registered());
    // With no name given, the renderer takes the member's file name without its extension, not the
    // family name inside the font.
    EXPECT_EQ(std::string(r.name.c_str()), "Packed");
    std::string copia = r.CopyPath().c_str();
    EXPECT_EQ(std::filesystem::file_size(copia), bytes.size());
    EXPECT_TRUE(Listada(copia));
    // A small size draws nothing: no font is even selected.
    TPDAUIEngineFontDesc d;
    d.name = "DejaVu Sans";
    d.size = 2;
    IDCdir dc;
    TRectIG rect(0, 0, 50, 20);
    r.DrawText(dc, d, TColorIG(0, 0, 0), nullptr, "text", rect, 0, -1);
    EXPECT_EQ(rect, TRectIG(0, 0, 50, 20));
  }
  TArchivoMultipleReadR::DeleteGlobals();
}

// Creates the parent directories first, since opening a stream does not, and writes in binary so
// the bytes stay as given.
std::string Escribe(std::string const& ruta, std::string const& bytes) {
  std::filesystem::create_directories(std::filesystem::path(ruta).parent_path());
  std::ofstream(ruta, std::ios::binary) << bytes;
  return ruta;
}

TEST(FontManagerAdding, QfontFallsBackToTheTrueTypeOfTheSameName) {
  std::string carpeta = quorv_test::TempDir() + "/adding";
  std::filesystem::create_directories(carpeta);
  // Overwriting lets the test run again in a directory that already holds the copy.
  std::filesystem::copy_file(kDejaVu, carpeta + "/Fallback.ttf", std::filesystem::copy_options::overwrite_existing);
  Escribe(carpeta + "/Fallback.qfont", "QFONT\0\1\0");
  // No TrueType file of this name stands beside it, so there is nothing to fall back to.
  Escribe(carpeta + "/Lost.qfont", "QFO");
  TPDAUIEngineFontManager m;
  EXPECT_TRUE(m.AddFont((carpeta + "/Fallback.qfont").c_str(), ""));
  ASSERT_EQ(m.Count(), 1);
  EXPECT_EQ(std::string(m.Renderer(0)->name.c_str()), "Fallback");
  EXPECT_NE(dynamic_cast<TPDAUIEngineFontRendererGDI*>(m.Renderer(0)), nullptr);
  EXPECT_FALSE(m.AddFont((carpeta + "/Lost.qfont").c_str(), ""));
  EXPECT_FALSE(m.AddFont((carpeta + "/Missing.ttf").c_str(), ""));
  // Dropping the four characters of ".ttf" leaves a path with no extension, which is refused.
  EXPECT_FALSE(m.AddFont(kDejaVu.substr(0, kDejaVu.size() - 4).c_str(), ""));
  // The failed additions leave the one font already added in place.
  EXPECT_EQ(m.Count(), 1);
  EXPECT_GT(m.GetMemorySize(), static_cast<int>(sizeof(TPDAUIEngineFontManager)));
  m.RemoveAllFonts();
  EXPECT_EQ(m.Count(), 0);
}

}  // namespace
