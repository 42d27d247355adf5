/*
 * Parses small style sheets into rule lists, applies them to XML trees and compares the attributes
 * that result. Parse sorts the rules by weight and then by order, and Apply changes the tree in
 * place, so most tests run Parse on the sheet, Parse on the XML, Apply, and then print the tree as
 * one line. Rules marked for landscape depend on the settings record behind the process-wide
 * pointer, which the fixture sets for each test and clears afterwards.
 */
#include "app/uiengine/pdaui_engine_style_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "tests/support/test_env.h"

namespace {

// The attributes of every node of the tree, depth first: "name{a=1|b=2}" joined by spaces.
std::string Atributos(TPDAUIEngineXml const& nodo) {
  // Attributes appear in the order the node stores them, so the expected texts check positions
  // too. Values from a sheet keep the space after the colon ("color= blue") and those from the XML
  // do not, which shows where each came from.
  std::string s = nodo.name.c_str();
  s += "{";
  for (int32_t i = 0; i < nodo.attributes.Count(); ++i) {
    if (i > 0) s += "|";
    s += nodo.attributes.Item(i).c_str();
  }
  s += "}";
  for (int32_t i = 0; i < nodo.children.Count(); ++i) {
    s += ' ';
    s += Atributos(nodo.children.Item(i));
  }
  return s;
}

// The landscape flag comes from the skin settings record the process-wide pointer refers to.
class StyleSheets : public ::testing::Test {
 protected:
  void SetUp() override { g_PDAUIEngineSkinSettings = &ajustes_; }
  // Other tests assert that the pointer is null, and ajustes_ goes away with the fixture, so it
  // may not stay set.
  void TearDown() override { g_PDAUIEngineSkinSettings = nullptr; }
  TPDAUIEngineSkinSettings ajustes_;
};

TEST_F(StyleSheets, WeightsOfSelectors) {
  struct Caso {
    char const* selector;
    int peso;
    int items;
  };
  // The weights of the items of a selector add up: "box #ok" is 1 + 100 = 101. A class gives 11
  // with or without a tag in front, and ":Landscape" adds 1, so "label.title:Landscape" is 12. In
  // "a#x.y" the dot belongs to the id, so this is a tag and an id, 1 + 100, with no class.
  Caso const casos[] = {{"label", 1, 1},       {".title", 11, 1},   {"label.title", 11, 1},
                        {"#ok", 100, 1},       {"box #ok", 101, 2}, {"label.title:Landscape", 12, 1},
                        {"box label", 2, 2},   {"a#x.y", 101, 1},   {"  box   label  ", 2, 2}};
  for (Caso const& c : casos) {
    VectorPO<TPDAUIEngineStyleSheet::Rule> reglas(100, 10, true);
    std::string texto = std::string(c.selector) + " { x: 1 }";
    TPDAUIEngineStyleSheet::Parse(reglas, texto.c_str());
    ASSERT_EQ(reglas.Count(), 1) << c.selector;
    EXPECT_EQ(reglas.Item(0).specificity, c.peso) << c.selector;
    EXPECT_EQ(reglas.Item(0).Count(), c.items) << c.selector;
    EXPECT_EQ(std::string(reglas.Item(0).declarations.c_str()), "x: 1");
  }
  VectorPO<TPDAUIEngineStyleSheet::Rule> reglas(100, 10, true);
  // Only the tag is lower-cased; class and id keep their case. Empty braces still make a rule.
  TPDAUIEngineStyleSheet::Parse(reglas, "Button.Big#o.k:Landscape { }");
  ASSERT_EQ(reglas.Count(), 1);
  auto const& item = reglas.Item(0).Item(0);
  EXPECT_EQ(std::string(item.tag.c_str()), "button");
  EXPECT_EQ(std::string(item.className.c_str()), "Big");
  EXPECT_EQ(std::string(item.id.c_str()), "o.k");
  EXPECT_TRUE(item.landscapeOnly);
}

// One case: the sheet, the page, whether the screen is in landscape, and the tree expected in the
// form Atributos prints.
struct CasoAplicar {
  char const* estilo;
  char const* xml;
  bool apaisado;
  char const* resultado;
};

class StyleSheetApply : public StyleSheets, public ::testing::WithParamInterface<CasoAplicar> {};

TEST_P(StyleSheetApply, TreeAfterApply) {
  ajustes_.landscape = GetParam().apaisado;
  TPDAUIEngineStyleSheet::Parse(ajustes_.styleRules, GetParam().estilo);
  // A copy, because Parse needs a writable buffer and the parameter is constant.
  std::string xml = GetParam().xml;
  TPDAUIEngineXml raiz;
  ASSERT_TRUE(raiz.Parse(xml.data()));
  TPDAUIEngineStyleSheet::Apply(ajustes_.styleRules, raiz);
  EXPECT_EQ(Atributos(raiz), GetParam().resultado) << GetParam().estilo;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StyleSheetApply,
    ::testing::Values(
        // A later rule wins at equal specificity; specificity beats order either way round.
        CasoAplicar{"label { color: red }\nlabel { color: blue }", "<label/>", false, "label{color= blue}"},
        CasoAplicar{"#ok { text: A } .big { text: B }", "<b id='ok' class='big'/>", false,
                    "b{id=ok|class=big|text= A}"},
        CasoAplicar{".big { text: B } #ok { text: A }", "<b id='ok' class='big'/>", false,
                    "b{id=ok|class=big|text= A}"},
        // The XML beats an unimportant declaration and loses to "!important", which a later rule may
        // override again.
        CasoAplicar{"label { color: red }", "<label color='green'/>", false, "label{color=green}"},
        CasoAplicar{"label { color: red !important }", "<label color='green'/>", false, "label{color= red}"},
        CasoAplicar{"label { color: red !important } label.t { color: blue }", "<label class='t' color='green'/>",
                    false, "label{class=t|color= blue}"},
        CasoAplicar{"label { color: red!important }", "<label/>", false, "label{color= red}"},
        // Comma groups: the rule of the second selector comes after every line.
        CasoAplicar{"a, b { x: 1 }\nb { x: 2 }", "<r><a/><b/></r>", false, "r{} a{x= 1} b{x= 1}"},
        CasoAplicar{"a, b, c { x: 1 }\nc { x: 2 }\nb { x: 2 }", "<r><b/><c/></r>", false, "r{} b{x= 1} c{x= 1}"},
        // Descendants at any depth, never outside.
        CasoAplicar{"box label { x: 1 }", "<r><box><p><label/></p></box><label/></r>", false,
                    "r{} box{} p{} label{x= 1} label{}"},
        CasoAplicar{"r box label { x: 1 }", "<r><label><box/></label><box><label/></box></r>", false,
                    "r{} label{} box{} box{} label{x= 1}"},
        CasoAplicar{"label:Landscape { x: 1 }", "<label/>", false, "label{}"},
        CasoAplicar{"label:Landscape { x: 1 }", "<label/>", true, "label{x= 1}"},
        // The rule's tag is lower-cased; element names are compared exactly.
        CasoAplicar{"Label { x: 1 }", "<r><label/><Label/></r>", false, "r{} label{x= 1} Label{}"},
        // Comments.
        CasoAplicar{"/* a */ label { x: 1 } /* b\nlabel { x: 2 }", "<label/>", false, "label{x= 1}"},
        CasoAplicar{"/*/ label { x: 1 }", "<label/>", false, "label{x= 1}"},
        CasoAplicar{"label { a; b: 2 }", "<label/>", false, "label{b= 2}"},
        CasoAplicar{"label { ; ; }\n{ x: 1 }\njunk line", "<label/>", false, "label{}"},
        // A declaration changing "class" is seen by the rules after it and by the children.
        // (A value keeps the space after the colon, so a class meant to match is written without one.)
        CasoAplicar{"box { class:big } .big { y: 1 } .big label { z: 1 }", "<box><label/></box>", false,
                    "box{class=big|y= 1} label{z= 1}"},
        CasoAplicar{"label { class:t } .t { y: 1 }", "<label/>", false, "label{class=t|y= 1}"},
        CasoAplicar{"label { class: t } .t { y: 1 }", "<label/>", false, "label{class= t}"},
        CasoAplicar{"label { v: 1 } label.x { v: 2 } #i { v: 3 }", "<label class='x'/>", false,
                    "label{class=x|v= 2}"},
        CasoAplicar{"", "<label/>", false, "label{}"}));

// Each Parse starts from an empty list, so sheets that should work together have to be joined into
// one text first.
TEST_F(StyleSheets, ParseReplacesAndEmptyLeavesNothing) {
  TPDAUIEngineStyleSheet::Parse(ajustes_.styleRules, "a { x: 1 } b { y: 2 }");
  EXPECT_EQ(ajustes_.styleRules.Count(), 2);
  TPDAUIEngineStyleSheet::Parse(ajustes_.styleRules, "c { z: 3 }");
  ASSERT_EQ(ajustes_.styleRules.Count(), 1);
  EXPECT_EQ(std::string(ajustes_.styleRules.Item(0).Item(0).tag.c_str()), "c");
  TPDAUIEngineStyleSheet::Parse(ajustes_.styleRules, "");
  EXPECT_EQ(ajustes_.styleRules.Count(), 0);
}

TEST_F(StyleSheets, RulesSortedBySpecificityThenOrder) {
  TPDAUIEngineStyleSheet::Parse(ajustes_.styleRules,
                                "#a { } x, #b, y { } .c { } z { } w.v { }");
  std::string orden;
  for (int32_t i = 0; i < ajustes_.styleRules.Count(); ++i) {
    auto const& r = ajustes_.styleRules.Item(i);
    // Written as weight:order. The list ascends, so the strongest rule comes last: "#a" has order
    // 0 but stands behind both class rules, because 100 is more than 11.
    orden += std::to_string(r.specificity) + ":" + std::to_string(r.order) + " ";
  }
  // Lines 0..4; the group's further pieces take 5 and 6.
  EXPECT_EQ(orden, "1:1 1:3 1:6 11:2 11:4 100:0 100:5 ");
}

TEST(StyleSheetsWithoutEngine, LandscapeItemsDoNotMatch) {
  // A pointer left set by an earlier test would make this one meaningless. Without a record a
  // landscape rule counts as not matching, while the plain rule beside it still applies.
  ASSERT_EQ(g_PDAUIEngineSkinSettings, nullptr);
  VectorPO<TPDAUIEngineStyleSheet::Rule> reglas(100, 10, true);
  TPDAUIEngineStyleSheet::Parse(reglas, "label:Landscape { x: 1 } label { y: 2 }");
  std::string xml = "<label/>";
  TPDAUIEngineXml raiz;
  ASSERT_TRUE(raiz.Parse(xml.data()));
  TPDAUIEngineStyleSheet::Apply(reglas, raiz);
  EXPECT_EQ(Atributos(raiz), "label{y= 2}");
}

}  // namespace

namespace {

// The small page of the fixtures with its style sheet, as the page loader reads them.
TEST_F(StyleSheets, FixturePageStyled) {
  std::string const dir = std::string(QUORV_FIXTURES_DIR) + "/uiengine/";
  std::string const pagina = quorv_test::ReadFileBytes(dir + "page.xml");
  std::string const estilos = quorv_test::ReadFileBytes(dir + "styles.css");
  ASSERT_FALSE(pagina.empty());
  ASSERT_FALSE(estilos.empty());
  // The sheet is parsed again in each round, replacing the rules of the round before, and the page
  // is copied because parsing works in the buffer it is given.
  for (bool apaisado : {false, true}) {
    ajustes_.landscape = apaisado;
    TPDAUIEngineStyleSheet::Parse(ajustes_.styleRules, estilos.c_str());
    std::string texto = pagina;
    TPDAUIEngineXml raiz;
    ASSERT_TRUE(raiz.Parse(texto.data()));
    TPDAUIEngineStyleSheet::Apply(ajustes_.styleRules, raiz);
    // The two orientations differ in one attribute of the label only, which lands between font and
    // color.
    std::string const ancho = apaisado ? "|width= 300" : "";
    EXPECT_EQ(Atributos(raiz),
              "page{id=main|class=big|width=240,320} box{class=panel|x=10|y=20} "
              "label{id=ok|class=title|text=<OK>|shortcut=CTRL+S|font= 12" + ancho + "|color= blue|x= 5} "
              "button{visible=true|folder=img\\buttons} list{} item{} item{class=x}");
  }
}

}  // namespace
