#include <fribidi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_font_renderer_qfont.h"

namespace {

// FriBidi's Arabic shaping of one right-to-left word into presentation forms with ligatures; the
// character a ligature swallows (marked with U+FEFF) is dropped.
std::u16string FriBidi(std::u16string const& palabra) {
  FriBidiStrIndex n = static_cast<FriBidiStrIndex>(palabra.size());
  std::vector<FriBidiChar> t(palabra.begin(), palabra.end());
  std::vector<FriBidiCharType> tipos(t.size());
  std::vector<FriBidiBracketType> corchetes(t.size());
  std::vector<FriBidiLevel> niveles(t.size());
  std::vector<FriBidiArabicProp> props(t.size());
  fribidi_get_bidi_types(t.data(), n, tipos.data());
  fribidi_get_bracket_types(t.data(), n, tipos.data(), corchetes.data());
  FriBidiParType base = FRIBIDI_PAR_RTL;
  EXPECT_NE(fribidi_get_par_embedding_levels_ex(tipos.data(), corchetes.data(), n, &base, niveles.data()), 0);
  fribidi_get_joining_types(t.data(), n, props.data());
  fribidi_join_arabic(tipos.data(), n, niveles.data(), props.data());
  fribidi_shape(FRIBIDI_FLAG_SHAPE_ARAB_PRES | FRIBIDI_FLAG_SHAPE_ARAB_LIGA, niveles.data(), n, props.data(),
                t.data());
  std::u16string r;
  for (FriBidiChar c : t) {
    // FriBidi keeps a lone hamza as U+0621; its presentation form U+FE80 is the same letter, which
    // the bitmap fonts carry in their Presentation Forms-B range.
    if (c == 0x0621) c = 0xFE80;
    if (c != 0xFEFF) r += static_cast<char16_t>(c);
  }
  return r;
}

TEST(ArabicShapingPeer, WordsTakeTheFormsFriBidiGives) {
  std::u16string const palabras[] = {
      u"\u0643\u062A\u0627\u0628",        u"\u0645\u062D\u0645\u062F", u"\u0644\u0627",
      u"\u0628\u064A\u062A",              u"\u0634\u0645\u0633",       u"\u0646\u0648\u0631",
      u"\u0639\u0631\u0628\u064A",        u"\u0645\u062F\u0631\u0633\u0629", u"\u0644\u0627\u0639\u0628",
      u"\u0645\u0627\u0621",              u"\u0641\u064A",             u"\u0642\u0644\u0628",
  };
  for (std::u16string const& p : palabras) {
    std::u16string nuestra = p;
    TPDAUIEngineFontRendererQFONT::ShapeArabic(nuestra.data(), static_cast<int>(nuestra.size()));
    while (!nuestra.empty() && nuestra.back() == u' ') nuestra.pop_back();
    std::u16string peer = FriBidi(p);
    std::string hex;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal + a temporary.
    for (char16_t c : nuestra) hex.append(" ").append(std::to_string(c));
    hex += " /";
    for (char16_t c : peer) hex.append(" ").append(std::to_string(c));
    EXPECT_TRUE(nuestra == peer) << hex << " word of " << p.size() << " letters starting U+" << std::hex
                                 << static_cast<int>(p[0]);
  }
}

}  // namespace
