/*
 * Ties a toolkit element to the engine's viewer: events go in as viewer calls, and painting comes
 * back through RepintateI. The viewer is looked up again through Viewer() for each event and may
 * be null, in which case the engine is left alone. A stylus gesture runs through down, move and
 * up, which share the moved flag; up reports it as handled and clears it. Layout ends in PlaceCar,
 * which turns the skin's percentages into screen points for the engine.
 */
#include "app/shell/gadget_visor_2d.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/graphics/rect_ig.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// The 3D view command whose tick chooses the 3D car positions.
constexpr int kCommand3D = 269;

// Whole numbers only: "50;80" is two numbers, "50;x" or "50;;80" is not a list of numbers at all.
bool SplitNumbers(char const* text, std::vector<int>& numbers) {
  numbers.clear();
  if (text == nullptr || *text == '\0') return false;
  std::string const s(text);
  size_t start = 0;
  while (true) {
    size_t const end = s.find(';', start);
    std::string const piece = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Nine characters, sign included, keep the value inside an int for atoi. The empty test also
    // refuses a closing semicolon: "50;" gives "50" and then an empty piece. Numbers read before a
    // failure stay in the vector, so only the return value tells whether it can be used.
    if (piece.empty() || piece.size() > 9) return false;
    size_t i = (piece[0] == '-' || piece[0] == '+') ? 1 : 0;
    if (i == piece.size()) return false;
    for (; i < piece.size(); ++i) {
      if (piece[i] < '0' || piece[i] > '9') return false;
    }
    numbers.push_back(std::atoi(piece.c_str()));
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

TGadgetVisor2D::TGadgetVisor2D(TTarvikApp* app) : application(app), moved(false), fullScreen(false) {
  onContextMenuCommand = "";
  isFocusable = true;
}

TGadgetVisor2D::~TGadgetVisor2D() = default;

bool TGadgetVisor2D::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                            TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  return TPDAUIEngineElement::Create(e, p, up, node, stream);
}

TVisor_QuorvGPSPocket* TGadgetVisor2D::Viewer() const {
  return application != nullptr ? application->engine.visor : nullptr;
}

void TGadgetVisor2D::CarPercentages(char const* setting, bool landscape, int& px, int& py) {
  std::vector<int> n;
  // The centre is set first, so every early way out leaves a usable pair. With "50;80;30;60",
  // portrait gives 50 and 80, landscape 30 and 60.
  px = 50;
  py = 50;
  if (!SplitNumbers(setting, n)) return;
  if (n.size() == 4) {
    px = landscape ? n[2] : n[0];
    py = landscape ? n[3] : n[1];
  } else if (n.size() == 2) {
    px = n[0];
    py = n[1];
  }
}

void TGadgetVisor2D::PlaceCar() {
  TRectIG const r = GetScreenRect();
  // Without an area there is nothing to take percentages of, so the engine keeps the point it had.
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  bool threeD = false;
  if (TVisor_QuorvGPSPocket* v = Viewer()) {
    int32_t kind = 0, ticked = 0;
    bool shown = true, usable = true;
    v->Get_Command_State(kCommand3D, kind, ticked, shown, usable, nullptr);
    threeD = ticked != 0;
  }
  DString const* setting = nullptr;
  bool landscape = false;
  if (engine != nullptr) {
    TPDAUIEngineSkinSettings& s = engine->skinSettings;
    landscape = s.landscape;
    if (threeD) {
      setting = fullScreen ? &s.carMapPosition3DFullScreen : &s.carMapPosition3D;
    } else {
      setting = fullScreen ? &s.carMapPositionFullScreen : &s.carMapPosition;
    }
  }
  int px = 50, py = 50;
  CarPercentages(setting != nullptr ? setting->c_str() : nullptr, landscape, px, py);
  // Sixty-four bits keep the differences and the products below from overflowing. With left 10,
  // width 200 and px 50 the car's x is 10 + 10000 / 100 = 110.
  int64_t const w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
  TPointIG car(static_cast<int32_t>(r.left + px * w / 100), static_cast<int32_t>(r.top + py * h / 100));
  TPointIG middle(car.x, static_cast<int32_t>(r.top + h / 2));
  if (Viewer() != nullptr) application->engine.SetPixelPosMobile(middle, car);
}

void TGadgetVisor2D::SetBounds(int l, int t, int w, int h) {
  // The base must store the new bounds first, because PlaceCar reads the screen rectangle.
  TPDAUIEngineElement::SetBounds(l, t, w, h);
  PlaceCar();
}

void TGadgetVisor2D::Draw(IDC& dc, int x, int y) {
  TPDAUIEngineElementCanvas::Draw(dc, x, y);
  TRectIG const content = widget_fields::Content(*this, widget_fields::Outer(*this, x, y));
  bool const interacting = engine != nullptr && engine->interaction != 0;
  if (TVisor_QuorvGPSPocket* v = Viewer()) v->RepintateI(&dc, &content, interacting);
  // The flag counts for one paint only; the page's zoom and move commands set it again.
  if (engine != nullptr) engine->interaction = 0;
}

void TGadgetVisor2D::OnMouseDown(int x, int y, int button, int timeMs, int) {
  moved = false;
  TVisor_QuorvGPSPocket* v = Viewer();
  // A set marca_143 turns this press into a long press. OnLongPress clears the mark, so the next
  // press is an ordinary one.
  if (button == 0 && v != nullptr && v->marca_143) {
    bool handled = false;
    OnLongPress(x, y, handled);
    return;
  }
  if (v != nullptr) {
    v->punto_lapiz = TPointIG(ShiftX(x), ShiftY(y));
    // The viewer counts buttons from one, the toolkit from zero.
    v->MouseDown(ShiftX(x), ShiftY(y), button + 1, static_cast<double>(timeMs));
  }
  if (button == 0 && !onCommand.IsEmpty()) RaiseCommand(onCommand.c_str(), 0, 0, false);
  Invalidate();
}

void TGadgetVisor2D::OnMouseMove(int x, int y, int button, int, int timeMs, int) {
  moved = true;
  if (TVisor_QuorvGPSPocket* v = Viewer()) v->MouseMove(ShiftX(x), ShiftY(y), button + 1, static_cast<double>(timeMs));
  Invalidate();
}

void TGadgetVisor2D::OnMouseWheel(int x, int y, int delta) {
  moved = true;
  TPointIG point(x, y);
  // A point below the element zooms around the middle of its height instead; the sum is made in 64
  // bits so that it cannot overflow.
  if (int64_t{y} > int64_t{height} + margin.top) point.y = height / 2;
  if (Viewer() != nullptr) application->engine.ZoomWheel(delta, point);
  Invalidate();
}

void TGadgetVisor2D::OnMouseUp(int x, int y, int button, bool& handled) {
  if (TVisor_QuorvGPSPocket* v = Viewer()) {
    v->punto_lapiz = TPointIG(ShiftX(x), ShiftY(y));
    v->MouseUp(ShiftX(x), ShiftY(y), button + 1);
  }
  Invalidate();
  // Only button 0 can report a drag as handled. The flag is read before it is cleared for the next
  // gesture.
  handled = button == 0 ? moved : false;
  moved = false;
}

void TGadgetVisor2D::OnDoubleClick(int x, int y, int, int) {
  if (TVisor_QuorvGPSPocket* v = Viewer()) v->MouseDblClick(x, y);
}

void TGadgetVisor2D::OnDropFiles(int x, int y, Vector<TStringNomFitx>& files) {
  if (Viewer() == nullptr || files.Count() == 0) return;
  TPointIG point(ShiftX(x), ShiftY(y));
  // Files the engine cannot open are its own to report: nothing changes here.
  if (application->engine.Abre_Archivos(files, &point, true)) Invalidate();
}

void TGadgetVisor2D::OnLongPress(int x, int y, bool& handled) {
  pressed = true;
  TRectIG const r = GetScreenRect();
  if (TVisor_QuorvGPSPocket* v = Viewer()) {
    v->marca_143 = false;
    // Stored before the command is raised, because the page's context menu takes its selection and
    // its position from this point.
    v->punto_lapiz = TPointIG(ShiftX(x), ShiftY(y));
  }
  RaiseCommand(onContextMenuCommand.c_str(), r.left + ShiftX(x), r.top + ShiftY(y), false);
  handled = true;
  pressed = false;
}
