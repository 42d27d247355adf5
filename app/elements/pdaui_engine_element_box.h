#pragma once

#include <vector>

#include "app/elements/pdaui_engine_element.h"

class TPDAUIEngineElementVScrollBar;

// The container element: it owns an ordered list of children, places them by one of its layouts when
// its bounds are set, and routes searches, keys and copies into its subtree. Pages, user controls,
// menus and most screens are boxes.
class TPDAUIEngineElementBox : public TPDAUIEngineElement {
 public:
  enum Layout {
    kVertical,
    kVerticalInverted,
    kHorizontal,
    kHorizontalInverted,
    kHorizontalAutoLeftToRight,
    kFlow,
    kAbsolute,
    kStack,
    kStackInverted,
    kVerticalScroll,
    kTable,
    kCardVertical,
    kCardHorizontal,
    // "Auto": a grid whose size follows the number of children.
    kAutoGrid,
    kHorizontalSpaced,
    kVerticalSpaced,
    kHorizontalInvertedSpaced,
    kNumLayouts
  };
  // The "layout" words of skins, by layout.
  static char const* const kLayoutWords[kNumLayouts];

  // Tag "box", pack and align Stretch.
  TPDAUIEngineElementBox();
  // Deletes the children and the scroll bar.
  ~TPDAUIEngineElementBox() override;

  // The element, then the box's attributes and its children from the node's children, with the box
  // scale in place; tags the factory does not know are skipped.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // Stores the bounds, then places the children by the layout with the box scale in place.
  void SetBounds(int l, int t, int w, int h) override;
  // The state's background and border, then the visible children at the box's offset.
  void Draw(IDC& dc, int x, int y) override;
  // Preferred sizes from the visible children by the layout's family, with the box scale in place.
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  // In the parent's frame; inside the box the children by layout, outside it a child sticking out
  // with a background. isClickable plays no part for boxes.
  TPDAUIEngineElement* HitTest(int x, int y) override;
  TPDAUIEngineElement* FindById(int id) override;
  TPDAUIEngineElement* FindByClass(char const* text) override;
  void CollectElements(VectorP<TPDAUIEngineElement>& list, bool onlyActive) override;
  // A scrolling box reports both moved up by its scroll position.
  TRectIG GetScreenRect() override;
  TRectIG GetContentScreenRect() override;
  // A scrolling box gives the wheel to its scroll bar; other boxes pass it to the parent.
  void OnMouseWheel(int x, int y, int delta) override;
  // Enter or Space presses a box with a command; other keys go to the parent.
  void OnKeyDown(int key, bool& handled) override;
  // Enter or Space releases the press and raises the command with sound.
  void OnKeyUp(int key, bool& handled, int a) override;
  // Deletes the children first.
  void Detach() override;
  // The settings and clones of the children (in reverse for the layouts that add at the front).
  void CopyFrom(TPDAUIEngineElement const& from) override;
  // The element's record, the box's, then every child's.
  void Save(TFicheroZKV& stream) override;
  void AdjustFont() override;
  void TranslateTexts() override;
  int GetMemorySize() override;

  // Appended, or put first for the layouts that add at the front; then created on this box with the
  // box scale in place. The box owns the child from here on.
  virtual void AddChild(TPDAUIEngineElement* child, TPDAUIEngineXml const* node, TFicheroZKV* stream);
  // At the index (appended past the end); created when the box has an engine, without the box scale.
  virtual void InsertChild(TPDAUIEngineElement* child, int index, TPDAUIEngineXml const* node, TFicheroZKV* stream);
  // Detached and deleted when it is a child; else nothing.
  virtual void RemoveChild(TPDAUIEngineElement* child);
  // By the id text in the subtree; when it is not there and `mandatory` is set, the error box and the
  // end of the program.
  virtual TPDAUIEngineElement* FindElement(char const* id, bool mandatory);

  int IndexOfChild(TPDAUIEngineElement const* child) const;
  // Counting visible children only; -1 for a child that is not one or not visible.
  int IndexAmongVisible(TPDAUIEngineElement const* child) const;
  int CountVisibleChildren() const;
  void DeleteAllChildren();
  // Whether AddChild puts children first.
  bool AddsAtTheFront() const;

  int layout;
  int columns;
  int rows;
  int cardIndex;
  int skipCells;
  // Owned, in layout and drawing order.
  std::vector<TPDAUIEngineElement*> children;
  bool floatingScrollBar;
  // 0: the screen scale.
  float boxScale;
  // Owned; only the VerticalScroll layout has one.
  TPDAUIEngineElementVScrollBar* scrollBar;
  // Deeper trees are refused when read: the reading recurses once per level.
  static constexpr int kMaxDepth = 256;

 protected:
  void ReadBoxNode(TPDAUIEngineXml const& node);
  bool ReadBoxStream(TFicheroZKV& stream);
  // The scroll bar built on this box from the settings already in it.
  void CreateScrollBar(TPDAUIEngineElementVScrollBar* bar);
  void LayOutVerticalScroll();
  void LayOutVertical();
  void LayOutHorizontal();
  void LayOutFlow();
  void LayOutTable();
  void LayOutCards();
  void LayOutAutoGrid();
  // Puts the box scale in place of the skin's scale for its lifetime (not while compiling skins).
  class ScaleInPlace {
   public:
    explicit ScaleInPlace(TPDAUIEngineElementBox const& box);
    ~ScaleInPlace();
    ScaleInPlace(ScaleInPlace const&) = delete;
    ScaleInPlace& operator=(ScaleInPlace const&) = delete;

   private:
    float* scale_;
    float previous_;
  };

 private:
  // What the last AddChild's Create answered: a child cut short ends the reading of a stream.
  bool lastChildCreated_ = true;
};
