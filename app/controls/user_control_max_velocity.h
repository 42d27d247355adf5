#pragma once

#include "app/controls/user_control_pattern.h"

// The speed limit of the road being driven, shown while a route is followed on roads; the skin's
// disabled look marks speeding when the speed alert asks for it.
class TUserControlMaxVelocity : public TUserControlPattern {
 public:
  explicit TUserControlMaxVelocity(TTarvikApp* app);
  ~TUserControlMaxVelocity() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void Draw(IDC& dc, int x, int y) override;

  // The field of the limit.
  int limitField;
  TPDAUIEngineElement* lblMaxVelocityValue = nullptr;
};
