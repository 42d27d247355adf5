/*
 * Makes a skin's TrueType file usable by fontconfig and draws with it through the context's stock
 * fonts. The constructor reads the file, writes it to a folder private to the process and
 * registers that copy; the destructor undoes this and registers the remaining copies again. The
 * folder and the list of copies are shared by all renderers here, with no locking. Measuring uses
 * a context of its own, while drawing uses the caller's.
 */
#include "app/uiengine/pdaui_engine_font_renderer_gdi.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_dir.h"
#include "platform/wintypes.h"

namespace {

// The private folder of this process's copies and the copies registered now; UI thread only.
std::string g_carpeta;
std::vector<std::string> g_copias;

// The folder is made for the first font and reused afterwards. mkdtemp writes the final name into
// its argument, hence the writable buffer with a closing zero. After a failure g_carpeta stays
// empty and the next font tries again.
bool CreaCarpeta() {
  if (!g_carpeta.empty()) return true;
  char const* tmp = std::getenv("TMPDIR");
  std::string plantilla = std::string(tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp") + "/quorv-fonts-XXXXXX";
  std::vector<char> b(plantilla.begin(), plantilla.end());
  b.push_back(0);
  if (mkdtemp(b.data()) == nullptr) return false;
  g_carpeta = b.data();
  return true;
}

// fontconfig cannot forget one application font: all are forgotten and the others added again.
void Reregistra() {
  FcConfigAppFontClear(nullptr);
  for (std::string const& c : g_copias) {
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<FcChar8 const*>(c.c_str()));
  }
  TFuenteFT::VaciaCacheCaras();
}

// Refuses empty files and those above 1 GiB, which also keeps the length within the int that
// LeeBytes is given.
bool LeeTodo(std::string const& ruta, std::vector<char>& bytes) {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(ruta.c_str()), FZKV_READ | FZKV_BINARY)) return false;
  int64_t n = f.FileSize64();
  if (n <= 0 || n > (int64_t{1} << 30)) return false;
  bytes.resize(static_cast<size_t>(n));
  return f.LeeBytes(bytes.data(), static_cast<int>(n));
}

// Sizes up to the skin's increment plus 2 are not drawn. With an increment of 3 the limit is 5; a
// right-to-left skin that adds 2 more raises it to 7.
bool Small(TPDAUIEngineFontDesc const& desc) {
  TPDAUIEngineSkinSettings const* s = g_PDAUIEngineSkinSettings;
  int inc = s != nullptr ? s->fontSizeIncrement + (s->rightToLeft ? s->fontSizeIncrementRightToLeft : 0) : 0;
  return desc.size <= inc + 2;
}

}  // namespace

// Each early return leaves registered_ false, which tells AddFont to delete the object and the
// destructor that there is nothing to undo.
TPDAUIEngineFontRendererGDI::TPDAUIEngineFontRendererGDI(char const* ruta, char const* fontFolder,
                                                         char const* answerName)
    : fontFolder_(fontFolder != nullptr ? fontFolder : ""), registered_(false) {
  std::string r = ruta != nullptr ? ruta : "";
  size_t barra = r.find_last_of("/\\");
  std::string fichero = barra == std::string::npos ? r : r.substr(barra + 1);
  std::string carpeta = barra == std::string::npos ? std::string(".") : r.substr(0, barra);
  size_t punto = fichero.rfind('.');
  name = answerName != nullptr ? answerName : (punto == std::string::npos ? fichero : fichero.substr(0, punto)).c_str();
  std::vector<char> bytes;
  std::string abierta = r;
  if (fichero.empty()) return;
  if (!LeeTodo(abierta, bytes)) {
    size_t arriba = carpeta.find_last_of("/\\");
    // For "/skins/blue/fonts/A.ttf" the second try is "/skins/blue/base/A.ttf"; for a bare "A.ttf"
    // it is "./base/A.ttf".
    abierta = (arriba == std::string::npos ? std::string(".") : carpeta.substr(0, arriba)) + "/base/" + fichero;
    if (!LeeTodo(abierta, bytes)) return;
  }
  path = abierta.c_str();
  if (!CreaCarpeta()) return;
  // Each copy under its own name: a second skin font of the same file name gets a numbered one.
  std::string copia = g_carpeta + "/" + fichero;
  for (int k = 1; access(copia.c_str(), F_OK) == 0; ++k) copia = g_carpeta + "/" + std::to_string(k) + "-" + fichero;
  FILE* f = std::fopen(copia.c_str(), "wb");
  if (f == nullptr) return;
  bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts too, since buffered data may fail only then.
  escrito = std::fclose(f) == 0 && escrito;
  if (!escrito) {
    std::remove(copia.c_str());
    return;
  }
  copy_ = copia.c_str();
  if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<FcChar8 const*>(copia.c_str())) != FcTrue) {
    std::remove(copia.c_str());
    copy_ = "";
    return;
  }
  g_copias.push_back(copia);
  registered_ = true;
  TFuenteFT::VaciaCacheCaras();
}

// The copy must leave g_copias before Reregistra, which adds back whatever the list holds. The
// last renderer to go removes the folder and clears its name, so a later font makes a new one.
TPDAUIEngineFontRendererGDI::~TPDAUIEngineFontRendererGDI() {
  measuring_.reset();
  if (!registered_) return;
  std::string copia = copy_.c_str();
  g_copias.erase(std::remove(g_copias.begin(), g_copias.end(), copia), g_copias.end());
  std::remove(copia.c_str());
  Reregistra();
  if (g_copias.empty() && !g_carpeta.empty()) {
    rmdir(g_carpeta.c_str());
    g_carpeta.clear();
  }
}

void TPDAUIEngineFontRendererGDI::AdjustFontSize(TPDAUIEngineFontDesc&) {}

TSizeIG TPDAUIEngineFontRendererGDI::MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth,
                                                 int flags) {
  // Empty text still has the height of a line, so an empty label does not collapse.
  if (text.IsEmpty()) return TSizeIG(0, desc.size);
  TFontIGStock* stock = IDC::GetStockFont(desc.stockFontId);
  if (stock == nullptr) return TSizeIG(0, desc.size);
  stock->Prepare(1.0f);
  if (measuring_ == nullptr) measuring_ = std::make_unique<IDCdir>();
  measuring_->SetFont(*stock);
  // The width limits the text only when a wrapping or ellipsis flag is set and maxWidth is
  // positive; otherwise 99999 stands for no limit.
  TRectIG r(0, 0, (flags & (DT_WORDBREAK | DT_WORD_ELLIPSIS)) != 0 && maxWidth > 0 ? maxWidth : 99999, 99999);
  measuring_->DrawTextW(text.c_str(), -1, r, flags | DT_CALCRECT, 0);
  return TSizeIG(r.right - r.left, std::max(r.bottom - r.top, desc.size));
}

// The text and rectangle are not looked at: the answer is the size asked for.
int TPDAUIEngineFontRendererGDI::FitFontSize(TPDAUIEngineFontDesc const& desc, DString const&, TRectIG const&, int) {
  return desc.size;
}

void TPDAUIEngineFontRendererGDI::DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour,
                                           TColorIG const* background, DString const& text, TRectIG& rect,
                                           int flags, int) {
  if (Small(desc)) return;
  TFontIGStock* stock = IDC::GetStockFont(desc.stockFontId);
  if (stock == nullptr) return;
  stock->Prepare(1.0f);
  dc.SetFont(*stock);
  dc.SetTextColor(colour);
  // Both branches set the background mode, so none left by earlier drawing carries over.
  if (background != nullptr) {
    dc.SetBkColor(*background);
    dc.SetBkMode(2);
  } else {
    dc.SetBkMode(1);
  }
  dc.DrawTextW(text.c_str(), -1, rect, flags, 0);
}

int TPDAUIEngineFontRendererGDI::GetMemorySize() const { return static_cast<int>(sizeof(*this)); }
