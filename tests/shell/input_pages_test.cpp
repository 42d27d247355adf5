// The input pages over the headless toolkit: the text editor with its on-screen keyboard (the view by
// mode, the key states, typing, the title from a label, the write-back into a text box, the engine's
// answer only for the engine's request), the option page (its size by content, the index it answers)
// and the combo box's full-screen list (the rows copied, the choice written back, the reply).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_combo_box.h"
#include "app/elements/pdaui_engine_element_keyboard_box.h"
#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/elements/pdaui_engine_element_radio_button.h"
#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/pages/page_input_box.h"
#include "app/pages/page_input_combo_box.h"
#include "app/pages/page_input_options_box.h"
#include "app/shell/tarvik_app.h"
#include "engine/graphics/idc_dir.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/lienzo.h"

namespace {

using quorv_test::HeadlessEngine;
using quorv_test::TarvikLife;

// A request of the engine's that any answer settles.
constexpr int32_t kPending = TVisor_QuorvGPSPocket::kPeticionReanudar;

using InputApp = quorv_test::HeadlessTarvikApp;

// The page below the input pages: a text box named by a label, a combo box, and the replies it gets.
class BelowPage : public TPDAUIEngineElementPage {
 public:
  explicit BelowPage(TPDAUIEngine* e) : TPDAUIEngineElementPage(e) {}
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override {
    if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
    Load(e, this, 0, "pageBelow");
    text = dynamic_cast<TPDAUIEngineElementTextBox*>(FindElement("txtName", true));
    combo = dynamic_cast<TPDAUIEngineElementComboBox*>(FindElement("cmbColour", true));
    return true;
  }
  void OnCommand(TPDAUIEngineCommand* c) override {
    if (c == nullptr) return;
    Reply r;
    r.command = c->command.c_str();
    r.result = c->result;
    r.sender = c->sender;
    r.data = c->data;
    if (auto* input = dynamic_cast<TPageInputBox*>(c->sender)) r.entered = input->enteredText.c_str();
    replies.push_back(r);
  }
  struct Reply {
    std::string command;
    int result = -1;
    TPDAUIEngineElement* sender = nullptr;
    void* data = nullptr;
    std::string entered;
  };
  std::vector<Reply> replies;
  TPDAUIEngineElementTextBox* text = nullptr;
  TPDAUIEngineElementComboBox* combo = nullptr;
};

void Translate(void*, DString& text, int) {
  if (std::string(text.c_str()) == "{E1}") text = "Program";
}

class InputPages : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_.Settings().screenWidth = 240;
    skin_.Settings().screenHeight = 320;
    skin_.File("pageBelow.xml",
               "<page><label id=\"lblName\" for=\"txtName\" label=\"Name:\"/>"
               "<textbox id=\"txtName\" onCommand=\"nameChanged\" minimumHeight=\"20\"/>"
               "<combobox id=\"cmbColour\" onCommand=\"colourChosen\" minimumHeight=\"20\"/></page>");
    skin_.File("pageInputBox.xml",
               "<page id=\"pageInputBox\" maximumWidth=\"200\" maximumHeight=\"300\">"
               "<imagebox id=\"imgIcon\"/><label id=\"lblTitle\"/>"
               "<box id=\"boxMessage\"><label id=\"lblMessage\"/></box>"
               "<textbox id=\"txtValue\" minimumHeight=\"20\"/><keyboardbox id=\"kbbKeyboardBox\" flex=\"1\"/>"
               "<button id=\"btnOk\" onCommand=\"ok\"/><button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
    OptionsSkin(false);
    skin_.File("pageInputComboBox.xml",
               "<page id=\"pageInputComboBox\"><label id=\"lblTitle\" label=\"Choose\"/>"
               "<listbox id=\"lstItems\" flex=\"1\"/>"
               "<button id=\"btnOk\" onCommand=\"ok\"/><button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
    skin_.Image("colourRed", 8, 8, {});
    Toolkit().TranslateTextHook = &Translate;
    Toolkit().userData = &app_;
    Toolkit().TextInputHook = &TTarvikApp::HookTextInput;
    Toolkit().ComboChoiceHook = &TTarvikApp::HookComboChoice;
    Toolkit().ShowPage(below_, nullptr);
    below_->replies.clear();
  }
  void TearDown() override {
    while (!Toolkit().pages.empty()) {
      TPDAUIEngineElementPage* top = Toolkit().pages.back();
      Toolkit().pages.pop_back();
      top->Detach();
      delete top;
    }
    engine_.tipo_pendiente = 0;
  }
  // The option page's skin, with the template inside the options' box or beside it.
  void OptionsSkin(bool templateInside) {
    std::string const tmpl = "<radiobutton id=\"rbtTemplate\" minimumHeight=\"20\"/>";
    skin_.File("pageInputOptionsBox.xml",
               "<page id=\"pageInputOptionsBox\" maximumWidth=\"200\" maximumHeight=\"150\">"
               "<imagebox id=\"imgIcon\"/><label id=\"lblTitle\"/><label id=\"lblMessage\"/>" +
                   (templateInside ? std::string() : tmpl) + "<box id=\"boxOptions\" flex=\"1\">" +
                   (templateInside ? tmpl : std::string()) +
                   "</box><button id=\"btnOk\" onCommand=\"ok\"/><button id=\"btnCancel\" "
                   "onCommand=\"cancel\"/></page>");
  }
  HeadlessEngine& Toolkit() { return static_cast<HeadlessEngine&>(skin_.Engine()); }
  template <class T>
  T* Top() {
    return dynamic_cast<T*>(Toolkit().pages.back());
  }
  // The editor the toolkit opens for the text box below, as a tap on a box wanting a page does.
  TPageInputBox* OpenEditor(char const* value, bool numbers) {
    below_->text->value = value;
    below_->text->onlyAcceptKeyCharNumbers = numbers;
    Toolkit().ShowTextInput(below_->text, numbers ? 1 : 0);
    return Top<TPageInputBox>();
  }
  // The key of that command on the keyboard's current view; none when the view has no such key.
  static TPDAUIEngineElement* KeyFor(TPageInputBox& page, std::string const& command) {
    TPDAUIEngineElementBox* table = page.kbbKeyboardBox->keyTable;
    if (table == nullptr) return nullptr;
    for (TPDAUIEngineElement* k : table->children) {
      if (k->visible && command == k->onCommand.c_str()) return k;
    }
    return nullptr;
  }
  static void Tap(TPDAUIEngineElement* key) {
    ASSERT_NE(key, nullptr);
    key->PerformClick();
    key->ReleasePress();
  }

  quorv_test::FixtureSkin skin_{"input_pages_skin"};
  TarvikLife life_;
  TVisor_QuorvGPSPocket engine_;
  InputApp app_{life_, Toolkit(), engine_};
  BelowPage* below_ = new BelowPage(&Toolkit());
};

// A numbers-only text box opens the digits view, whose keys follow the text and the caret: "-" only
// at the start of a text without one, "." and "," only after the start of a text with neither; back
// and left need a character before the caret, right one after it.
TEST_F(InputPages, TheDigitKeysFollowTheTextAndTheCaret) {
  struct Case {
    char const* text;
    int caret;
    bool minus, dot, comma, back, right;
  };
  Case const cases[] = {
      {"", 0, true, false, false, false, false},     {"12", 0, true, false, false, false, true},
      {"12", 1, false, true, true, true, true},      {"12", 2, false, true, true, true, false},
      {"-12", 0, false, false, false, false, true},  {"1.5", 3, false, false, false, true, false},
      {"1,5", 1, false, false, false, true, true},
  };
  TPageInputBox* page = OpenEditor("", true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->keyboardMode, TPageInputBox::kModeDigits);
  ASSERT_FALSE(page->kbbKeyboardBox->views.empty());
  EXPECT_EQ(page->kbbKeyboardBox->views[page->kbbKeyboardBox->currentView].c_str()[0], '!');
  for (Case const& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " at " + std::to_string(k.caret));
    page->txtValue->value = k.text;
    page->txtValue->caretPosition = k.caret;
    page->RaiseCommand("refreshkeys", 0, 0, false);
    TPDAUIEngineElement* minus = KeyFor(*page, "key45");
    TPDAUIEngineElement* dot = KeyFor(*page, "key46");
    TPDAUIEngineElement* comma = KeyFor(*page, "key44");
    TPDAUIEngineElement* five = KeyFor(*page, "key53");
    ASSERT_TRUE(minus != nullptr && dot != nullptr && comma != nullptr && five != nullptr);
    EXPECT_EQ(minus->enabled, k.minus);
    EXPECT_EQ(dot->enabled, k.dot);
    EXPECT_EQ(comma->enabled, k.comma);
    EXPECT_TRUE(five->enabled);
    EXPECT_EQ(page->kbbKeyboardBox->backKey->enabled, k.back);
    EXPECT_EQ(page->kbbKeyboardBox->leftKey->enabled, k.back);
    EXPECT_EQ(page->kbbKeyboardBox->rightKey->enabled, k.right);
  }
}

// The keyboard's keys type into the field and move its caret; a key command that carries no character
// code is ignored. The other modes open their own views with every key allowed.
TEST_F(InputPages, TheKeyboardTypesIntoTheField) {
  TPageInputBox* page = OpenEditor("", true);
  ASSERT_NE(page, nullptr);
  Tap(KeyFor(*page, "key49"));
  Tap(KeyFor(*page, "key50"));
  Tap(KeyFor(*page, "key46"));
  Tap(KeyFor(*page, "key53"));
  EXPECT_STREQ(page->txtValue->value.c_str(), "12.5");
  Tap(page->kbbKeyboardBox->leftKey);
  Tap(page->kbbKeyboardBox->backKey);
  EXPECT_STREQ(page->txtValue->value.c_str(), "125");
  EXPECT_EQ(page->txtValue->caretPosition, 2);
  Tap(page->kbbKeyboardBox->rightKey);
  EXPECT_EQ(page->txtValue->caretPosition, 3);
  EXPECT_FALSE(page->kbbKeyboardBox->rightKey->enabled);
  for (char const* bad : {"key70000", "keyx", "key-5", "key4294967345", "key"}) {
    SCOPED_TRACE(bad);
    page->RaiseCommand(bad, 0, 0, false);
    EXPECT_STREQ(page->txtValue->value.c_str(), "125");
  }
  // A numbers-only field takes no space.
  page->RaiseCommand("space", 0, 0, false);
  EXPECT_STREQ(page->txtValue->value.c_str(), "125");

  struct Mode {
    int mode;
    char kind;
  };
  for (Mode m : {Mode{0, '@'}, Mode{2, '#'}}) {
    SCOPED_TRACE(m.mode);
    app_.ShowInputText("T", "", "", m.mode);
    TPageInputBox* p = Top<TPageInputBox>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kbbKeyboardBox->views[p->kbbKeyboardBox->currentView].c_str()[0], m.kind);
    EXPECT_EQ(p->kbbKeyboardBox->allowedCharacters, DString("*"));
    p->RaiseCommand("cancel", 0, 0, false);
    Toolkit().RemoveClosedPages();
  }
}

// With a hardware keyboard the on-screen one is hidden, and the keys still type through the toolkit.
TEST_F(InputPages, AHardwareKeyboardHidesTheOnScreenOne) {
  Toolkit().hardwareKeyboard = true;
  TPageInputBox* page = OpenEditor("ab", false);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->kbbKeyboardBox->visible);
  EXPECT_EQ(page->focused, page->txtValue);
  Toolkit().OnChar('c', 0);
  EXPECT_STREQ(page->txtValue->value.c_str(), "abc");
}

// A label whose "for" names the text box titles its editor, its colon made a space; the editor starts
// with the box's text and its flags.
TEST_F(InputPages, TheLabelOfTheTextBoxTitlesItsEditor) {
  below_->text->onlyAllowAppend = true;
  TPageInputBox* page = OpenEditor("Ann", false);
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->lblTitle->label.c_str(), "Name ");
  EXPECT_STREQ(page->txtValue->value.c_str(), "Ann");
  EXPECT_TRUE(page->txtValue->onlyAllowAppend);
  EXPECT_FALSE(page->boxMessage->visible);
  page->RaiseCommand("cancel", 0, 0, false);
  Toolkit().RemoveClosedPages();
  // Without a title and a naming label: the program's name.
  app_.ShowInputText("", "Say", "", 0);
  EXPECT_STREQ(Top<TPageInputBox>()->lblTitle->label.c_str(), "Program");
  EXPECT_TRUE(Top<TPageInputBox>()->boxMessage->visible);
}

// "ok" writes the text back and the text box raises its own command; "cancel" leaves the box alone.
// Neither answers an engine request that happens to be pending: only the engine's own editor does.
TEST_F(InputPages, TheEditorWritesBackAndOnlyTheEnginesAnswersTheEngine) {
  struct Case {
    char const* answer;
    char const* boxAfter;
    std::vector<std::string> replies;
  };
  Case const cases[] = {{"ok", "Annie", {"nameChanged"}}, {"cancel", "Ann", {}}};
  for (Case const& k : cases) {
    SCOPED_TRACE(k.answer);
    below_->replies.clear();
    engine_.tipo_pendiente = kPending;
    TPageInputBox* page = OpenEditor("Ann", false);
    ASSERT_NE(page, nullptr);
    page->RaiseCommand("ie", 0, 0, false);
    Toolkit().OnChar('i', 0);
    Toolkit().OnChar('e', 0);
    page->RaiseCommand(k.answer, 0, 0, false);
    Toolkit().RemoveClosedPages();
    EXPECT_EQ(Toolkit().pages.size(), 1u);
    EXPECT_STREQ(below_->text->value.c_str(), k.boxAfter);
    std::vector<std::string> got;
    for (auto const& r : below_->replies) got.push_back(r.command);
    EXPECT_EQ(got, k.replies);
    EXPECT_EQ(engine_.tipo_pendiente, kPending);
  }
  for (char const* answer : {"ok", "cancel"}) {
    SCOPED_TRACE(answer);
    engine_.tipo_pendiente = kPending;
    app_.ShowInputText("T", "", "x", 0);
    Top<TPageInputBox>()->RaiseCommand(answer, 0, 0, false);
    Toolkit().RemoveClosedPages();
    EXPECT_EQ(engine_.tipo_pendiente, 0);
  }
}

// An application page's editor hands its whole reply back, the closed page its sender, so that the
// page below reads the entered text from it.
TEST_F(InputPages, AnApplicationPagesEditorRepliesWithTheEnteredText) {
  int payload = 0;
  TPDAUIEngineCommand reply(nullptr, "nameEntered", &payload);
  reply.wParam = 4;
  reply.lParam = 9;
  engine_.tipo_pendiente = kPending;
  app_.ShowInputTextWithReply("Name", "", "Bo", 0, &reply);
  TPageInputBox* page = Top<TPageInputBox>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->reply.wParam, 4);
  EXPECT_EQ(page->reply.lParam, 9);
  Toolkit().OnChar('b', 0);
  page->RaiseCommand("ok", 0, 0, false);
  Toolkit().RemoveClosedPages();
  ASSERT_EQ(below_->replies.size(), 1u);
  EXPECT_EQ(below_->replies[0].command, "nameEntered");
  EXPECT_EQ(below_->replies[0].result, 1);
  EXPECT_EQ(below_->replies[0].data, &payload);
  EXPECT_EQ(below_->replies[0].entered, "Bob");
  EXPECT_EQ(engine_.tipo_pendiente, kPending);
}

// Long contents fill the window: a message above 50 characters or more than 4 options.
TEST_F(InputPages, LongOptionQuestionsFillTheWindow) {
  struct Case {
    size_t length;
    int options;
    bool full;
  };
  Case const cases[] = {{50, 4, false}, {51, 4, true}, {10, 5, true}, {0, 0, false}};
  for (Case const& k : cases) {
    SCOPED_TRACE(std::to_string(k.length) + " / " + std::to_string(k.options));
    Vector<DString> options(10, 10);
    for (int i = 0; i < k.options; ++i) options.Insert(new DString(("Option " + std::to_string(i)).c_str()));
    std::string const message(k.length, 'm');
    app_.ShowAskRadio("Title", message.c_str(), options, 0);
    auto* page = Top<TPageInputOptionsBox>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->fullScreen, k.full);
    EXPECT_EQ(page->width == 240 && page->height == 320, k.full);
    EXPECT_EQ(page->width <= 200 && page->height <= 150, !k.full);
    page->RaiseCommand("cancel", 0, 0, false);
    Toolkit().RemoveClosedPages();
  }
}

// The answer counts the option buttons only, wherever the template stands; no option set on entry
// starts with "ok" disabled until one is chosen; "cancel" answers (0, 0), an empty list too.
TEST_F(InputPages, TheOptionPageAnswersTheIndexAmongTheOptions) {
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "template inside" : "template beside");
    OptionsSkin(inside);
    Vector<DString> options(10, 10);
    for (char const* o : {"North", "South", "East"}) options.Insert(new DString(o));
    engine_.tipo_pendiente = kPending;
    app_.ShowAskRadio("Where", "Go", options, -1);
    auto* page = Top<TPageInputOptionsBox>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->btnOk->enabled);
    std::vector<TPDAUIEngineElementRadioButton*> clones;
    for (TPDAUIEngineElement* c : static_cast<TPDAUIEngineElementBox*>(page->boxOptions)->children) {
      if (c != page->rbtTemplate) clones.push_back(dynamic_cast<TPDAUIEngineElementRadioButton*>(c));
    }
    ASSERT_EQ(clones.size(), 3u);
    EXPECT_STREQ(clones[2]->label.c_str(), "East");
    EXPECT_EQ(page->focused, clones[0]);
    clones[2]->Select();
    EXPECT_TRUE(page->btnOk->enabled);
    page->RaiseCommand("ok", 0, 0, false);
    EXPECT_EQ(page->answerResult, 1);
    EXPECT_EQ(page->answerIndex, 2);
    EXPECT_EQ(engine_.tipo_pendiente, 0);
    Toolkit().RemoveClosedPages();
  }
  Vector<DString> none(10, 10);
  app_.ShowAskRadio("Where", "Go", none, 0);
  auto* page = Top<TPageInputOptionsBox>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->btnOk->enabled);
  engine_.tipo_pendiente = kPending;
  page->RaiseCommand("cancel", 0, 0, false);
  EXPECT_EQ(page->answerResult, 0);
  EXPECT_EQ(page->answerIndex, 0);
  EXPECT_EQ(engine_.tipo_pendiente, 0);
}

// The option set on entry is checked and enables "ok".
TEST_F(InputPages, TheOptionSetOnEntryIsChecked) {
  Vector<DString> options(10, 10);
  for (char const* o : {"One", "Two"}) options.Insert(new DString(o));
  app_.ShowAskRadio("T", "M", options, 1);
  auto* page = Top<TPageInputOptionsBox>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->btnOk->enabled);
  EXPECT_EQ(page->CheckedIndex(), 1);
}

// A combo box drawn by itself: it counts the rows it is asked to paint.
class PaintingCombo : public TPDAUIEngineElementComboBox {
 public:
  void DrawItem(IDC&, int, int, int, int, int index, bool) override { painted.push_back(index); }
  std::vector<int> painted;
};

// The combo box's rows are copied whole with its selection; "cancel" keeps the selection and replies
// with byte 0; a tap on a row chooses it in the combo box and replies with the combo box's command
// and byte 1, the combo box the sender.
TEST_F(InputPages, TheComboPageChoosesARowOfTheComboBox) {
  TPDAUIEngineElementComboBox& combo = *below_->combo;
  TDibIG* red = below_->resources.GetImage("colourRed");
  ASSERT_NE(red, nullptr);
  for (char const* t : {"Red", "Green", "Blue"}) {
    combo.list->AddItem(TPDAUIEngineElementListBox::ListBoxItem(t, std::string(t) == "Red" ? red : nullptr, nullptr));
  }
  combo.list->showImage = true;
  combo.SetSelectedIndex(1);
  struct Case {
    char const* name;
    int result;
    int selectionAfter;
  };
  for (Case k : {Case{"cancel", 0, 1}, Case{"tap", 1, 2}}) {
    SCOPED_TRACE(k.name);
    below_->replies.clear();
    combo.ShowList();
    if (Toolkit().pages.size() == 1) {
      // The default mode opens the list as a popup; the hook is the window mode's.
      Toolkit().ShowComboChoice(&combo, 0);
    }
    auto* page = Top<TPageInputComboBox>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->lstItems->items.Count(), 3);
    EXPECT_STREQ(page->lstItems->items[1].text.c_str(), "Green");
    EXPECT_EQ(page->lstItems->items[0].image, red);
    EXPECT_TRUE(page->lstItems->showImage);
    EXPECT_EQ(page->lstItems->selectedIndex, combo.GetSelectedIndex());
    EXPECT_TRUE(page->btnOk->enabled);
    if (std::string(k.name) == "cancel") {
      page->RaiseCommand("cancel", 0, 0, false);
    } else {
      page->lstItems->selectedIndex = 2;
      page->lstItems->RaiseCommand("chosen", 0, 0, false);
    }
    Toolkit().RemoveClosedPages();
    EXPECT_EQ(combo.GetSelectedIndex(), k.selectionAfter);
    ASSERT_EQ(below_->replies.size(), 1u);
    EXPECT_EQ(below_->replies[0].command, "colourChosen");
    EXPECT_EQ(below_->replies[0].result, k.result);
    EXPECT_EQ(below_->replies[0].sender, &combo);
  }
  EXPECT_STREQ(combo.value.c_str(), "Blue");
}

// A combo box that paints its own rows paints them on the choice page too.
TEST_F(InputPages, ASelfPaintingComboPaintsTheRows) {
  auto* combo = new PaintingCombo();
  static_cast<TPDAUIEngineElementBox*>(below_)->AddChild(combo, nullptr, nullptr);
  combo->onCommand = "painted";
  combo->list->ownerDraw = true;
  combo->list->drawItemCallback = &TPDAUIEngineElementComboBox::DrawItemOfCombo;
  combo->list->drawItemUserData = combo;
  for (char const* t : {"A", "B"}) combo->list->AddItem(TPDAUIEngineElementListBox::ListBoxItem(t, nullptr, nullptr));
  app_.ShowComboChoice("", combo);
  auto* page = Top<TPageInputComboBox>();
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->lblTitle->label.c_str(), "Choose");
  EXPECT_FALSE(page->btnOk->enabled);
  ASSERT_TRUE(page->lstItems->ownerDraw);
  page->lstItems->SetBounds(0, 0, 200, 100);
  Lienzo canvas(200, 100);
  IDCdir dc;
  dc.rasterizer = &canvas.r;
  page->lstItems->Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  EXPECT_EQ(combo->painted, (std::vector<int>{0, 1}));
  // A command with no row selected chooses nothing.
  page->lstItems->RaiseCommand("chosen", 0, 0, false);
  EXPECT_FALSE(page->closed);
}

}  // namespace
