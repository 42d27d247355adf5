/*
 * Checks that an element's fields come out right from its two sources, the attributes of an XML
 * node and a binary record, and that its Save writes the record Create can read. In the XML tests
 * a Scene supplies scale and skin settings, Create turns the node into fields, and a table of
 * cases compares the results. In the stream tests Save fills a memory stream, Written takes out
 * its bytes, and ReadBack consumes the prefix before handing the rest to Create. Scale matters on
 * both paths: XML sizes are multiplied by it, while a record holds sizes at scale 1 and has them
 * multiplied on reading. Settings must be in the scene before Create runs, because the fields are
 * computed there.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/app/fixture_skin.h"

using element_test::Scene;

namespace {

// The node's attributes read into a new element of the scene's page.
void FromXml(Scene& s, TPDAUIEngineElement& e, std::string const& attributes) {
  // The attributes go into a single self-closing element, so a row of the table needs only the
  // attribute text and may leave it empty.
  std::string text = std::string("<label ") + attributes + "/>";
  TPDAUIEngineXml node;
  // Parse takes a writable char pointer, hence the named string, which is declared before the node
  // and so outlives it. ASSERT_TRUE can be used only in a function returning void, so the result
  // goes out through e.
  ASSERT_TRUE(node.Parse(&text[0])) << attributes;
  EXPECT_TRUE(e.Create(&s.engine, &s.page, &s.page, &node, nullptr));
}

// One row of the table: the first fields after the name set up the scene and the node, and check
// looks at the element made from them. A new rule for an attribute needs just a new row, as long
// as these settings are enough to show it.
struct XmlCase {
  char const* name;
  char const* attributes;
  float scale;
  int themeMode;
  bool rightToLeft;
  std::function<void(TPDAUIEngineElement const&)> check;
};

TColorIG Rgb(int r, int g, int b) { return TColorIG(r, g, b); }

}  // namespace

TEST(ElementXml, AttributesGiveTheirFields) {
  std::vector<XmlCase> const cases = {
      {"padding shorthand and one side", R"(padding="4" paddingLeft="2")", 2.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // The shorthand fills the four sides and inner with 4 * 2 = 8; paddingLeft then wins over
         // it for its own side with 2 * 2 = 4, whatever the shorthand says.
         EXPECT_EQ(e.padding.top, 8);
         EXPECT_EQ(e.padding.right, 8);
         EXPECT_EQ(e.padding.bottom, 8);
         EXPECT_EQ(e.padding.inner, 8);
         EXPECT_EQ(e.padding.left, 4);
       }},
      {"padding -1 is no shorthand", R"(padding="-1" paddingTop="3")", 2.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // The value -1 counts as no shorthand at all: the untouched sides stay 0 instead of
         // becoming -2, and paddingTop still gives 3 * 2 = 6.
         EXPECT_EQ(e.padding.top, 6);
         EXPECT_EQ(e.padding.left, 0);
         EXPECT_EQ(e.padding.inner, 0);
       }},
      {"margin shorthand truncates", R"(margin="3" marginTop="1")", 1.5f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // Scaling drops the fraction: 3 * 1.5 = 4.5 gives 4, and marginTop 1 * 1.5 = 1.5 gives 1.
         // Rounding to nearest would make the second one 2.
         EXPECT_EQ(e.margin.left, 4);
         EXPECT_EQ(e.margin.right, 4);
         EXPECT_EQ(e.margin.bottom, 4);
         EXPECT_EQ(e.margin.top, 1);
       }},
      {"absent limits scaled from the defaults", "", 2.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // The unscaled default maximum is 5000, so scale 2 gives 10000 and scale 1.5, in the next
         // row, gives 7500. An absent limit therefore still depends on the scale.
         EXPECT_EQ(e.maximumHeight, 10000);
         EXPECT_EQ(e.maximumWidth, 10000);
         EXPECT_EQ(e.minimumHeight, 0);
         // 12 scaled, then the skin's increment.
         EXPECT_EQ(e.font.size, 24 + 2);
       }},
      {"limits and bounds at 1.5", R"(left="12px" top="3" width="7" height="x" maximumHeight="11")", 1.5f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // A number is read up to the first character that does not belong to it, so "12px" is 12
         // and gives 18, while "x" gives 0. The others lose their half: 4.5, 10.5 and 16.5 become
         // 4, 10 and 16.
         EXPECT_EQ(e.left, 18);
         EXPECT_EQ(e.top, 4);
         EXPECT_EQ(e.width, 10);
         EXPECT_EQ(e.height, 0);
         EXPECT_EQ(e.maximumHeight, 16);
         EXPECT_EQ(e.maximumWidth, 7500);
       }},
      {"theme variant of a size, variant 0 of the id", R"(id="a,b" width="10,20")", 1.0f, 1, false,
       [](TPDAUIEngineElement const& e) {
         // Theme mode 1 picks the second entry of "10,20" for the width, but the id keeps its
         // first entry, so an element has the same id in both modes.
         EXPECT_STREQ(e.id.c_str(), "a");
         EXPECT_EQ(e.width, 20);
       }},
      {"hover border starts from the focus border", R"(border="Solid 1 #FF0000" borderFocus="Dotted 2 #00FF00")",
       2.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // Pressed, disabled and focus start from the normal border, and hover starts from focus.
         // Widths are scaled too: 1 becomes 2, and the focus width 2 becomes 4, which hover takes
         // over.
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kNormal].style, TPDAUIEngineBorder::kSolid);
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kNormal].width, 2);
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kPressed].style, TPDAUIEngineBorder::kSolid);
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kDisabled].style, TPDAUIEngineBorder::kSolid);
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kFocus].style, TPDAUIEngineBorder::kDotted);
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kHover].style, TPDAUIEngineBorder::kDotted);
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kHover].width, 4);
       }},
      {"hover border alone over the normal one", R"(border="Solid 1 #FF0000" borderHover="Outset 3 #000000")", 1.0f,
       0, false,
       [](TPDAUIEngineElement const& e) {
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kFocus].style, TPDAUIEngineBorder::kSolid);
         EXPECT_EQ(e.borders[TPDAUIEngineElement::kHover].style, TPDAUIEngineBorder::kOutset);
       }},
      {"one foreground for all five", R"(foreground="#112233")", 1.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         for (int i = 0; i < TPDAUIEngineElement::kNumStates; ++i) {
           EXPECT_EQ(e.foregrounds[i], Rgb(0x11, 0x22, 0x33)) << i;
         }
       }},
      {"without a foreground the disabled one stays gray", R"(foregroundFocus="#010203")", 1.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // Foregrounds do not chain the way borders and backgrounds do: hover stays black although
         // focus has a colour of its own. The gray of the disabled state gives way only when a
         // plain foreground is present, as in the row above.
         EXPECT_EQ(e.foregrounds[TPDAUIEngineElement::kNormal], Rgb(0, 0, 0));
         EXPECT_EQ(e.foregrounds[TPDAUIEngineElement::kDisabled], Rgb(128, 128, 128));
         EXPECT_EQ(e.foregrounds[TPDAUIEngineElement::kFocus], Rgb(1, 2, 3));
         EXPECT_EQ(e.foregrounds[TPDAUIEngineElement::kHover], Rgb(0, 0, 0));
       }},
      {"background chain", R"(background="#FF0000" backgroundFocus="#00FF00" backgroundDisabled="#0000FF")", 1.0f, 0,
       false,
       [](TPDAUIEngineElement const& e) {
         // Pressed falls back to the normal colour and hover to the focus one, so hover is green
         // here, not red. The disabled state keeps the colour given for it.
         EXPECT_EQ(e.backgrounds[TPDAUIEngineElement::kNormal].colour, Rgb(255, 0, 0));
         EXPECT_EQ(e.backgrounds[TPDAUIEngineElement::kPressed].colour, Rgb(255, 0, 0));
         EXPECT_EQ(e.backgrounds[TPDAUIEngineElement::kDisabled].colour, Rgb(0, 0, 255));
         EXPECT_EQ(e.backgrounds[TPDAUIEngineElement::kFocus].colour, Rgb(0, 255, 0));
         EXPECT_EQ(e.backgrounds[TPDAUIEngineElement::kHover].colour, Rgb(0, 255, 0));
         EXPECT_EQ(e.backgrounds[TPDAUIEngineElement::kHover].kind, TPDAUIEngineBackground::kColour);
       }},
      {"align word and an unknown pack word", R"(align="Center" pack="Middle")", 1.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // An unknown word is no error: Create still succeeds and pack ends up as kStart.
         EXPECT_EQ(e.align, TPDAUIEngineElement::kCenter);
         EXPECT_EQ(e.pack, TPDAUIEngineElement::kStart);
       }},
      {"font size with the skin's increment", R"(fontSize="10")", 1.5f, 0, false,
       [](TPDAUIEngineElement const& e) { EXPECT_EQ(e.font.size, 15 + 2); }},
      {"font size with both increments right to left", R"(fontSize="10")", 1.5f, 0, true,
       [](TPDAUIEngineElement const& e) { EXPECT_EQ(e.font.size, 15 + 2 + 3); }},
      {"font orientation day", R"(fontOrientation="1,2")", 1.0f, 0, false,
       [](TPDAUIEngineElement const& e) { EXPECT_EQ(e.font.orientation, 2); }},
      {"font orientation off-road night", R"(fontOrientation="1,2")", 1.0f, 3, false,
       [](TPDAUIEngineElement const& e) { EXPECT_EQ(e.font.orientation, 2); }},
      {"popup flag takes variant 0", R"(allowMouseDownAfterPopupClose="false,true")", 1.0f, 1, false,
       [](TPDAUIEngineElement const& e) { EXPECT_FALSE(e.allowMouseDownAfterPopupClose); }},
      {"booleans", R"(visible="True" enabled="true" isFocusable="yes" isClickable="TRUE")", 1.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         // Of these spellings "True" and "true" count as true; "yes" and "TRUE" give false, so the
         // comparison is neither free of case nor open to other words.
         EXPECT_TRUE(e.visible);
         EXPECT_TRUE(e.enabled);
         EXPECT_FALSE(e.isFocusable);
         EXPECT_FALSE(e.isClickable);
       }},
      {"texts, numbers and font flags",
       R"(label="Go" onCommand="go" onCommandSound="soundClick" onContextMenuCommand="menu" flex="300" colspan="2" )"
       R"(timerInterval="250" fontBold="true" fontName="Mono" fontPaddingEllipsis="3" image="pic.bmp" class="big" )"
       R"(shortcut="CTRL+S")",
       1.0f, 0, false,
       [](TPDAUIEngineElement const& e) {
         EXPECT_STREQ(e.label.c_str(), "Go");
         EXPECT_STREQ(e.onCommand.c_str(), "go");
         EXPECT_STREQ(e.onCommandSound.c_str(), "soundClick");
         EXPECT_STREQ(e.onContextMenuCommand.c_str(), "menu");
         EXPECT_EQ(e.flex, 300);
         EXPECT_EQ(e.colspan, 2);
         EXPECT_EQ(e.timerInterval, 250u);
         EXPECT_TRUE(e.font.bold);
         EXPECT_STREQ(e.font.name.c_str(), "Mono");
         EXPECT_EQ(e.font.paddingEllipsis, 3);
         EXPECT_STREQ(e.imageName.c_str(), "pic.bmp");
         EXPECT_STREQ(e.className.c_str(), "big");
         EXPECT_TRUE(e.shortcut.CTRL);
         // The shortcut text is split at the plus sign: the modifier becomes a flag and the letter
         // is kept as the key's character.
         EXPECT_EQ(e.shortcut.key, 'S');
       }},
  };
  for (XmlCase const& c : cases) {
    // The expectations sit inside lambdas, so a failure by itself does not tell which row was
    // running; the trace adds the row's name to the message.
    SCOPED_TRACE(c.name);
    // A new scene for each row keeps one row's scale and skin settings from reaching the next.
    Scene s(c.scale);
    s.engine.skinSettings.themeMode = c.themeMode;
    // Both increments are set for every row, and they are added after scaling: fontSize 10 at 1.5
    // gives 15 + 2 = 17, where adding first would give 18. The second one joins in only when
    // rightToLeft is set, giving 20.
    s.engine.skinSettings.fontSizeIncrement = 2;
    s.engine.skinSettings.fontSizeIncrementRightToLeft = 3;
    s.engine.skinSettings.rightToLeft = c.rightToLeft;
    TPDAUIEngineElement e;
    FromXml(s, e, c.attributes);
    c.check(e);
  }
}

// A node as the toolkit reads it from a skin's file: the element takes the node's attributes.
TEST(ElementXml, NodeOfASkinFile) {
  quorv_test::FixtureSkin skin("element_node");
  skin.Image("pic", 4, 3, {});
  Scene s;
  // Images are looked up through the page's resources, so these must point to the fixture's engine
  // before Create; the scene's own engine is still the one handed to Create.
  s.page.resources.engine = &skin.Engine();
  std::string text =
      "<page>\n  <!-- a comment -->\n  <label id=\"title\" label=\"Hello\" width=\"40\" image=\"pic\"\n"
      "    background=\"#00FF00\"/>\n</page>\n";
  TPDAUIEngineXml root;
  ASSERT_TRUE(root.Parse(&text[0]));
  // The comment and the line breaks before the label must not get in the way of finding it by tag
  // among the children of the root.
  TPDAUIEngineXml* node = root.FindChild("label");
  ASSERT_NE(node, nullptr);
  TPDAUIEngineElement e;
  ASSERT_TRUE(e.Create(&s.engine, &s.page, &s.page, node, nullptr));
  EXPECT_STREQ(e.id.c_str(), "title");
  EXPECT_STREQ(e.label.c_str(), "Hello");
  EXPECT_EQ(e.width, 40);
  EXPECT_EQ(e.backgrounds[0].kind, TPDAUIEngineBackground::kColour);
  EXPECT_NE(e.image, nullptr);
  // Without a page no image is looked up.
  TPDAUIEngineElement alone;
  // The same node is used a second time, so reading it must leave its attributes intact. An image
  // name that cannot be resolved does not make Create fail.
  ASSERT_TRUE(alone.Create(&s.engine, nullptr, nullptr, node, nullptr));
  EXPECT_EQ(alone.image, nullptr);
}

namespace {

// The copy is made by length, since a record is full of zero bytes and a string built from the
// pointer alone would end at the first one.
std::string Written(TFicheroZKVdatos& f) {
  int n = 0;
  char* p = f.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

// Reads what the holder of an element reads: the marker and the tag; then the element.
bool ReadBack(Scene& s, std::string const& bytes, TPDAUIEngineElement& e) {
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  in >> marker >> tag;
  EXPECT_EQ(marker, '*');
  return e.Create(&s.engine, &s.page, &s.page, nullptr, &in);
}

// Little-endian pieces of a hand-written record.
struct Bytes {
  std::string b;
  // Keeps the low eight bits, so a negative value gives its two's complement byte: -2 becomes
  // 0xFE. Returning the object lets a record be written as one chain.
  Bytes& U8(int v) {
    b += static_cast<char>(v & 0xFF);
    return *this;
  }
  // Low byte first: 5000 is 0x1388 and is written as 0x88, 0x13.
  Bytes& I16(int v) { return U8(v).U8(v >> 8); }
  Bytes& I32(int64_t v) { return I16(static_cast<int>(v)).I16(static_cast<int>(v >> 16)); }
  // A text is a 16-bit length that leaves out the terminator, then the characters, then a zero
  // byte. An empty text still takes three bytes, and "label" takes 2 + 5 + 1 = 8.
  Bytes& Str(std::string const& s) {
    I16(static_cast<int>(s.size()));
    b += s;
    return U8(0);
  }
};

// Sets values for the round trip. The scaled sizes are even, because at scale 2 they are halved on
// writing and doubled on reading, and an odd one would come back smaller by one. Negative values
// check that the sign survives. A field added to the record needs a value here that differs from
// its default, or the round trip proves nothing about it.
void Fill(TPDAUIEngineElement& e) {
  e.tag = "label";
  e.id = "ok";
  e.left = 2;
  e.top = -4;
  e.width = 40;
  e.height = 20;
  e.minimumHeight = 6;
  e.minimumWidth = 8;
  e.maximumHeight = 400;
  e.maximumWidth = 600;
  e.borders[TPDAUIEngineElement::kFocus].Parse("Solid 2 #FF0000");
  e.padding.left = -6;
  e.padding.top = 2;
  e.padding.right = 4;
  e.padding.bottom = 8;
  e.padding.inner = 10;
  e.margin.left = 2;
  e.margin.top = -2;
  e.margin.right = 12;
  e.margin.bottom = 14;
  e.foregrounds[TPDAUIEngineElement::kHover] = TColorIG(1, 2, 3);
  e.backgrounds[TPDAUIEngineElement::kPressed].Parse("#00FF00", nullptr);
  e.pack = 2;
  e.align = 4;
  e.font.name = "Mono";
  e.font.size = 24;
  e.font.italic = true;
  e.font.orientation = 90;
  e.font.paddingEllipsis = 3;
  e.shortcut.Parse("ALT+X");
  e.visible = false;
  e.flex = 3;
  e.colspan = 2;
  e.imageName = "pic.bmp";
  e.label = "L";
  e.onCommand = "go";
  e.onCommandSound = "beep";
  e.onContextMenuCommand = "menu";
  e.timerInterval = 500;
  e.isFocusable = true;
  e.isClickable = false;
  e.className = "c";
  e.allowMouseDownAfterPopupClose = false;
}

}  // namespace

// Written at a scale and read back at the same scale, every field comes back.
TEST(ElementStream, SaveThenCreateGivesBackEveryField) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    Scene s(scale);
    // Gives the font size check something to catch: were the increment added on reading, 24 would
    // come back as 29.
    s.engine.skinSettings.fontSizeIncrement = 5;
    TPDAUIEngineElement e;
    // Runs before Fill so that the element is tied to the scene's engine and Fill's values are the
    // last ones set. Save takes no scale as an argument.
    e.Create(&s.engine, nullptr, nullptr, nullptr, nullptr);
    Fill(e);
    TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
    e.Save(out);
    std::string const bytes = Written(out);
    TPDAUIEngineElement r;
    ASSERT_TRUE(ReadBack(s, bytes, r));
    EXPECT_STREQ(r.id.c_str(), "ok");
    int const got[8] = {r.left, r.top, r.width, r.height, r.minimumHeight, r.minimumWidth, r.maximumHeight,
                        r.maximumWidth};
    int const want[8] = {2, -4, 40, 20, 6, 8, 400, 600};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(r.borders[TPDAUIEngineElement::kFocus].style, TPDAUIEngineBorder::kSolid);
    EXPECT_EQ(r.borders[TPDAUIEngineElement::kFocus].width, e.borders[TPDAUIEngineElement::kFocus].width);
    EXPECT_EQ(r.padding.left, -6);
    EXPECT_EQ(r.padding.inner, 10);
    EXPECT_EQ(r.margin.top, -2);
    EXPECT_EQ(r.margin.bottom, 14);
    EXPECT_EQ(r.foregrounds[TPDAUIEngineElement::kHover], TColorIG(1, 2, 3));
    EXPECT_EQ(r.backgrounds[TPDAUIEngineElement::kPressed].kind, TPDAUIEngineBackground::kColour);
    EXPECT_EQ(r.pack, 2);
    EXPECT_EQ(r.align, 4);
    EXPECT_STREQ(r.font.name.c_str(), "Mono");
    // No skin increment in a compiled page.
    EXPECT_EQ(r.font.size, 24);
    EXPECT_TRUE(r.font.italic);
    EXPECT_EQ(r.font.orientation, 90);
    EXPECT_EQ(r.font.paddingEllipsis, 3);
    EXPECT_TRUE(r.shortcut.ALT);
    EXPECT_EQ(r.shortcut.key, 'X');
    EXPECT_FALSE(r.visible);
    // Fill leaves this field alone, so this is the default having made the trip.
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.flex, 3);
    EXPECT_EQ(r.colspan, 2);
    // The name does not come back as it was: Save writes the extension .bmp as .qbmp, and reading
    // keeps what was written.
    EXPECT_STREQ(r.imageName.c_str(), "pic.qbmp");
    EXPECT_STREQ(r.label.c_str(), "L");
    EXPECT_STREQ(r.onCommand.c_str(), "go");
    EXPECT_STREQ(r.onCommandSound.c_str(), "beep");
    EXPECT_STREQ(r.onContextMenuCommand.c_str(), "menu");
    EXPECT_EQ(r.timerInterval, 500u);
    EXPECT_TRUE(r.isFocusable);
    EXPECT_FALSE(r.isClickable);
    EXPECT_STREQ(r.className.c_str(), "c");
    EXPECT_FALSE(r.allowMouseDownAfterPopupClose);
  }
}

// The bytes of a small element in the record's order, sizes at scale 1 from an element at scale 2.
TEST(ElementStream, BytesOfASmallElement) {
  Scene s(2.0f);
  TPDAUIEngineElement e;
  e.Create(&s.engine, nullptr, nullptr, nullptr, nullptr);
  e.tag = "label";
  e.id = "a";
  e.width = 20;
  e.height = 9;
  e.maximumHeight = 10000;
  e.maximumWidth = 10000;
  e.padding.left = -4;
  e.margin.right = 6;
  e.font.name = "F";
  e.font.size = 24;
  e.flex = 300;
  e.imageName = "i.bmp";
  e.label = "x";
  // The 100 is no upper limit on the record: the five backgrounds alone take 5 * 29 = 145 bytes.
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.Save(out);

  // Built by hand instead of through Save, so a change of order or width made alike in Save and
  // Create is noticed here, though the round trip above would still pass.
  Bytes want;
  want.U8('*').Str("label").Str("a");
  // Left, top, width and height, then the four limits, 32 bits each. Dividing by the scale of 2
  // gives 20 -> 10, 9 -> 4 and 10000 -> 5000.
  for (int v : {0, 0, 10, 4, 0, 0, 5000, 5000}) want.I32(v);
  // Five default borders: width, style, colour, colour2, alpha, radius (4 stored as 2).
  for (int i = 0; i < 5; ++i) want.U8(0).U8(0).I32(0).I32(0).U8(255).U8(2);
  // Padding takes one byte a side, with left first and -4 stored as -2. Margin follows with four
  // bytes, and its right side, 6, is stored as 3. Sizes here have far less room than the 32-bit
  // ones above.
  want.U8(-2).U8(0).U8(0).U8(0).U8(0);
  want.U8(0).U8(0).U8(3).U8(0);
  for (int i = 0; i < 5; ++i) want.I32(i == TPDAUIEngineElement::kDisabled ? TColorIG(128, 128, 128).color : 0);
  // Five default backgrounds: kind, white, no name, opaque, five zeros.
  for (int i = 0; i < 5; ++i) {
    want.U8(0).I32(TColorIG(255, 255, 255).color).Str("").U8(255);
    for (int j = 0; j < 5; ++j) want.I32(0);
  }
  want.U8(0).U8(0);
  want.Str("F").U8(12).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).I16(0).U8(0).I16(0);
  want.Str("");
  // visible, enabled, flex 300 keeps its low byte 44, colspan.
  want.U8(1).U8(1).U8(44).U8(1);
  want.Str("i.qbmp").Str("x").Str("").Str("").Str("");
  want.I32(0).U8(0).U8(1).Str("").U8(1);
  EXPECT_EQ(Written(out), want.b);

  // Read back: flex 44, sizes doubled.
  TPDAUIEngineElement r;
  ASSERT_TRUE(ReadBack(s, want.b, r));
  EXPECT_EQ(r.flex, 44);
  EXPECT_EQ(r.padding.left, -4);
  // The height was 9 and its half was cut to 4, so doubling gives 8: an odd size does not survive
  // a trip at scale 2.
  EXPECT_EQ(r.height, 8);
  EXPECT_EQ(r.font.size, 24);

  // A record cut anywhere answers false; one whole record answers true.
  for (size_t n = 1 + 8; n < want.b.size(); ++n) {
    TPDAUIEngineElement c;
    EXPECT_FALSE(ReadBack(s, want.b.substr(0, n), c)) << n;
  }
  // A text longer than what follows it.
  std::string lying = want.b;
  // Index 9 is the low byte of the id's length, right behind the marker and the tag, so the id now
  // claims 127 characters instead of 1.
  lying[9] = '\x7F';
  TPDAUIEngineElement c;
  EXPECT_FALSE(ReadBack(s, lying, c));
}

// After reading, the images of the backgrounds and of the element come from the page's resources.
TEST(ElementStream, ImagesLookedUpAfterReading) {
  quorv_test::FixtureSkin skin("element_stream_images");
  skin.Image("pic", 4, 3, {});
  skin.Image("back", 5, 5, {});
  Scene s;
  s.page.resources.engine = &skin.Engine();
  TPDAUIEngineElement e;
  // No page is given here, so this element looks up no images itself; the lookup under test
  // happens in ReadBack, which passes the scene's page.
  e.Create(&s.engine, nullptr, nullptr, nullptr, nullptr);
  e.tag = "label";
  e.imageName = "pic";
  e.backgrounds[TPDAUIEngineElement::kFocus].kind = TPDAUIEngineBackground::kImage;
  e.backgrounds[TPDAUIEngineElement::kFocus].imageName = "back";
  e.backgrounds[TPDAUIEngineElement::kHover].kind = TPDAUIEngineBackground::kImage;
  // A name the skin does not have must not spoil the reading: Create still answers true and the
  // image pointer stays null.
  e.backgrounds[TPDAUIEngineElement::kHover].imageName = "missing";
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.Save(out);
  TPDAUIEngineElement r;
  ASSERT_TRUE(ReadBack(s, Written(out), r));
  // Compares pointers: the element refers to the very image the resources hand out for that name,
  // not to one of its own.
  EXPECT_EQ(r.image, s.page.resources.GetImage("pic"));
  EXPECT_NE(r.image, nullptr);
  EXPECT_NE(r.backgrounds[TPDAUIEngineElement::kFocus].image, nullptr);
  EXPECT_EQ(r.backgrounds[TPDAUIEngineElement::kHover].image, nullptr);
  EXPECT_EQ(r.backgrounds[TPDAUIEngineElement::kNormal].image, nullptr);
}

// Sizes beyond an int after scaling become the nearest int rather than wrapping (a stream's numbers).
TEST(ElementStream, SizesBeyondAnIntAfterScaling) {
  Scene s(2.0f);
  Bytes b;
  // The record starts at the id, without marker or tag, because Create is called directly here and
  // not through ReadBack.
  b.Str("a");
  for (int64_t v : {int64_t{2000000000}, int64_t{-2000000000}, int64_t{3}, int64_t{0}, int64_t{0}, int64_t{0},
                    int64_t{0}, int64_t{0}}) {
    b.I32(v);
  }
  // Cut after the sizes: the record is refused, the sizes read stay.
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, b.b.data(), static_cast<int>(b.b.size()));
  TPDAUIEngineElement e;
  EXPECT_FALSE(e.Create(&s.engine, nullptr, nullptr, nullptr, &in));
  // Both large values fit an int until they are doubled: 4000000000 is above INT_MAX and
  // -4000000000 below INT_MIN. The plain 3 becomes 6, which shows that the neighbours are still
  // scaled normally.
  EXPECT_EQ(e.left, INT_MAX);
  EXPECT_EQ(e.top, INT_MIN);
  EXPECT_EQ(e.width, 6);
}
