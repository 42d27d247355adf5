/*
 * Drives LoadSkin of a headless engine over skins that each test writes to disk, as folders or as
 * archives, and compares the resulting settings, style rules and fonts. A load takes a name, a
 * theme mode and an error text; on success it writes the name it settled on back into the first,
 * on failure it leaves the name and the settings alone and fills the error. The engine needs
 * skinsFolder set before the load. Several tests load more than once on one engine, because what a
 * load resets or keeps from the skin before is part of what they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/archivo_multiple.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/skin_folder.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::SkinFolder;
using quorv_test::SkinXml;

// Gives EXPECT_EQ a std::string, so that texts are compared by content and printed on failure.
std::string S(DString const& d) { return d.c_str(); }

// Skins in folders and archives are found alike: the archive provider is set as at start.
class Skins : public ::testing::Test {
 protected:
  // Has to run before a skin is looked up; TearDown undoes it, so that every test sets the
  // provider up anew.
  void SetUp() override { TArchivoMultipleReadR::CreateGlobals(); }
  void TearDown() override { TArchivoMultipleReadR::DeleteGlobals(); }

  // Shared by the tests of the fixture and raised on each call, so every SkinFolder gets a name of
  // its own ("finding1", "finding2") and no case finds skins left by another.
  static int counter_;
  static std::string Fresh(char const* what) { return std::string(what) + std::to_string(++counter_); }
};
int Skins::counter_ = 0;

TEST(SkinEngine, TheProcessWideRecordFollowsTheEngine) {
  EXPECT_EQ(g_PDAUIEngineSkinSettings, nullptr);
  {
    quorv_test::HeadlessEngine engine;
    // The pointer refers to the engine's own member, not to a copy, so it has to be cleared when
    // the engine goes, as checked after the block.
    EXPECT_EQ(g_PDAUIEngineSkinSettings, &engine.skinSettings);
  }
  EXPECT_EQ(g_PDAUIEngineSkinSettings, nullptr);
}

TEST(SkinEngine, SkinNamesStayInsideTheSkinsFolder) {
  struct Case {
    char const* name;
    bool ok;
  };
  // A name is refused when it is empty or holds a slash, a backslash, a colon or two dots in a
  // row. The dots count anywhere, so "city..x" is refused although it names no parent folder; a
  // space or the ".qskin" ending is accepted.
  for (Case const& c : {Case{"city", true}, Case{"city.qskin", true}, Case{"my skin", true}, Case{"", false},
                        Case{"..", false}, Case{"..\\city", false}, Case{"a\\b", false}, Case{"a/b", false},
                        Case{"c:city", false}, Case{"\\city", false}, Case{"city..x", false}}) {
    EXPECT_EQ(TPDAUIEngine::IsSkinName(DString(c.name)), c.ok) << c.name;
  }
}

TEST_F(Skins, FindingTheDescription) {
  struct Case {
    std::vector<std::string> folders;
    std::vector<std::string> archives;
    char const* name;
    bool ok;
    char const* resolved;
  };
  // The folder is preferred to the archive, even when the name asked for ends in ".qskin": with
  // only a folder "city", "city.qskin" resolves to "city". An archive resolves to the name with
  // its ending. When neither form of the skin exists, the default skin is searched for in the same
  // way, folder first.
  std::vector<Case> const cases = {
      {{"city"}, {}, "city", true, "city"},
      {{}, {"city"}, "city", true, "city.qskin"},
      {{"city"}, {}, "city.qskin", true, "city"},
      {{}, {"city"}, "city.qskin", true, "city.qskin"},
      {{"city"}, {"city"}, "city", true, "city"},
      {{"default"}, {}, "city", true, "default"},
      {{}, {"default"}, "city", true, "default.qskin"},
      {{"default"}, {"default"}, "city", true, "default"},
      {{"default"}, {}, "", true, "default"},
      // Names that would reach outside the skins folder are skins that are not there.
      {{"default", "outside"}, {}, "..\\outside", true, "default"},
      {{"default", "outside"}, {}, "a\\..\\..\\outside", true, "default"},
      {{}, {}, "city", false, ""},
  };
  for (Case const& c : cases) {
    // Declared before the engine, so it is destroyed after it and the files last as long as the
    // engine does.
    SkinFolder root(Fresh("finding"));
    std::string const skins = "skins";
    for (std::string const& f : c.folders) {
      // "outside" lies beside the skins folder.
      root.File(f == "outside" ? "outside/skin.xml" : skins + "/" + f + "/skin.xml", SkinXml(440));
    }
    for (std::string const& a : c.archives) root.Archive(skins + "/" + a, {{"skin.xml", SkinXml(440)}});
    // Makes the last case, which writes no skin, fail on an empty skins folder rather than on one
    // that does not exist.
    std::filesystem::create_directories(root.Path(skins));
    quorv_test::HeadlessEngine engine;
    engine.skinsFolder = root.InternalPath(skins).c_str();
    DString name = c.name;
    DString error;
    bool const ok = engine.LoadSkin(name, 0, error);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(S(name), c.resolved) << c.name;
      EXPECT_EQ(S(engine.skinSettings.skinName), c.resolved) << c.name;
      EXPECT_TRUE(error.IsEmpty()) << c.name;
    } else {
      // The error names the archive form of the default skin, not the skin that was asked for,
      // since the search has moved on to the default by then.
      EXPECT_EQ(S(error), "Invalid Skin, unable to open '" + root.InternalPath(skins) +
                              "\\default.qskin\\skin.xml' program will close.");
      EXPECT_EQ(S(name), c.name);
    }
  }
}

// The first load succeeds and the second must fail without touching anything the first one set.
TEST_F(Skins, AFailedLoadKeepsThePreviousSettings) {
  SkinFolder root(Fresh("keep"));
  // The values differ from those of a new record ("png" and no author), so a load that reset the
  // record before failing would be noticed. The same goes for mode 1 below.
  root.File("city/skin.xml", SkinXml(440, "<bitmapExtension value=\"bmp\"/>", "author=\"Ana\""));
  quorv_test::HeadlessEngine engine;
  engine.skinsFolder = root.Internal().c_str();
  DString name = "city";
  DString error;
  ASSERT_TRUE(engine.LoadSkin(name, 1, error));
  int const fonts = engine.fontManager.Count();
  // There is no default skin in this folder either, so the second load has nothing to fall back
  // on.
  std::filesystem::remove_all(root.Path("city"));
  name = "city";
  EXPECT_FALSE(engine.LoadSkin(name, 0, error));
  EXPECT_EQ(S(engine.skinSettings.skinName), "city");
  EXPECT_EQ(S(engine.skinSettings.author), "Ana");
  EXPECT_EQ(S(engine.skinSettings.bitmapExtension), "bmp");
  EXPECT_EQ(engine.skinSettings.themeMode, 1);
  // The fonts belong to the skin as well: they may be dropped only once the new skin is known to
  // be usable.
  EXPECT_EQ(engine.fontManager.Count(), fonts);
}

// A skin is accepted only when its version equals the required one: with 440 required, both 430
// and 450 are refused. A refused skin leads to the default skin, and if that is refused too, the
// load fails with a message that depends on the direction: an older skin asks for new skins, a
// newer one for new software.
TEST_F(Skins, VersionsAndTheDefaultSkin) {
  std::string const update = "\nYou must update your skins.\nProgram will close.";
  std::string const upgrade = "\nYou must upgrade your software.\nProgram will close.";
  struct Case {
    char const* what;
    std::string city;      // empty: no city skin; otherwise the description
    std::string def;       // the default skin's description
    bool defaultArchived;  // found only as "default.qskin"
    bool check;
    int required;
    char const* name;
    bool ok;
    char const* resolved;
    std::string error;
  };
  // A description that cannot be parsed or has no version counts as unusable and leads to the
  // default skin, as a wrong version does. With checkVersion off or requiredVersion 0 the
  // comparison is skipped, so the 430 skin itself is loaded.
  std::vector<Case> const cases = {
      {"older skin", SkinXml(430), SkinXml(440), false, true, 440, "city", true, "default", ""},
      {"newer skin", SkinXml(450), SkinXml(440), false, true, 440, "city", true, "default", ""},
      {"default older", "", SkinXml(430), false, true, 440, "default", false, "",
       "Invalid Skin version 'default v.430', needed '440'." + update},
      {"default newer", "", SkinXml(450), false, true, 440, "default", false, "",
       "Invalid Skin version 'default v.450', needed '440'." + upgrade},
      // The fallback is taken once: the default skin's own mismatch is the answer.
      {"both older", SkinXml(430), SkinXml(430), false, true, 440, "city", false, "",
       "Invalid Skin version 'default v.430', needed '440'." + update},
      {"check off", SkinXml(430), SkinXml(440), false, false, 440, "city", true, "city", ""},
      {"nothing required", SkinXml(430), SkinXml(440), false, true, 0, "city", true, "city", ""},
      {"not a description", "<<<", SkinXml(440), false, true, 440, "city", true, "default", ""},
      {"no root version", "<skin/>", SkinXml(440), false, true, 440, "city", true, "default", ""},
      // Found only under its archive name, the default skin is still the default skin: no fallback to
      // itself.
      {"archived default", "", SkinXml(430), true, true, 440, "city", false, "",
       "Invalid Skin version 'default.qskin v.430', needed '440'." + update},
      {"archived default by name", "", SkinXml(450), true, true, 440, "default.qskin", false, "",
       "Invalid Skin version 'default.qskin v.450', needed '440'." + upgrade},
  };
  for (Case const& c : cases) {
    SkinFolder root(Fresh("versions"));
    if (!c.city.empty()) root.File("city/skin.xml", c.city);
    if (c.defaultArchived) {
      root.Archive("default", {{"skin.xml", c.def}});
    } else {
      root.File("default/skin.xml", c.def);
    }
    quorv_test::HeadlessEngine engine;
    engine.skinsFolder = root.Internal().c_str();
    // Set before the load because they are read from the record that the load is about to fill.
    engine.skinSettings.checkVersion = c.check;
    engine.skinSettings.requiredVersion = c.required;
    // A marker: if it is still there after a failed load, nothing of the refused description
    // reached the record.
    engine.skinSettings.author = "before";
    DString name = c.name;
    DString error;
    EXPECT_EQ(engine.LoadSkin(name, 0, error), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(S(name), c.resolved) << c.what;
      EXPECT_EQ(S(engine.skinSettings.skinName), c.resolved) << c.what;
    } else {
      EXPECT_EQ(S(error), c.error) << c.what;
      EXPECT_EQ(S(name), c.name) << c.what;
      EXPECT_EQ(S(engine.skinSettings.author), "before") << c.what;
    }
  }
}

// Most values may be a pair split at the comma, the first for mode 0 and the second for mode 1:
// "png,bmp" gives "png" by day and "bmp" by night. A single value, as in carMapPosition3D, serves
// both modes. The font name is not split, so "Serif,Bold" stays whole, and the size increments are
// read as a leading number in either mode: "3,9" gives 3 and "-2px" gives -2.
TEST_F(Skins, SettingsReadFromTheDescription) {
  SkinFolder root(Fresh("settings"));
  std::string const children =
      "<defaultSkinName value=\"mother,father\"/>\n"
      "<fontName value=\"Serif,Bold\"/>\n"
      "<fontSizeIncrement value=\"3,9\"/>\n"
      "<fontSizeIncrementRTL value=\"-2px\"/>\n"
      "<bitmapExtension value=\"png,bmp\"/>\n"
      "<soundButton value=\"b0,b1\"/>\n"
      "<soundClick value=\"c0,c1\"/>\n"
      "<soundMessageBox value=\"m0,m1\"/>\n"
      "<carMapPosition value=\"10;20,11;21\"/>\n"
      "<carMapPosition3D value=\"30;40\"/>\n"
      "<carMapPositionFullScreen value=\"1;2,3;4\"/>\n"
      "<carMapPosition3DFullScreen value=\"5;6,7;8\"/>\n";
  root.File("full/skin.xml",
            SkinXml(440, children, "author=\"Ana\" avoidNightColorsAndImages=\"true\" title=\"Full\""));
  root.File("bare/skin.xml", SkinXml(440));
  struct Field {
    char const* name;
    // A pointer to member, so one table can be checked against the record of whichever engine is
    // in use.
    DString TPDAUIEngineSkinSettings::*field;
    char const* day;    // the full skin in mode 0
    char const* night;  // the full skin in mode 1
    char const* bare;   // the skin without children, after presets below
  };
  using K = TPDAUIEngineSkinSettings;
  std::vector<Field> const fields = {
      {"defaultSkinName", &K::defaultSkinName, "mother", "father", "preset"},
      {"fontName", &K::fontName, "Serif,Bold", "Serif,Bold", ""},
      {"bitmapExtension", &K::bitmapExtension, "png", "bmp", "gif"},
      {"soundButton", &K::soundButton, "b0", "b1", "sb"},
      {"soundClick", &K::soundClick, "c0", "c1", "sc"},
      {"soundMessageBox", &K::soundMessageBox, "m0", "m1", "sm"},
      {"carMapPosition", &K::carMapPosition, "10;20", "11;21", "50;50"},
      {"carMapPosition3D", &K::carMapPosition3D, "30;40", "30;40", "50;50"},
      {"carMapPositionFullScreen", &K::carMapPositionFullScreen, "1;2", "3;4", "50;50"},
      {"carMapPosition3DFullScreen", &K::carMapPosition3DFullScreen, "5;6", "7;8", "50;50"},
      {"embeddedFontNames", &K::embeddedFontNames, "", "", ""},
      {"author", &K::author, "Ana", "Ana", ""},
  };
  // A new engine for each mode, so that no value left from mode 0 can pass for one read in mode 1.
  for (int mode : {0, 1}) {
    quorv_test::HeadlessEngine engine;
    engine.skinsFolder = root.Internal().c_str();
    DString name = "full";
    DString error;
    ASSERT_TRUE(engine.LoadSkin(name, mode, error)) << error.c_str();
    K const& s = engine.skinSettings;
    for (Field const& f : fields) EXPECT_EQ(S(s.*f.field), mode == 0 ? f.day : f.night) << f.name << " " << mode;
    EXPECT_EQ(s.fontSizeIncrement, 3);
    EXPECT_EQ(s.fontSizeIncrementRightToLeft, -2);
    EXPECT_TRUE(s.avoidNightColors);
    EXPECT_EQ(s.skinVersion, 440);
    EXPECT_EQ(s.themeMode, mode);
    EXPECT_EQ(S(s.skinName), "full");
  }
  // Shows what happens to a setting the description does not mention. The default skin name, the
  // bitmap extension and the sounds keep their earlier value; the font names, the author, the size
  // increment and the night colour flag are reset; the four car positions become "50;50", which is
  // neither the value of a new record nor an empty text.
  quorv_test::HeadlessEngine engine;
  engine.skinsFolder = root.Internal().c_str();
  K& s = engine.skinSettings;
  s.defaultSkinName = "preset";
  s.bitmapExtension = "gif";
  s.soundButton = "sb";
  s.soundClick = "sc";
  s.soundMessageBox = "sm";
  s.fontName = "Before";
  s.embeddedFontNames = "x.ttf";
  s.author = "Before";
  s.fontSizeIncrement = 7;
  s.avoidNightColors = true;
  DString name = "bare";
  DString error;
  ASSERT_TRUE(engine.LoadSkin(name, 0, error));
  for (Field const& f : fields) EXPECT_EQ(S(s.*f.field), f.bare) << f.name;
  EXPECT_EQ(s.fontSizeIncrement, 0);
  EXPECT_FALSE(s.avoidNightColors);
}

TEST_F(Skins, TheThemeOfTheCommonImages) {
  SkinFolder root(Fresh("theme"));
  root.File("city/skin.xml", SkinXml(440));
  root.File("calm/skin.xml", SkinXml(440, "", "avoidNightColorsAndImages=\"true\""));
  using K = TPDAUIEngineSkinSettings;
  // These four images have no night form and keep their plain name in every mode.
  std::vector<int> const kept = {K::kCommonRadioButtonFocus, K::kCommonScrollInner, K::kCommonComboDropDown,
                                 K::kCommonComboDropDownPressed};
  quorv_test::HeadlessEngine engine;
  engine.skinsFolder = root.Internal().c_str();
  struct Step {
    char const* skin;
    int mode;
    bool night;
  };
  // All steps run on one engine, so each starts from the names the step before left. Going from
  // mode 1 to 3 must not add a second "Night", and going back to 0 must take it off again. Modes 1
  // and 3 are the night ones, 0 and 2 are not, and "calm" opts out of night names even in mode 1.
  for (Step const& step : {Step{"city", 1, true}, Step{"city", 3, true}, Step{"city", 0, false},
                           Step{"city", 1, true}, Step{"city", 2, false}, Step{"calm", 1, false}}) {
    DString name = step.skin;
    DString error;
    ASSERT_TRUE(engine.LoadSkin(name, step.mode, error));
    int changed = 0;
    for (int i = 0; i < K::kNumCommonImages; ++i) {
      bool const keeps = std::find(kept.begin(), kept.end(), i) != kept.end();
      std::string const want = std::string(K::kCommonImageNames[i]) + (step.night && !keeps ? "Night" : "");
      EXPECT_EQ(S(engine.skinSettings.commonImages[i]), want) << step.skin << " " << step.mode;
      if (want != K::kCommonImageNames[i]) ++changed;
    }
    // Of the 23 names, 4 are kept, which leaves 19. The count guards against a table of names that
    // already carry the suffix.
    EXPECT_EQ(changed, step.night ? 19 : 0);
  }
}

TEST(SkinEngine, ThemeImageNames) {
  struct Case {
    int mode;
    bool avoid;
    char const* name;
    char const* result;
  };
  quorv_test::HeadlessEngine engine;
  // By day, or when night colours are avoided, every "Night" is removed wherever it stands:
  // "aNightbNight" becomes "ab". By night the suffix is added only if the name does not contain it
  // anywhere, so "Nighticon" stays as it is. An empty name is not treated specially and becomes
  // "Night".
  for (Case const& c : {Case{0, false, "icon", "icon"}, Case{0, false, "iconNight", "icon"},
                        Case{2, false, "aNightbNight", "ab"}, Case{1, false, "icon", "iconNight"},
                        Case{3, false, "icon", "iconNight"}, Case{1, false, "iconNight", "iconNight"},
                        Case{1, false, "Nighticon", "Nighticon"}, Case{1, true, "iconNight", "icon"},
                        Case{3, true, "icon", "icon"}, Case{1, false, "", "Night"}}) {
    engine.skinSettings.themeMode = c.mode;
    engine.skinSettings.avoidNightColors = c.avoid;
    EXPECT_EQ(S(engine.GetThemeImageName(DString(c.name))), c.result) << c.mode << " " << c.name;
  }
}

// The attributes a "button" gets from the loaded rules.
std::string Styled(TPDAUIEngine const& engine, char const* attribute) {
  // Parse is given a writable buffer, so the text has to be a string of our own and not a literal.
  std::string text = "<button/>";
  TPDAUIEngineXml node;
  EXPECT_TRUE(node.Parse(&text[0]));
  TPDAUIEngineStyleSheet::Apply(engine.skinSettings.styleRules, node);
  DString value;
  // "-" is what comes back when no rule set the attribute, which keeps a missing attribute apart
  // from an empty one.
  node.GetAttribute(value, attribute, "-");
  return value.c_str();
}

TEST_F(Skins, StyleSheetsJoinedBaseDefaultOwn) {
  struct Case {
    char const* what;
    char const* defaultName;
    bool ownStyles;
    char const* colour;
    char const* fromBase;
    char const* fromDefault;
  };
  // The sheets use the same selector, so their rules weigh the same and the one joined last wins:
  // the colour comes from the skin's own sheet, or from the default one if there is none.
  // Attributes set in one sheet only show whether that sheet was joined at all. The default sheet
  // is the one named by defaultSkinName; a name leaving the skins folder is passed over, while
  // base and own still count.
  for (Case const& c : {Case{"all three", "default", true, "own", "b", "d"},
                        Case{"default base", "base", true, "own", "b", "-"},
                        Case{"own missing", "default", false, "default", "b", "d"},
                        Case{"unsafe default", "..\\default", true, "own", "b", "-"}}) {
    SkinFolder root(Fresh("styles"));
    root.File("base/styles.css", "button { color:base; fromBase:b }");
    root.File("default/styles.css", "button { color:default; fromDefault:d }");
    root.File("default/skin.xml", SkinXml(440));
    root.File("city/skin.xml", SkinXml(440, "<defaultSkinName value=\"" + std::string(c.defaultName) + "\"/>"));
    if (c.ownStyles) root.File("city/styles.css", "button { color:own }");
    quorv_test::HeadlessEngine engine;
    engine.skinsFolder = root.Internal().c_str();
    DString name = "city";
    DString error;
    ASSERT_TRUE(engine.LoadSkin(name, 0, error));
    EXPECT_EQ(Styled(engine, "color"), c.colour) << c.what;
    EXPECT_EQ(Styled(engine, "fromBase"), c.fromBase) << c.what;
    EXPECT_EQ(Styled(engine, "fromDefault"), c.fromDefault) << c.what;
  }

  // With no style file anywhere the rules of the skin before stay.
  SkinFolder root(Fresh("nostyles"));
  root.File("city/skin.xml", SkinXml(440));
  quorv_test::HeadlessEngine engine;
  engine.skinsFolder = root.Internal().c_str();
  // Stands in for the rules of an earlier skin. Parsing an empty text would clear them, so the
  // load must leave the list alone when it finds no sheet.
  TPDAUIEngineStyleSheet::Parse(engine.skinSettings.styleRules, "button { color:kept }");
  DString name = "city";
  DString error;
  ASSERT_TRUE(engine.LoadSkin(name, 0, error));
  EXPECT_EQ(Styled(engine, "color"), "kept");
}

// The tests below copy, convert and pack this system font, so it has to be installed where they
// run.
std::string const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST_F(Skins, EmbeddedFontsAndTheFallbackFont) {
  SkinFolder root(Fresh("fonts"));
  // The empty entries, at the start and between the two commas, are skipped: two fonts are loaded,
  // not four.
  root.File("city/skin.xml", SkinXml(440, "<embeddedFontNames value=\",a.qfont,,b.ttf\"/>"));
  std::string const qfont = root.Path("city/a.qfont");
  // The output path is quoted for the shell.
  std::string const make = std::string(QUORV_BIN_DIR) + "/make_qfont " + kDejaVu + " '" + qfont + "' 12 0:0";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  std::filesystem::copy_file(kDejaVu, root.Path("city/b.ttf"));
  root.File("plain/skin.xml", SkinXml(440));
  // A font the skin names that is not there adds nothing, and the fallback takes its place.
  root.File("broken/skin.xml", SkinXml(440, "<embeddedFontNames value=\"missing.ttf\"/>"));
  // An archived skin's fonts are members of its archive.
  std::string bytes = quorv_test::ReadFileBytes(kDejaVu);
  root.Archive("packed", {{"skin.xml", SkinXml(440, "<embeddedFontNames value=\"c.ttf\"/>")}, {"c.ttf", bytes}});

  struct Case {
    char const* skin;
    std::vector<std::string> renderers;
  };
  quorv_test::HeadlessEngine engine;
  engine.skinsFolder = root.Internal().c_str();
  // The skins are loaded in turn on one engine, and "city" comes back at the end: the list must
  // hold that skin's fonts only, never those added up over the loads. A renderer is named after
  // its file without the ending, so "a.qfont" gives "a", and the fallback is there only when the
  // skin brought no font of its own.
  for (Case const& c : {Case{"city", {"a", "b"}}, Case{"plain", {"Arial"}}, Case{"broken", {"Arial"}},
                        Case{"packed", {"c"}}, Case{"city", {"a", "b"}}}) {
    DString name = c.skin;
    DString error;
    ASSERT_TRUE(engine.LoadSkin(name, 0, error)) << c.skin;
    std::vector<std::string> names;
    for (int i = 0; i < engine.fontManager.Count(); ++i) names.push_back(S(engine.fontManager.Renderer(i)->name));
    EXPECT_EQ(names, c.renderers) << c.skin;
  }

  // The fallback answers the descriptions of a skin that names no font: they ask for "Arial".
  DString name = "plain";
  DString error;
  ASSERT_TRUE(engine.LoadSkin(name, 0, error));
  TPDAUIEngineFontDesc desc;
  EXPECT_EQ(S(desc.name), "Arial");
  desc.size = 16;
  desc.CreateStockFont(nullptr);
  TSizeIG const size = engine.MeasureText(desc, "Hello", 0, 0);
  EXPECT_GT(size.cx, 20);
  EXPECT_GE(size.cy, 16);
  // A white 80 by 30 image of 16-bit pixels, matching the size and the 565 format handed to the
  // rasterizer below.
  std::vector<uint16_t> px(80 * 30, 0xFFFF);
  TRasterizerZKV16s raster;
  raster.SetBuffer(80, 30, 565, px.data());
  IDCdir dc;
  dc.rasterizer = &raster;
  TRectIG rect(0, 0, 80, 30);
  engine.DrawText(dc, desc, TColorIG(0, 0, 0), nullptr, "Hello", rect, 0, -1);
  // The rasterizer is a local of this test, so it is detached before dc is destroyed.
  dc.rasterizer = nullptr;
  int dark = 0;
  // Takes the six green bits of a 565 pixel: white gives 63 and black 0, so anything below 32
  // counts as dark. Smoothed edges can fall on either side, hence the loose limit of 20 pixels.
  for (uint16_t v : px) dark += ((v >> 5) & 63) < 32 ? 1 : 0;
  EXPECT_GT(dark, 20);
  engine.RemoveAllFonts();
  EXPECT_EQ(engine.fontManager.Count(), 0);
  // The description was prepared while the font existed; with no renderer left, measuring has to
  // return a width of 0 rather than use the removed font.
  EXPECT_EQ(engine.MeasureText(desc, "Hello", 0, 0).cx, 0);
}

}  // namespace
