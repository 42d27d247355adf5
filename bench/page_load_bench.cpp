// Building a page by name from its skin text: a generated page of the main page's size (about 400
// elements in rows of buttons and labels, six user controls merged from their files, a style sheet
// of 40 rules), through the page's Load, beside libxml2's xmlReadMemory reading the same page text
// into its tree. The compiled form of the same page belongs beside these once pages are compiled.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "tests/support/app/windowless_engine.h"

namespace {

void Write(std::string const& path, std::string const& text) { std::ofstream(path, std::ios::binary) << text; }

std::string MainPageText() {
  std::ostringstream s;
  s << "<page id=\"main\" arrowKeysChangeFocus=\"true\">\n";
  for (int c = 0; c < 6; ++c) s << "  <usercontrol id=\"control" << c << "\" type=\"toolBar\"/>\n";
  for (int r = 0; r < 40; ++r) {
    s << "  <box id=\"row" << r << "\" layout=\"Horizontal\" class=\"" << (r % 2 ? "odd" : "even") << "\">\n";
    for (int i = 0; i < 4; ++i) {
      s << "    <button id=\"b" << r << '_' << i << "\" onCommand=\"press" << r << '_' << i
        << "\" minimumHeight=\"32\"/>\n";
      s << "    <label id=\"l" << r << '_' << i << "\" label=\"{E" << r * 4 + i << "}\" fontSize=\"14\"/>\n";
    }
    s << "  </box>\n";
  }
  s << "</page>\n";
  return s.str();
}

std::string StyleSheet() {
  std::ostringstream s;
  for (int i = 0; i < 20; ++i) {
    s << ".odd button.k" << i << " { minimumWidth: " << i << " }\n";
    s << ".even label.k" << i << " { fontSize: " << 10 + i << " }\n";
  }
  s << "button { background: #3A4452 } label { foreground: #F2F2F2 }\n";
  return s.str();
}

class BenchPage : public TPDAUIEngineElementPage {};

struct Skin {
  Skin() {
    std::string const dir = folder.Ruta() + "/bench";
    std::filesystem::create_directories(dir);
    std::ostringstream head;
    head << "<skin version=\"" << engine.skinSettings.requiredVersion << "\"/>";
    Write(dir + "/skin.xml", head.str());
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
