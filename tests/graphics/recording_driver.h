#pragma once

#include <string>
#include <vector>

#include "engine/graphics/idc_driver.h"

// Stands for the OpenGL driver: records each call the drawing context makes, in order.
class RecordingDriver : public IDCDriver {
 public:
  explicit RecordingDriver(std::vector<std::string>* log) : log_(log) {}
  ~RecordingDriver() override { log_->push_back("deleted"); }

  void SetColor(TColorIG const& c) override { log_->push_back("SetColor " + std::to_string(c.color)); }
  void SetLineWidth(float w) override { log_->push_back("SetLineWidth " + std::to_string(static_cast<int>(w))); }
  void SetTextColor(TColorIG const& c) override { log_->push_back("SetTextColor " + std::to_string(c.color)); }
  void SetTextFlags(int flags) override { log_->push_back("SetTextFlags " + std::to_string(flags)); }
  void Finish() override { log_->push_back("Finish"); }

 private:
  std::vector<std::string>* log_;
};
