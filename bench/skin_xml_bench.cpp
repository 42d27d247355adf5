// Reading a page description of a skin: the toolkit's XML reader on a generated page of about 5000
// elements nested up to 12 deep, and the same tree styled with a 200-rule style sheet, beside
// libxml2's xmlReadMemory building its tree from the same text and expat walking it. The peers are
// linked into this benchmark only.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "bench/informe_tiempos.h"

namespace {

// Eight entries, matching the `% 8` of the draws in Elemento and Estilos. A longer list would
// leave its new entries unused, and a shorter one would be read past its end.
char const* const kTags[] = {"page", "box", "label", "button", "list", "item", "image", "panel"};
char const* const kClasses[] = {"big", "small", "title", "panel", "odd", "even", "wide", "dark"};

// Writes one element and, depth first, its subtree. The count is shared by reference through the
// whole recursion, so it gives each element its own id (e1, e2, ...) and also stops the growth.
void Elemento(std::mt19937& azar, std::string& s, int nivel, int& cuenta) {
  ++cuenta;
  std::string sangria(static_cast<size_t>(nivel) * 2, ' ');
  char const* tag = kTags[azar() % 8];
  s += sangria + "<" + tag + " id=\"e" + std::to_string(cuenta) + "\" class=\"" + kClasses[azar() % 8] +
       "\" x=\"" + std::to_string(azar() % 240) + "\" y=\"" + std::to_string(azar() % 320) +
       "\" color=\"red,blue\"";
  // Zero to four children. Level 11 always ends in a leaf, which with the root page around level 1
  // makes the 12 levels.
  int hijos = nivel < 11 ? static_cast<int>(azar() % 5) : 0;
  // The element that brings the count to 5000 closes itself here, whatever number of children it
  // drew; its open ancestors still write their end tags, so the page stays well formed.
  if (hijos == 0 || cuenta >= 5000) {
    s += "/>\n";
    return;
  }
  s += ">\n";
  // The count is tested before each child, since a sibling's subtree may have used up the rest.
  // The total therefore stops at exactly 5000.
  for (int i = 0; i < hijos && cuenta < 5000; ++i) Elemento(azar, s, nivel + 1, cuenta);
  s += sangria + "</" + tag + ">\n";
}

// Built once from a fixed seed, so the parse cases all read the same text.
std::string const& Pagina() {
  static std::string const pagina = [] {
    std::mt19937 azar(5000);
    std::string s = "<?xml version=\"1.0\"?>\n<!-- generated page -->\n";
    int cuenta = 0;
    // A subtree may end early, even at its first element, so subtrees are added under one root
    // until the count is full.
    s += "<page id=\"root\">\n";
    while (cuenta < 5000) Elemento(azar, s, 1, cuenta);
    s += "</page>\n";
    return s;
  }();
  return pagina;
}

// 200 rules, 50 of each selector form: tag, tag with class, descendant of box, and id.
std::string const& Estilos() {
  static std::string const estilos = [] {
    std::mt19937 azar(200);
    std::string s;
    for (int i = 0; i < 200; ++i) {
      switch (i % 4) {
        case 0: s += std::string(kTags[azar() % 8]); break;
        case 1: s += std::string(kTags[azar() % 8]) + "." + kClasses[azar() % 8]; break;
        case 2: s += std::string("box ") + kTags[azar() % 8]; break;
        // Numbers run from 0 to 4999 while the page's ids start at e1, so a rule for #e0 matches
        // no element.
        default: s += std::string("#e") + std::to_string(azar() % 5000); break;
      }
      s += std::string(" { font: ") + std::to_string(i) + "; color: green }\n";
    }
    return s;
  }();
  return estilos;
}

void BM_Parse_Nuestro(benchmark::State& state) {
  std::string const& texto = Pagina();
  for (auto _ : state) {
    // The reader writes into its buffer, so each round reads a fresh copy.
    std::string copia = texto;
    // The tree lives inside the round, so its destruction is timed too, as xmlFreeDoc is for
    // libxml2.
    TPDAUIEngineXml raiz;
    if (!raiz.Parse(copia.data())) state.SkipWithError("the page was not read");
    benchmark::DoNotOptimize(raiz.children.Count());
  }
}

void BM_Parse_Libxml2(benchmark::State& state) {
  std::string const& texto = Pagina();
  for (auto _ : state) {
    xmlDoc* doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "page.xml", nullptr, XML_PARSE_NONET);
    if (doc == nullptr) state.SkipWithError("libxml2 did not read the page");
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

// Counts start tags through the user data pointer: 5001 for the whole page, the root included.
void XMLCALL Inicio(void* datos, XML_Char const* /*nombre*/, XML_Char const** /*atributos*/) {
  ++*static_cast<int*>(datos);
}
void XMLCALL Final(void* /*datos*/, XML_Char const* /*nombre*/) {}

void BM_Parse_Expat(benchmark::State& state) {
  std::string const& texto = Pagina();
  for (auto _ : state) {
    int elementos = 0;
    // A parser that has taken its final buffer cannot simply go on to another document, so each
    // round makes its own.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &elementos);
    XML_SetElementHandler(parser, Inicio, Final);
    // The last argument marks the buffer as the final one: the whole page goes in with a single
    // call.
    if (XML_Parse(parser, texto.data(), static_cast<int>(texto.size()), 1) != XML_STATUS_OK) {
      state.SkipWithError("expat did not read the page");
    }
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(elementos);
  }
}

void BM_ParseApply_Nuestro(benchmark::State& state) {
  TPDAUIEngineSkinSettings ajustes;
  // Points at a local object, so it is set back to null before the function returns.
  g_PDAUIEngineSkinSettings = &ajustes;
  TPDAUIEngineStyleSheet::Parse(ajustes.styleRules, Estilos().c_str());
  std::string const& texto = Pagina();
  for (auto _ : state) {
    std::string copia = texto;
    // The rules are parsed once, outside the timing, but the tree is read anew so that no round
    // styles an already styled one. The time is thus parse plus apply.
    TPDAUIEngineXml raiz;
    raiz.Parse(copia.data());
    TPDAUIEngineStyleSheet::Apply(ajustes.styleRules, raiz);
    benchmark::DoNotOptimize(raiz.attributes.Count());
  }
  g_PDAUIEngineSkinSettings = nullptr;
}

}  // namespace

BENCHMARK(BM_Parse_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Expat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseApply_Nuestro)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  double const nuestro = informe.Tiempo("BM_Parse_Nuestro");
  for (char const* peer : {"Libxml2", "Expat"}) {
    double const suyo = informe.Tiempo(std::string("BM_Parse_") + peer);
    // Peer time over ours: 6 ms against 3 ms prints 2.00x. The test avoids a division by zero and
    // drops the line when a time is not positive.
    if (nuestro > 0 && suyo > 0) std::printf("%-20s %.2fx %s\n", "Parse", suyo / nuestro, peer);
  }
  benchmark::Shutdown();
  return 0;
}
