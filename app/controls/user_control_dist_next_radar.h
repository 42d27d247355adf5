#pragma once

#include "app/controls/user_control_pattern.h"

class TPDAUIEngineElementProgressBar;

// The distance to the next speed camera, as a text and as a bar that fills and turns red as the camera
// comes near; nothing while no camera lies ahead.
class TUserControlDistNextRadar : public TUserControlPattern {
 public:
  explicit TUserControlDistNextRadar(TTarvikApp* app);
  ~TUserControlDistNextRadar() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void Draw(IDC& dc, int x, int y) override;

  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElementProgressBar* pgbProgressbar = nullptr;
};
