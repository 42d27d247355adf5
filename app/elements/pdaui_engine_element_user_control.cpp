#include "app/elements/pdaui_engine_element_user_control.h"

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"

namespace {
constexpr size_t kMaxFileName = 999;
}  // namespace

TPDAUIEngineElementUserControl::TPDAUIEngineElementUserControl() : usercontrolexpanded(false) {
  tag = "usercontrol";
}

TPDAUIEngineElementUserControl::~TPDAUIEngineElementUserControl() = default;

std::string TPDAUIEngineElementUserControl::FileName() const {
  std::string name = tag.c_str();
  size_t const slash = name.find('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.size() > kMaxFileName) name.resize(kMaxFileName);
  return name;
}

bool TPDAUIEngineElementUserControl::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                            TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementBox::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    if (ok) ok = widget_fields::ReadBool(*stream, usercontrolexpanded);
  } else if (node != nullptr) {
    usercontrolexpanded = node->GetAttributeBool("usercontrolexpanded", usercontrolexpanded, 0);
  }
  // A record cut short or a tree too deep is not built further: a control whose file holds the control
  // itself would otherwise load it without end.
  if (!ok || usercontrolexpanded) return ok;
  std::string const name = FileName();
  if (LoadCompiled(e, p, up, name.c_str())) {
    usercontrolexpanded = true;
    return true;
  }
  return LoadXml(e, p, up, name);
}

bool TPDAUIEngineElementUserControl::LoadCompiled(TPDAUIEngine* e, TPDAUIEngineElementPage* p,
                                                  TPDAUIEngineElement* up, char const* fileName) {
  if (p == nullptr) return false;
  p->resources.engine = e;
  DString error;
  std::unique_ptr<TFicheroZKV> compiled(p->resources.OpenCompiledPage(fileName, error));
  if (compiled == nullptr) return false;
  uint32_t const size = compiled->FileSize();
  std::vector<char> bytes(size);
  bool const read = size == 0 || compiled->LeeTokenBin(bytes.data(), static_cast<int>(size), nullptr, 0);
  compiled->Cierra();
  compiled.reset();
  TFicheroZKVdatos memory(FZKV_READ | FZKV_BINARY, bytes.data(), read ? static_cast<int>(size) : 0);
  DString storedTag;
  if (widget_fields::Holds(memory, 1)) {
    char marker = 0;
    memory >> marker;
    widget_fields::ReadText(memory, storedTag);
  }
  TPDAUIEngineElementBox::Create(e, p, up, nullptr, &memory);
  return true;
}

bool TPDAUIEngineElementUserControl::LoadXml(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                             std::string const& name) {
  std::string const file = name + ".xml";
  TPDAUIEngineXml root;
  if (!TPDAUIEngineElementPage::ReadSkinDescription(e, p, file, "control", "Open userControl", root)) return false;
  // The control's id and class reach the file's root, so that the skin's rules written for them apply.
  root.SetAttribute("id", id.IsEmpty() ? name.c_str() : id.c_str());
  root.SetAttribute("class", className.c_str());
  if (e != nullptr) TPDAUIEngineStyleSheet::Apply(e->skinSettings.styleRules, root);
  bool const built = TPDAUIEngineElementBox::Create(e, p, up, &root, nullptr);
  usercontrolexpanded = true;
  return built;
}

void TPDAUIEngineElementUserControl::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementBox::CopyFrom(from);
  if (auto const* control = dynamic_cast<TPDAUIEngineElementUserControl const*>(&from))
    usercontrolexpanded = control->usercontrolexpanded;
}

void TPDAUIEngineElementUserControl::Save(TFicheroZKV& f) {
  TPDAUIEngineElementBox::Save(f);
  f << usercontrolexpanded;
}
