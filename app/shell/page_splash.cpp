#include "app/shell/page_splash.h"

#include <cstdlib>

#include "app/elements/pdaui_engine_command.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// Above this toolkit scale the picture is stretched over the box even when it is smaller than the
// screen.
constexpr float kLargestCentredScale = 1.9f;

}  // namespace

TPageSplash::TPageSplash(TTarvikApp* a) : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr), app(a) {}

TPageSplash::~TPageSplash() = default;

bool TPageSplash::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                         TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  // A rebuild (a resize, a skin change) has deleted the old tree, and the page's layout runs inside Load.
  imageBox = versionLabel = statusLabel = nullptr;
  Load(e, this, 0, "pageSplash");
  versionLabel = FindElement("lblVersion", false);
  statusLabel = FindElement("lblStatus", false);
  imageBox = FindElement("boxImage", false);
  if (imageBox != nullptr && imageBox->backgrounds[0].kind == TPDAUIEngineBackground::kNone && app != nullptr) {
    DString path;
    app->GetSplashBitmapPath(path);
    TDibIG* picture = path.IsEmpty() ? nullptr : resources.GetImage(path.c_str());
    if (picture != nullptr) {
      TPDAUIEngineBackground& b = imageBox->backgrounds[0];
      b.kind = TPDAUIEngineBackground::kImage;
      b.image = picture;
      b.imageName = path;
      TPDAUIEngineSkinSettings const& s = engine->skinSettings;
      if (s.scale <= kLargestCentredScale && picture->Width() < s.screenWidth &&
          std::abs(picture->Height()) < s.screenHeight) {
        b.kind = TPDAUIEngineBackground::kCentred;
      }
    }
  }
  if (versionLabel != nullptr && app != nullptr) {
    versionLabel->label = "v. ";
    versionLabel->label << app->versionText.c_str();
  }
  timerInterval = kTimerMs;
  return true;
}

void TPageSplash::SetBounds(int l, int t, int w, int h) {
  TDibIG const* picture = imageBox != nullptr ? imageBox->backgrounds[0].image : nullptr;
  if (picture != nullptr && h > 0 && picture->Height() != 0) {
    double const r = static_cast<double>(picture->Width()) / std::abs(picture->Height());
    if (r > 0) {
      int bw = 0;
      int bh = 0;
      if (w > h) {
        bh = h;
        bw = static_cast<int>(bh * r);
        if (bw > w) {
          bw = w;
          bh = static_cast<int>(bw / r);
        }
      } else {
        bw = w;
        bh = static_cast<int>(bw / r);
        if (bh > h) {
          bh = h;
          bw = static_cast<int>(bh * r);
        }
      }
      imageBox->minimumWidth = imageBox->maximumWidth = bw;
      imageBox->minimumHeight = imageBox->maximumHeight = bh;
    }
  }
  TPDAUIEngineElementPage::SetBounds(l, t, w, h);
}

void TPageSplash::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  if (command->command == "load") {
    timerInterval = kTimerMs;
    StartTimer();
    return;
  }
  command->handled = 0;
}

void TPageSplash::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  if (app == nullptr || engine == nullptr) return;
  if (state == kNothingStarted) {
    // No tick may arrive while the engine starts: a box the start opens runs the toolkit's loop, and
    // its ticks would otherwise find the start unfinished and end a start that is going to succeed.
    StopTimer();
    state = kEngineStarting;
    if (!app->InitEngine()) {
      state = kAbandoned;
      app->startupFailed = 1;
      engine->Quit();
      Close(0);
      return;
    }
    state = kEngineStarted;
    StartTimer();
  } else if (state == kEngineStarted) {
    state = kOpened;
    StopTimer();
    if (app->engine.visor != nullptr) {
      app->engine.visor->Carga_AutoOpen1(app->commandLine, engine->skinSettings.screenWidth,
                                         engine->skinSettings.screenHeight);
    }
    Close(1);
  }
  Invalidate();
}
