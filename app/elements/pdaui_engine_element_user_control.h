#pragma once

#include <string>

#include "app/elements/pdaui_engine_element_box.h"

// The base of the application's user controls: a box whose content comes from a skin file of its own,
// named after the control's type, so that one file serves every page that shows the control. A page
// that merged the file, or a compiled page, hands the content over already built; otherwise the control
// loads the file itself, the compiled form before the XML one.
class TPDAUIEngineElementUserControl : public TPDAUIEngineElementBox {
 public:
  // Tag "usercontrol"; a derived class sets "usercontrol/" followed by its file's name.
  TPDAUIEngineElementUserControl();
  ~TPDAUIEngineElementUserControl() override;

  // The box from the node or stream, then the flag; when the content is not built yet, the control's
  // file (compiled, else XML) builds it, and neither form ends the program with an error box.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  // The box with its children, then the flag: a compiled page holds the control expanded.
  void Save(TFicheroZKV& stream) override;

  // The compiled page of that name, when the skin has one, read onto this control (marker and tag
  // skipped); whether one was read.
  virtual bool LoadCompiled(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
                            char const* fileName);

  // Whether the content has been built into the control.
  bool usercontrolexpanded;

 private:
  // The file's name: the tag after its first "/", at most 999 characters.
  std::string FileName() const;
  bool LoadXml(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
               std::string const& name);
};
