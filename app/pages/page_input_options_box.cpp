#include "app/pages/page_input_options_box.h"

#include <cstring>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_radio_button.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

namespace {

constexpr int kAnySize = 9999;

bool Is(DString const& text, char const* wanted) { return std::string(text.c_str()) == wanted; }

}  // namespace

TPageInputOptionsBox::TPageInputOptionsBox(TTarvikApp* a, char const* t, char const* m,
                                           Vector<DString> const& list, int32_t selected, bool full)
    : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr),
      application(a),
      title(t != nullptr ? t : ""),
      message(m != nullptr ? m : ""),
      selectedIndex(selected),
      fullScreen(full) {
  for (int32_t i = 0; i < list.Count(); ++i) options.Insert(new DString(list[i]));
}

TPageInputOptionsBox::~TPageInputOptionsBox() = default;

bool TPageInputOptionsBox::IsLong(char const* m, int32_t optionCount) {
  size_t const length = m != nullptr ? std::strlen(m) : 0;
  return length > static_cast<size_t>(kLongMessage) || optionCount > kManyOptions;
}

bool TPageInputOptionsBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                  TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageInputOptionsBox");
  imgIcon = FindElement("imgIcon", true);
  lblTitle = FindElement("lblTitle", true);
  lblMessage = FindElement("lblMessage", true);
  boxOptions = FindElement("boxOptions", true);
  rbtTemplate = FindElement("rbtTemplate", true);
  btnOk = FindElement("btnOk", true);
  btnCancel = FindElement("btnCancel", true);
  auto* box = dynamic_cast<TPDAUIEngineElementBox*>(boxOptions);
  if (lblTitle == nullptr || lblMessage == nullptr || box == nullptr || rbtTemplate == nullptr || btnOk == nullptr) {
    return true;
  }
  rbtTemplate->visible = false;
  lblTitle->label = title;
  lblMessage->label = message;
  if (fullScreen && engine != nullptr) {
    minimumWidth = minimumHeight = 0;
    maximumWidth = maximumHeight = kAnySize;
    SetBounds(0, 0, engine->skinSettings.screenWidth, engine->skinSettings.screenHeight);
    Relayout();
    Invalidate();
  }
  btnOk->enabled = false;
  for (int32_t i = 0; i < options.Count(); ++i) {
    TPDAUIEngineElement* clone = rbtTemplate->Clone();
    if (clone == nullptr) continue;
    clone->label = options[i];
    clone->onCommand = "optionSelected";
    clone->visible = true;
    box->AddChild(clone, nullptr, nullptr);
    clone->AdjustFont();
    if (i == selectedIndex) {
      if (auto* radio = dynamic_cast<TPDAUIEngineElementRadioButton*>(clone)) radio->checked = true;
      btnOk->enabled = true;
    }
    if (i == 0) SetFocus(clone);
  }
  Relayout();
  return true;
}

int32_t TPageInputOptionsBox::CheckedIndex() const {
  auto* box = dynamic_cast<TPDAUIEngineElementBox*>(boxOptions);
  if (box == nullptr) return -1;
  int32_t index = -1;
  int32_t position = 0;
  for (TPDAUIEngineElement* c : box->children) {
    auto* radio = dynamic_cast<TPDAUIEngineElementRadioButton*>(c);
    if (radio == nullptr || c == rbtTemplate) continue;
    if (radio->checked) index = position;
    ++position;
  }
  return index;
}

void TPageInputOptionsBox::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  DString const& c = command->command;
  if (Is(c, "optionSelected")) {
    if (btnOk != nullptr) {
      btnOk->enabled = true;
      btnOk->Invalidate();
    }
  } else if (Is(c, "ok")) {
    Answer(1, CheckedIndex());
    Close(1);
  } else if (Is(c, "cancel")) {
    Answer(0, 0);
    Close(0);
  } else {
    command->handled = 0;
  }
}

void TPageInputOptionsBox::Answer(int32_t result, int32_t index) {
  if (answerResult >= 0) return;
  answerResult = result;
  answerIndex = index;
  if (!answersEngine || engineAnswered_ || application == nullptr || application->engine.visor == nullptr) return;
  engineAnswered_ = true;
  application->engine.EndAskRadio(result, index);
}
