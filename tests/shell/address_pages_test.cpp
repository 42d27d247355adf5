// The address pages over the real engine and the Andorra map with its address index, keys pressed on
// the page's own keyboard: cities typed key by key against what the lister reads from the extract,
// streets, house numbers and crossing streets, the recent cities, the way back, the deliveries, the
// country page, the engine's place request and the dispatcher's rows.

#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_button.h"
#include "app/elements/pdaui_engine_element_keyboard_box.h"
#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/pages/page_choose_country.h"
#include "app/pages/page_menu_address.h"
#include "app/pages/page_menu_choose_with_map.h"
#include "app/pages/page_message_box.h"
#include "app/pages/page_show_in_map.h"
#include "engine/base/code_pages.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/shell/map_app_fixture.h"
#include "tests/support/test_env.h"

namespace {

// The index's key of a name: upper-cased, folded for searching and upper-cased again in its code page.
std::string Folded(std::string const& utf8, int codepage = 1252) {
  DString t(utf8.c_str());
  t.SetCodepage(TCodePages::kUtf8);
  t.ChangeCodepage(codepage);
  TCodePages const& cp = TCodePages::Global();
  cp.Upper_String(t, true);
  cp.Fold_String(t, TCodePages::kPliegaBusqueda);
  cp.Upper_String(t, true);
  return t.c_str();
}

// What the lister reads from the extract: the place names (folded) and the streets by city.
struct Extract {
  std::vector<std::string> places;
  std::vector<std::pair<std::string, std::string>> streets;
};

Extract const& Lister() {
  static Extract const* extract = [] {
    auto* x = new Extract();
    std::string const source = QUORV_SOURCE_DIR;
    std::string const list = quorv_test::TempDir() + "/andorra_address_pages.lst";
    int const rc = quorv_test::RunCommand("/usr/bin/python3 " + source + "/tests/vectormaps/osm_index_lister.py " +
                                          source + "/data/osm/andorra.osm.gz " + source +
                                          "/tools/writer/poi_categories.cpp 1252 > " + list);
    EXPECT_EQ(rc, 0) << "/usr/bin/python3 is needed";
    std::istringstream lines(quorv_test::ReadFileBytes(list));
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string s; std::getline(fields, s, '\t');) f.push_back(s);
      if (f.size() >= 2 && f[0] == "area" && seen.insert(Folded(f[1])).second) x->places.push_back(Folded(f[1]));
      if (f.size() >= 3 && f[0] == "street") x->streets.emplace_back(f[1], f[2]);
    }
    return x;
  }();
  return *extract;
}

// A page below the address page that keeps the replies it receives.
class OpenerPage : public TPDAUIEngineElementPage {
 public:
  using TPDAUIEngineElementPage::TPDAUIEngineElementPage;
  void OnCommand(TPDAUIEngineCommand* command) override {
    if (command == nullptr) return;
    replies.push_back(command->command.c_str());
    results.push_back(command->result);
    if (auto* a = dynamic_cast<TPageMenuAddress*>(command->sender)) delivered = a->address;
  }
  std::vector<std::string> replies;
  std::vector<int> results;
  TGeoCode delivered;
};

class AddressPages : public quorv_test::MapAppFixture {
 protected:
  void SetUp() override {
    MapAppFixture::SetUp();
    if (HasFatalFailure()) return;
    base_ = std::make_unique<OpenerPage>(app_->toolkit);
    base_->modal = true;
    app_->toolkit->pages.push_back(base_.get());
    ClearRecentCities();
    // The search country, as the country list leaves it once the map is known.
    TConfig::Global().DefaultCountry = "Andorra";
  }
  void TearDown() override {
    // Pages the toolkit pushed on its own (the show-in-map page, the country page) are its to delete.
    if (app_ != nullptr) {
      std::vector<TPDAUIEngineElementPage*>& pages = app_->toolkit->pages;
      while (!pages.empty() && pages.back() != page_.get() && pages.back() != base_.get()) {
        TPDAUIEngineElementPage* top = pages.back();
        pages.pop_back();
        top->Detach();
        delete top;
      }
      pages.clear();
    }
    page_.reset();
    base_.reset();
    TConfig::Global().DefaultCountry = "";
    MapAppFixture::TearDown();
  }
  void ClearRecentCities() {
    TConfigRecent& recent = app_->engine.config->Recent_Cities;
    for (int32_t i = 0; i < recent.Num(); ++i) recent.Set(i, "");
  }
  std::vector<std::string> RecentCities() {
    std::vector<std::string> r;
    TConfigRecent& recent = app_->engine.config->Recent_Cities;
    for (int32_t i = 0; i < recent.Numero(); ++i) {
      if (!recent[i].IsEmpty()) r.push_back(recent[i].c_str());
    }
    return r;
  }
  TPageMenuAddress& Open(int mode) {
    page_ = std::make_unique<TPageMenuAddress>(app_.get(), "Where to?", mode);
    page_->modal = true;
    app_->toolkit->ShowPage(page_.get(), nullptr);
    return *page_;
  }
  TPDAUIEngineElementKeyboardBox& Keyboard() { return *page_->kbdKeyboardBox; }
  // The character keys of the keyboard's current view.
  std::vector<TPDAUIEngineElementButton*> Keys() {
    std::vector<TPDAUIEngineElementButton*> keys;
    if (Keyboard().keyTable == nullptr) return keys;
    for (TPDAUIEngineElement* k : Keyboard().keyTable->children) {
      auto* b = dynamic_cast<TPDAUIEngineElementButton*>(k);
      if (b != nullptr && b->visible && b->userData != nullptr) keys.push_back(b);
    }
    return keys;
  }
  // The key's character upper-cased, as the page types it.
  static char16_t KeyChar(TPDAUIEngineElementButton const* k) {
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>(reinterpret_cast<intptr_t>(k->userData))));
  }
  // The characters of the enabled keys.
  std::set<char16_t> EnabledKeys() {
    std::set<char16_t> s;
    for (TPDAUIEngineElementButton* k : Keys()) {
      if (k->enabled) s.insert(KeyChar(k));
    }
    return s;
  }
  bool EveryKeyEnabled() {
    for (TPDAUIEngineElementButton* k : Keys()) {
      if (!k->enabled) return false;
    }
    return !Keys().empty();
  }
  // Presses the key of the character on the keyboard: false when it is not there or not enabled.
  bool Press(char c) {
    if (c == ' ') {
      TPDAUIEngineElementButton* space = Keyboard().spaceKey;
      if (space == nullptr || !space->enabled) return false;
      space->RaiseCommand(space->onCommand.c_str(), 0, 0, false);
      return true;
    }
    for (TPDAUIEngineElementButton* k : Keys()) {
      if (KeyChar(k) != static_cast<unsigned char>(c) || !k->enabled) continue;
      k->RaiseCommand(k->onCommand.c_str(), 0, 0, false);
      return true;
    }
    return false;
  }
  bool PressBack() {
    TPDAUIEngineElementButton* back = Keyboard().backKey;
    if (back == nullptr || !back->enabled) return false;
    back->RaiseCommand(back->onCommand.c_str(), 0, 0, false);
    return true;
  }
  uint8_t Send(TPDAUIEngineElementPage& p, char const* text) {
    TPDAUIEngineCommand c(&p, text);
    p.OnCommand(&c);
    return c.handled;
  }
  std::string Field() { return page_->txtValue->value.c_str(); }
  std::vector<std::string> Rows() {
    std::vector<std::string> r;
    for (int32_t i = 0; i < page_->ltbResult->items.Count(); ++i) r.push_back(page_->ltbResult->items[i].text.c_str());
    return r;
  }
  // The lister's place names that begin with the prefix.
  static std::vector<std::string> PlacesWith(std::string const& prefix) {
    std::vector<std::string> r;
    for (std::string const& p : Lister().places) {
      if (p.compare(0, prefix.size(), prefix) == 0) r.push_back(p);
    }
    return r;
  }
  // Types a city until at most ten places share the prefix, then takes the row of that city.
  void TakeCity(std::string const& key) {
    std::string typed;
    for (char c : key) {
      if (PlacesWith(typed).size() <= 10 && !typed.empty()) break;
      ASSERT_TRUE(Press(c)) << typed << " + " << c;
      typed += c;
    }
    int row = -1;
    for (int32_t i = 0; i < page_->results.Count(); ++i) {
      TGeoCode const& g = page_->results[i];
      if (Folded(g.barrio.IsEmpty() ? g.ciudad.c_str() : g.barrio.c_str()) == key && g.barrio.IsEmpty()) row = i;
    }
    ASSERT_GE(row, 0) << key;
    page_->ltbResult->selectedIndex = row;
    page_->ltbResult->RaiseCommand(page_->ltbResult->onCommand.c_str(), 0, 0, false);
    ASSERT_EQ(page_->stage, TPageMenuAddress::kStageStreet);
  }

  std::unique_ptr<OpenerPage> base_;
  std::unique_ptr<TPageMenuAddress> page_;
};

// Every place of the extract typed key by key: after each letter exactly the keys of the letters that
// continue one of the lister's names stay enabled, and once ten or fewer names share the typed text the
// place is listed. Deleting back to an empty field enables every key and shows the recent cities.
TEST_F(AddressPages, EveryPlaceOfTheExtractIsTypedKeyByKey) {
  ASSERT_GT(Lister().places.size(), 50u);
  TPageMenuAddress& p = Open(TPageMenuAddress::kModeNavigate);
  ASSERT_FALSE(Keys().empty());
  std::set<char16_t> keyboard;
  for (TPDAUIEngineElementButton* k : Keys()) keyboard.insert(KeyChar(k));
  int listed = 0;
  for (std::string const& key : Lister().places) {
    SCOPED_TRACE(key);
    std::string typed;
    bool blocked = false;
    for (size_t i = 0; i < key.size() && !(PlacesWith(typed).size() <= 10 && !typed.empty()); ++i) {
      if (!Press(key[i])) {
        // Only a character the keyboard has no key for (a digit or a sign) stops the typing.
        EXPECT_EQ(keyboard.count(static_cast<unsigned char>(key[i])), 0u) << typed << " + " << key[i];
        blocked = true;
        break;
      }
      typed += key[i];
      EXPECT_EQ(Field(), typed);
      std::set<char16_t> expected;
      for (std::string const& n : PlacesWith(typed)) {
        char16_t const next = n.size() > typed.size() ? static_cast<unsigned char>(n[typed.size()]) : 0;
        if (keyboard.count(next) != 0) expected.insert(next);
      }
      EXPECT_EQ(EnabledKeys(), expected) << typed;
    }
    if (!blocked) {
      bool found = false;
      for (int32_t r = 0; r < p.results.Count(); ++r) {
        TGeoCode const& g = p.results[r];
        found = found || Folded(g.barrio.IsEmpty() ? g.ciudad.c_str() : g.barrio.c_str()) == key;
      }
      EXPECT_TRUE(found) << typed;
      listed += found ? 1 : 0;
      EXPECT_EQ(Rows().size(), static_cast<size_t>(p.results.Count()));
    }
    while (!Field().empty()) ASSERT_TRUE(PressBack()) << Field();
    EXPECT_TRUE(EveryKeyEnabled());
    EXPECT_FALSE(Keyboard().backKey->enabled);
    EXPECT_TRUE(Rows().empty()) << "no recent city was chosen";
  }
  EXPECT_GT(listed, 50);
}

}  // namespace
