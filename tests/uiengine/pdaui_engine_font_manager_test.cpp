/*
 * Exercises font descriptions and the manager that passes text requests on to renderers by font
 * name. The description tests build TPDAUIEngineFontDesc under different skin settings, send it
 * through the binary archive and back, and compare stock font ids and pointers. The manager tests
 * register RecordingRenderer objects, whose tags turn up both in the answers and in a shared
 * journal, so a wrong route shows in either place. A live-object counter shows when renderers are
 * deleted. Journal and counter are borrowed by pointer and have to outlive the manager.
 */
#include "app/uiengine/pdaui_engine_font_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_font_desc.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_dir.h"

namespace {

// Sets the process-wide record for one test and clears it again.
class SkinSettingsSet {
 public:
  // The global keeps a borrowed pointer, so the record has to outlive this object. The destructor
  // resets it to null, not to its previous value, so these guards cannot be nested.
  explicit SkinSettingsSet(TPDAUIEngineSkinSettings* s) { g_PDAUIEngineSkinSettings = s; }
  ~SkinSettingsSet() { g_PDAUIEngineSkinSettings = nullptr; }
};

TEST(FontDescriptions, DefaultsFollowTheSkinsFontName) {
  struct Caso {
    bool conRegistro;
    char const* nombreSkin;
    char const* esperado;
  };
  Caso const casos[] = {
      {false, nullptr, "Arial"},
      {true, "Verdana", "Verdana"},
      {true, "", "Arial"},
  };
  for (Caso const& c : casos) {
    TPDAUIEngineSkinSettings s;
    if (c.nombreSkin != nullptr) s.fontName = c.nombreSkin;
    // The order of these locals matters: the guard is declared after the record, so it clears the
    // global before s is destroyed, and the description comes last because its constructor takes
    // the default name from the global.
    SkinSettingsSet puesto(c.conRegistro ? &s : nullptr);
    TPDAUIEngineFontDesc d;
    EXPECT_EQ(std::string(d.name.c_str()), c.esperado);
    EXPECT_EQ(d.size, 12);
    EXPECT_FALSE(d.bold || d.italic || d.underline || d.upperCase || d.lowerCase || d.simplifyCharacters ||
                 d.bordered);
    EXPECT_EQ(d.paddingEllipsis, 0);
    EXPECT_EQ(d.orientation, 0);
    EXPECT_NE(d.stockFont, nullptr);
  }
}

std::string Escribe(TPDAUIEngineFontDesc const& d) {
  TFicheroZKVdatos escrito(FZKV_WRITE | FZKV_BINARY, 100);
  d.Write(escrito);
  int largo = 0;
  char* datos = escrito.Vacia_Retornando_Ptr(largo);
  // Built with the explicit length, since the compiled form contains zero bytes that would end a C
  // string early.
  std::string bytes(datos, static_cast<size_t>(largo));
  return bytes;
}

TEST(FontDescriptions, CompiledFormBytesAndReadingBack) {
  TPDAUIEngineFontDesc d;
  d.name = "Tahoma";
  d.size = 18;
  d.bold = true;
  d.underline = true;
  d.lowerCase = true;
  d.orientation = 90;
  d.bordered = true;
  d.paddingEllipsis = -3;
  std::string bytes = Escribe(d);
  // After the name: uint8 size, bold, italic, underline, upperCase, lowerCase, simplifyCharacters,
  // int16 orientation, bordered, int16 paddingEllipsis, little-endian.
  std::string const cola("\x12\x01\x00\x01\x00\x01\x00\x5a\x00\x01\xfd\xff", 12);
  // Stops on output shorter than the tail, because the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(bytes.size(), cola.size());
  // Compared from the end, so the test does not fix how the name before it is encoded. In the tail
  // 18 is 12, 90 is 5a 00 and -3 is fd ff.
  EXPECT_EQ(bytes.substr(bytes.size() - cola.size()), cola);
  EXPECT_NE(bytes.find("Tahoma"), std::string::npos);

  TFicheroZKVdatos leido(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  TPDAUIEngineFontDesc r;
  r.Read(leido);
  EXPECT_EQ(std::string(r.name.c_str()), "Tahoma");
  EXPECT_EQ(r.size, 18);
  EXPECT_TRUE(r.bold && r.underline && r.lowerCase && r.bordered);
  EXPECT_FALSE(r.italic || r.upperCase || r.simplifyCharacters);
  EXPECT_EQ(r.orientation, 90);
  EXPECT_EQ(r.paddingEllipsis, -3);
  // Reading made the stock font of what was read, which is the one an equal request gets.
  EXPECT_EQ(r.stockFontId, IDC::CreateStockFont("Tahoma", 18, 0, true, 1.0f));
  EXPECT_EQ(r.stockFont, IDC::GetStockFont(r.stockFontId));
}

TEST(FontDescriptions, StockFontsAreSharedByEqualRequestsAndCopies) {
  TPDAUIEngineFontDesc a;
  TPDAUIEngineFontDesc b;
  EXPECT_EQ(a.stockFontId, b.stockFontId);
  EXPECT_EQ(a.stockFont, b.stockFont);

  b.size = 30;
  b.bold = true;
  // Called after both fields are set, so that the stock font is requested with the new size and
  // weight.
  b.CreateStockFont(nullptr);
  EXPECT_NE(a.stockFontId, b.stockFontId);

  TPDAUIEngineFontDesc copia(b);
  TPDAUIEngineFontDesc asignada;
  // The target already holds the default stock font from its constructor, so assignment has to
  // replace the id and pointer as well as the fields.
  asignada = b;
  for (TPDAUIEngineFontDesc const* c : {&copia, &asignada}) {
    EXPECT_EQ(c->stockFontId, b.stockFontId);
    EXPECT_EQ(c->stockFont, b.stockFont);
    EXPECT_EQ(c->size, 30);
    EXPECT_TRUE(c->bold);
  }
}

// Answers with its own tag and keeps every call, so a test sees which renderer a request reached.
class RecordingRenderer : public TPDAUIEngineFontManager::TFontRenderer {
 public:
  // The inherited name is what the manager matches requests against. The counter goes up here and
  // down in the destructor, which makes deletion by the manager observable.
  RecordingRenderer(char const* nombre, int etiqueta, std::vector<std::string>* diario, int* vivos)
      : etiqueta_(etiqueta), diario_(diario), vivos_(vivos) {
    name = nombre;
    ++*vivos_;
  }
  ~RecordingRenderer() override { --*vivos_; }

  void AdjustFontSize(TPDAUIEngineFontDesc& desc) override {
    Anota("adjust");
    desc.size = etiqueta_;
  }
  TSizeIG MeasureText(TPDAUIEngineFontDesc const&, DString const& text, int maxWidth, int flags) override {
    Anota(std::string("measure ") + text.c_str() + " " + std::to_string(maxWidth) + " " + std::to_string(flags));
    // Width and height differ by one, so swapped values would be noticed.
    return TSizeIG(etiqueta_, etiqueta_ + 1);
  }
  int FitFontSize(TPDAUIEngineFontDesc const&, DString const&, TRectIG const& rect, int) override {
    Anota("fit " + std::to_string(rect.right));
    return etiqueta_;
  }
  void DrawText(IDC&, TPDAUIEngineFontDesc const&, TColorIG const&, TColorIG const* background, DString const& text,
                TRectIG& rect, int, int maxLines) override {
    Anota(std::string("draw ") + text.c_str() + (background != nullptr ? " bg " : " ") + std::to_string(maxLines));
    rect.bottom = etiqueta_;
  }
  int GetMemorySize() const override { return 1000 * etiqueta_; }

 private:
  void Anota(std::string const& s) { diario_->push_back(std::to_string(etiqueta_) + ": " + s); }

  int etiqueta_;
  std::vector<std::string>* diario_;
  int* vivos_;
};

TEST(FontManager, RequestsGoToTheFirstRendererOfTheName) {
  std::vector<std::string> diario;
  int vivos = 0;
  IDCdir dc;
  {
    // The inner scope ends the manager's life before the last check of vivos, while the journal,
    // counter and dc are still alive.
    TPDAUIEngineFontManager m;
    m.AddRenderer(new RecordingRenderer("Sans", 1, &diario, &vivos));
    m.AddRenderer(new RecordingRenderer("Serif", 2, &diario, &vivos));
    // Shares its name with tag 1, so no request reaches it; it still counts for memory and
    // deletion.
    m.AddRenderer(new RecordingRenderer("Sans", 3, &diario, &vivos));
    EXPECT_EQ(vivos, 3);

    TPDAUIEngineFontDesc d;
    d.name = "Serif";
    m.AdjustFontSize(d);
    EXPECT_EQ(d.size, 2);
    d.name = "Sans";
    m.AdjustFontSize(d);
    EXPECT_EQ(d.size, 1);
    TSizeIG s = m.MeasureText(d, "hola", 50, 0x10);
    EXPECT_EQ(s.cx, 1);
    EXPECT_EQ(s.cy, 2);
    EXPECT_EQ(m.FitFontSize(d, "x", TRectIG(0, 0, 77, 10), 0), 1);
    TRectIG r(0, 0, 10, 10);
    TColorIG negro(0, 0, 0);
    m.DrawText(dc, d, negro, &negro, "t", r, 0, 4);
    EXPECT_EQ(r.bottom, 1);
    // Tags 1, 2 and 3 report 1000, 2000 and 3000 bytes, and the manager adds its own size to that
    // sum.
    EXPECT_EQ(m.GetMemorySize(), static_cast<int>(sizeof(TPDAUIEngineFontManager)) + 6000);

    // Case matters.
    d.name = "sans";
    // 14 is no renderer's tag, so finding it unchanged shows that nobody answered.
    d.size = 14;
    m.AdjustFontSize(d);
    EXPECT_EQ(d.size, 14);

    std::vector<std::string> const esperado = {"2: adjust", "1: adjust", "1: measure hola 50 16", "1: fit 77",
                                               "1: draw t bg 4"};
    // The exact list also proves the absences: no entry from tag 3 and none for the lower-case
    // name.
    EXPECT_EQ(diario, esperado);
    m.RemoveAllFonts();
    EXPECT_EQ(vivos, 0);
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.GetMemorySize(), static_cast<int>(sizeof(TPDAUIEngineFontManager)));
    // Added after RemoveAllFonts and left in place, to show that the emptied manager can be filled
    // again and that its destructor deletes the remainder.
    m.AddRenderer(new RecordingRenderer("Sans", 4, &diario, &vivos));
  }
  // The manager deletes what it still holds.
  EXPECT_EQ(vivos, 0);
}

TEST(FontManager, ANameNeverAddedIsAnsweredWithoutARenderer) {
  std::vector<std::string> diario;
  int vivos = 0;
  TPDAUIEngineFontManager m;
  m.AddRenderer(new RecordingRenderer("Sans", 1, &diario, &vivos));
  TPDAUIEngineFontDesc d;
  d.name = "Nowhere";
  d.size = 17;
  // Without a match the size stays as asked, measuring gives 0 x 0, fitting returns the
  // description's own size and drawing leaves the rectangle alone.
  m.AdjustFontSize(d);
  EXPECT_EQ(d.size, 17);
  TSizeIG s = m.MeasureText(d, "texto", 100, 0);
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(s.cy, 0);
  EXPECT_EQ(m.FitFontSize(d, "texto", TRectIG(0, 0, 5, 5), 0), 17);
  IDCdir dc;
  TRectIG r(1, 2, 3, 4);
  m.DrawText(dc, d, TColorIG(0, 0, 0), nullptr, "texto", r, 0, 0);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_TRUE(diario.empty());
}

}  // namespace
