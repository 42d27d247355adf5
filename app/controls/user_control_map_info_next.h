#pragma once

#include <cstdint>

#include "app/controls/user_control_pattern.h"
#include "app/elements/pdaui_engine_element_canvas.h"
#include "engine/navigation/sign_post_paint.h"

class TPDAUIEngineElementLabel;

// The panel of the next manoeuvre: its sign post, a plain description, or the name of the road after
// it, on as many lines as the user chose with the more/less buttons.
class TUserControlMapInfoNext : public TUserControlPattern {
 public:
  enum State { kNothing = 0, kSignPost = 1, kStreetName = 3 };

  // The sign post, painted in the panel's lines.
  class TSignPostWrapper : public TPDAUIEngineElementCanvas {
   public:
    TSignPostWrapper();
    ~TSignPostWrapper() override;
    // Its lines of its font.
    int GetPreferredHeight(int width) override;
    void Draw(IDC& dc, int x, int y) override;

    TSignPostPaint painter;
    int lineCount;
  };

  explicit TUserControlMapInfoNext(TTarvikApp* app);
  ~TUserControlMapInfoNext() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // Recomputed at most once a second of the draw clock, then drawn as a box.
  void Draw(IDC& dc, int x, int y) override;
  // A tap steps the shown lines: the default, all that are needed, one.
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;

  // The panel from the engine's fields; the sign post is laid out only with a drawing context.
  void Update(IDC* dc);
  void ShowNothing();
  void ShowStreetName(DString const& text);
  void ShowSignPost(DString const& text, IDC* dc);

  int state = kNothing;
  int layoutState = kNothing;
  // Set when a data item shows the panel for the sign post: every line, no buttons.
  bool alwaysExpanded = false;
  int defaultLines = 1;
  int shownLines = 1;
  int neededLines = 0;
  int layoutShownLines = 1;
  bool layoutMoreLess = false;
  uint32_t lastUpdate = 0;

  TPDAUIEngineElementLabel* lblTitle = nullptr;
  TPDAUIEngineElementLabel* lblDescription = nullptr;
  TPDAUIEngineElement* tlbToolBar = nullptr;
  TPDAUIEngineElement* imbMore = nullptr;
  TPDAUIEngineElement* imbLess = nullptr;
  TPDAUIEngineElement* boxMoreLess = nullptr;
  // A child of the control, owned by it as a box.
  TSignPostWrapper* wrapper = nullptr;
};
