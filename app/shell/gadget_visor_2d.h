#pragma once

#include "app/elements/pdaui_engine_element_canvas.h"
#include "engine/base/dstring.h"

class TTarvikApp;
class TPointIG;
class TVisor_QuorvGPSPocket;

// The place in a skinned page where the engine's viewer paints the map. It hands the toolkit's stylus,
// wheel, double-click and long-press events to the viewer in the viewer's coordinates, and tells the
// engine where on the screen the own position is drawn whenever its size changes. It paints nothing
// of the map itself and owns neither the viewer nor the facade. UI thread only.
class TGadgetVisor2D : public TPDAUIEngineElementCanvas {
 public:
  explicit TGadgetVisor2D(TTarvikApp* app);
  ~TGadgetVisor2D() override;

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  // Then the car position for the new screen rectangle.
  void SetBounds(int l, int t, int w, int h) override;
  // The frame, then the viewer's paint of the content rectangle (never filled first).
  void Draw(IDC& dc, int x, int y) override;
  void OnMouseDown(int x, int y, int button, int timeMs, int b) override;
  void OnMouseMove(int x, int y, int button, int handled, int timeMs, int d) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnDoubleClick(int x, int y, int a, int b) override;
  void OnLongPress(int x, int y, bool& handled) override;
  // The engine opens the files, told where they were let go.
  void OnDropFiles(int x, int y, Vector<TStringNomFitx>& files) override;

  // The percentages of the content's width and height at which the own position is drawn, from a
  // car-position setting: four numbers give the portrait pair then the landscape pair; two numbers
  // serve both orientations; anything else is the centre.
  static void CarPercentages(char const* setting, bool landscape, int& px, int& py);
  // Tells the engine where the own position goes (the car point and the point at the same x in the
  // vertical middle), from the screen rectangle and the skin's setting for the current view.
  void PlaceCar();

  // ---- Fields, in order ----
  // Not owned.
  TTarvikApp* application;
  // The stylus moved (or the wheel turned) since the last stylus down.
  bool moved;
  // The hosting map page shows its full-screen view.
  bool fullScreen;

 private:
  // None while the facade has no viewer.
  TVisor_QuorvGPSPocket* Viewer() const;
  int ShiftX(int x) const { return x + margin.left; }
  int ShiftY(int y) const { return y + margin.top; }
};
