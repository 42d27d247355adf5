#pragma once

#include "app/elements/pdaui_engine_element.h"

// The element's image: the whole picture, scaled by s, optionally kept in proportion, placed in the
// content area by align and pack. Status pages and gadgets show their pictures with it.
class TPDAUIEngineElementImageBox : public TPDAUIEngineElement {
 public:
  // Tag "imagebox": pack and align Stretch.
  TPDAUIEngineElementImageBox();
  ~TPDAUIEngineElementImageBox() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // The element's own "imageScale" when above 0.1, else the skin scale.
  float ImageScale() const;

  bool maintainAspect;
  // 0 above skin scale 1.9, so that the skin scale is used there.
  float imageScale;

 protected:
  // The preferred size along one axis for a picture extent (the frame side for the strips).
  int PreferredSize(float s, int pictureExtent, int paddingBefore, int paddingAfter, int minimum, int maximum) const;
};

// A strip of square frames (the image's height is the side) played in a loop by the element timer,
// which starts at the first drawing with an image.
class TPDAUIEngineElementImageAnimatedBox : public TPDAUIEngineElementImageBox {
 public:
  // Tag "imageanimatedbox": 50 ms, pack and align Center, two frames.
  TPDAUIEngineElementImageAnimatedBox();
  ~TPDAUIEngineElementImageAnimatedBox() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // Kept with the element: the animation always starts again at frame 0 after the last one.
  bool repeat;
  // Below 1 counts as 1.
  int frames;
  float animatedImageScale;
  // The frame drawn next; not copied.
  int currentFrame;
};

// The same kind of strip as the animated box, showing the one frame the program chooses, centred
// whatever align and pack say.
class TPDAUIEngineElementImageList : public TPDAUIEngineElementImageBox {
 public:
  // Tag "imagelist": pack and align Center; 50 ms, though no timer is started.
  TPDAUIEngineElementImageList();
  ~TPDAUIEngineElementImageList() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // A negative index shows frame 0; the same index asks for no redraw.
  void SetSelectedIndex(int index);

  int selectedIndex;
  float listImageScale;
};
