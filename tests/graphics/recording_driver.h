#pragma once

#include <string>
#include <vector>

#include "engine/base/dstring.h"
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
  void BeginFrame() override { log_->push_back("BeginFrame"); }
  void EndFrame() override { log_->push_back("EndFrame"); }
  void ReleaseContext() override { log_->push_back("ReleaseContext"); }
  bool DrawBitmap(TRectIG const& dst, TRectIG const&, TDibIG const&) override {
    log_->push_back("DrawBitmap " + std::to_string(dst.left) + "," + std::to_string(dst.top));
    return true;
  }
  bool SetWindow(HWND window, TRectIG const& rect, int, DString& error, char const*) override {
    log_->push_back("SetWindow");
    window_ = window;
    viewport_ = TRectIG(0, 0, rect.Width(), rect.Height());
    if (!acepta) error = "no window surface";
    return acepta;
  }
  bool SetDC(HDC target, TRectIG const& rect, int, DString& error, int mode, char const*) override {
    log_->push_back("SetDC " + std::to_string(mode));
    target_ = target;
    viewport_ = TRectIG(0, 0, rect.Width(), rect.Height());
    if (!acepta) error = "no pbuffer";
    return acepta;
  }
  void SetDepthTest(bool on) override { log_->push_back(std::string("SetDepthTest ") + (on ? "1" : "0")); }
  void SetOrtho2D(bool y_up) override { log_->push_back(std::string("SetOrtho2D ") + (y_up ? "up" : "down")); }
  void SetViewport(int w, int h) override {
    viewport_ = TRectIG(0, 0, w, h);
    log_->push_back("SetViewport " + std::to_string(w) + "x" + std::to_string(h));
  }
  void PopModelView() override { log_->push_back("PopModelView"); }
  void CopyToRasterizer(TImagenIG&) override { log_->push_back("CopyToRasterizer"); }
  HDC Target() const override { return target_; }
  HWND Window() const override { return window_; }
  TRectIG Viewport() const override { return viewport_; }

  // Whether the set-up succeeds.
  bool acepta = true;

 private:
  std::vector<std::string>* log_;
  HDC target_ = nullptr;
  HWND window_ = nullptr;
  TRectIG viewport_ = TRectIG(0, 0, 0, 0);
};
