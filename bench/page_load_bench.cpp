// Building a page by name from its skin text: a generated page of the main page's size (about 400
// elements in rows of buttons and labels, six user controls merged from their files, a style sheet
// of 40 rules), through the page's Load, beside libxml2's xmlReadMemory reading the same page text
// into its tree. The compiled form of the same page belongs beside these once pages are compiled.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "tests/support/app/windowless_engine.h"

namespace {

void Write(std::string const& path, std::string const& text) { std::ofstream(path, std::ios::binary) << text; }

std::string MainPageText() {
  std::string s = "<page id=\"main\" arrowKeysChangeFocus=\"true\">\n";
  for (int c = 0; c < 6; ++c) s += "  <usercontrol id=\"control" + std::to_string(c) + "\" type=\"toolBar\"/>\n";
  for (int r = 0; r < 40; ++r) {
    s += "  <box id=\"row" + std::to_string(r) + "\" layout=\"Horizontal\" class=\"" + (r % 2 ? "odd" : "even") +
         "\">\n";
    for (int i = 0; i < 4; ++i) {
      std::string const id = std::to_string(r) + "_" + std::to_string(i);
      s += "    <button id=\"b" + id + "\" onCommand=\"press" + id + "\" minimumHeight=\"32\"/>\n";
      s += "    <label id=\"l" + id + "\" label=\"{E" + std::to_string(r * 4 + i) + "}\" fontSize=\"14\"/>\n";
    }
    s += "  </box>\n";
  }
  return s + "</page>\n";
}

std::string StyleSheet() {
  std::string s;
  for (int i = 0; i < 20; ++i) {
    s += ".odd button.k" + std::to_string(i) + " { minimumWidth: " + std::to_string(i) + " }\n";
    s += ".even label.k" + std::to_string(i) + " { fontSize: " + std::to_string(10 + i) + " }\n";
  }
  return s + "button { background: #3A4452 } label { foreground: #F2F2F2 }\n";
}

class BenchPage : public TPDAUIEngineElementPage {};

struct Skin {
  Skin() {
    std::string const dir = folder.Ruta() + "/bench";
    std::filesystem::create_directories(dir);
    Write(dir + "/skin.xml", "<skin version=\"" + std::to_string(engine.skinSettings.requiredVersion) + "\"/>");
    Write(dir + "/styles.css", StyleSheet());
    Write(dir + "/toolBar.xml",
          "<box layout=\"Horizontal\"><button id=\"back\"/><label id=\"caption\"/><button id=\"menu\"/></box>");
    Write(dir + "/pageMain.xml", text);
    engine.skinSettings.screenWidth = 480;
    engine.skinSettings.screenHeight = 800;
    engine.skinsFolder = folder.Ruta().c_str();
    DString name = "bench";
    DString error;
    if (!engine.LoadSkin(name, 0, error)) std::abort();
  }
  CarpetaBench folder;
  quorv_test::WindowlessEngine engine;
  std::string text = MainPageText();
};

void BM_Page_Nuestro(benchmark::State& state) {
  Skin skin;
  for (auto _ : state) {
    BenchPage page;
    page.Load(&skin.engine, &page, 0, "pageMain");
    benchmark::DoNotOptimize(page.children.size());
  }
}

void BM_Page_Libxml2(benchmark::State& state) {
  Skin skin;
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(skin.text.data(), static_cast<int>(skin.text.size()), "pageMain.xml", nullptr, 0);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

}  // namespace

BENCHMARK(BM_Page_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page_Libxml2)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Libxml2", {"Page"}); }
