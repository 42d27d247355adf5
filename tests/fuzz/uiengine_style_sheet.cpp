// Style texts on any bytes: parsed into rules and applied to a small fixed page tree, with and without
// landscape. The rules must come out sorted by specificity, then order.
// Seeds: tests/fixtures/uiengine

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string estilo(reinterpret_cast<char const*>(datos), n);
  TPDAUIEngineSkinSettings ajustes;
  g_PDAUIEngineSkinSettings = &ajustes;
  TPDAUIEngineStyleSheet::Parse(ajustes.styleRules, estilo.c_str());
  for (int32_t i = 1; i < ajustes.styleRules.Count(); ++i) {
    if (!(ajustes.styleRules.Item(i - 1) < ajustes.styleRules.Item(i))) std::abort();
  }
  for (bool apaisado : {false, true}) {
    ajustes.landscape = apaisado;
    std::string pagina =
        "<page id=\"main\" class=\"big\"><box class=\"panel\"><label id=\"ok\" class=\"title\" color=\"red\"/>"
        "<button/></box><label/><list><item/><item class=\"x\"/></list></page>";
    TPDAUIEngineXml raiz;
    if (!raiz.Parse(pagina.data())) std::abort();
    TPDAUIEngineStyleSheet::Apply(ajustes.styleRules, raiz);
  }
  g_PDAUIEngineSkinSettings = nullptr;
  return 0;
}
