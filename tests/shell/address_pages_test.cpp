// The address pages over the real engine and the Andorra map with its address index, keys pressed on
// the page's own keyboard: cities typed key by key against what the lister reads from the extract,
// streets, house numbers and crossing streets, the recent cities, the way back, the deliveries, the
// country page, the engine's place request and the dispatcher's rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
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
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/page_classes.h"
#include "engine/base/code_pages.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/mapa.h"
#include "engine/viewer/map_cursor.h"
#include "engine/elements/baliza.h"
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
    base_ = quorv_test::PushPageBelow<OpenerPage>(*app_->toolkit);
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
    for (std::string const& e : RecentCities()) recent.Saca_Archivo(e.c_str());
  }
  // The stored entries, newest first.
  void SetRecentCities(std::vector<std::string> const& newestFirst) {
    ClearRecentCities();
    TConfigRecent& recent = app_->engine.config->Recent_Cities;
    for (auto e = newestFirst.rbegin(); e != newestFirst.rend(); ++e) recent.Nuevo_Archivo(e->c_str());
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
  // The letter of the first enabled key that has one; 0 when none has.
  char FirstEnabledKey() {
    char next = 0;
    for (TPDAUIEngineElementButton* k : Keys()) {
      if (k->enabled && next == 0) next = static_cast<char>(KeyChar(k));
    }
    return next;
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


// The lister's streets of a city (folded), as the page lists them.
std::vector<std::string> StreetsOf(char const* city) {
  std::vector<std::string> r;
  for (auto const& [c, street] : Lister().streets) {
    if (Folded(c) == Folded(city)) r.push_back(Folded(street));
  }
  return r;
}

// A letter the keyboard shows that begins no place of the extract.
char LetterStartingNoPlace() {
  std::set<char> first;
  for (std::string const& p : Lister().places) first.insert(p[0]);
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (first.count(c) == 0) return c;
  }
  return 0;
}

// A letter that starts no place is refused whether it comes from a key or the hardware keyboard: the
// field and the list stay as they were and the command counts as not handled. A letter after a known
// prefix that continues no name is refused the same way.
TEST_F(AddressPages, ALetterThatContinuesNoNameIsRefused) {
  char const none = LetterStartingNoPlace();
  ASSERT_NE(none, 0);
  TPageMenuAddress& p = Open(TPageMenuAddress::kModeNavigate);
  std::vector<std::string> const before = Rows();
  std::string const key = "key" + std::to_string(static_cast<int>(none));
  EXPECT_EQ(Send(p, key.c_str()), 0);
  EXPECT_EQ(Field(), "");
  EXPECT_EQ(Rows(), before);

  ASSERT_TRUE(Press('O'));
  std::vector<std::string> const afterO = Rows();
  std::set<char> next;
  for (std::string const& n : PlacesWith("O")) next.insert(n.size() > 1 ? n[1] : 0);
  char refused = 0;
  for (char c = 'A'; c <= 'Z' && refused == 0; ++c) {
    if (next.count(c) == 0) refused = c;
  }
  ASSERT_NE(refused, 0);
  // The hardware keyboard's path: the character reaches the field, and the page takes it back.
  bool handled = false;
  p.OnChar(refused, handled, 0, 0);
  EXPECT_EQ(Field(), "O");
  EXPECT_EQ(Rows(), afterO);
  // A continuing letter typed on the hardware keyboard is kept, with the keys enabled for it.
  char const good = *next.begin() != 0 ? *next.begin() : *std::next(next.begin());
  p.OnChar(good, handled, 0, 0);
  EXPECT_EQ(Field(), std::string("O") + good);
}

// Choosing a city stores it at the front of "Recent_Cities"; the same city again moves to the front
// without a second entry; the list keeps ten entries. Deleting the city field shows them, newest first.
TEST_F(AddressPages, ChosenCitiesBecomeTheRecentCities) {
  std::vector<std::string> old;
  for (int i = 0; i < 9; ++i) old.push_back("Andorra\\OLD" + std::to_string(i) + "\\1");
  SetRecentCities(old);
  struct Step {
    char const* city;
    char const* front;
    size_t count;
  } const steps[] = {{"ORDINO", "ORDINO", 10}, {"CANILLO", "CANILLO", 10}, {"ORDINO", "ORDINO", 10}};
  std::vector<std::string> last;
  for (Step const& s : steps) {
    SCOPED_TRACE(s.city);
    TPageMenuAddress& p = Open(TPageMenuAddress::kModeReturnToOpener);
    TakeCity(s.city);
    last = RecentCities();
    ASSERT_EQ(last.size(), s.count);
    EXPECT_EQ(last[0], TPageMenuAddress::RecentCityEntry(p.address).c_str());
    TGeoCode back;
    TPageMenuAddress::RecentCityFromEntry(DString(last[0].c_str()), back);
    EXPECT_EQ(Folded(back.ciudad.c_str()), s.front);
    EXPECT_STREQ(back.pais.c_str(), p.address.pais.c_str());
    EXPECT_EQ(back.indice_area, p.address.indice_area);
    EXPECT_GT(back.indice_area, 0);
  }
  // Ordino moved to the front, Canillo behind it, and the oldest stored entries went.
  ASSERT_EQ(last.size(), 10u);
  TGeoCode second;
  TPageMenuAddress::RecentCityFromEntry(DString(last[1].c_str()), second);
  EXPECT_EQ(Folded(second.ciudad.c_str()), "CANILLO");
  EXPECT_EQ(last[2], "Andorra\\OLD0\\1");
  EXPECT_EQ(last[9], "Andorra\\OLD7\\1");

  // Back in the city stage, an emptied field lists them in that order.
  TPageMenuAddress& p = Open(TPageMenuAddress::kModeReturnToOpener);
  ASSERT_TRUE(Press('E'));
  ASSERT_TRUE(PressBack());
  std::vector<std::string> const rows = Rows();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(Folded(rows[0]).compare(0, 6, "ORDINO"), 0) << rows[0];
  EXPECT_EQ(Folded(rows[1]).compare(0, 7, "CANILLO"), 0) << rows[1];
  EXPECT_EQ(rows[2], "OLD0");
  EXPECT_TRUE(EveryKeyEnabled());
  EXPECT_EQ(p.ltbResult->selectedIndex, 0);
}

// Entries as stored, well formed or not: each is still offered, read as far as it goes.
TEST_F(AddressPages, RecentCityEntriesAreReadAsFarAsTheyGo) {
  struct Case {
    char const* entry;
    char const* country;
    char const* city;
    int index;
    char const* postcode;
    char const* district;
    char const* further;
    char const* row;
  } const cases[] = {
      {"Escaldes-Engordany", "", "Escaldes-Engordany", -1, "", "", "", "Escaldes-Engordany"},
      {"Andorra\\Encamp\\7", "Andorra", "Encamp", 7, "", "", "", "Encamp"},
      {"Andorra\\Encamp\\7\\AD200", "Andorra", "Encamp", 7, "AD200", "", "", "Encamp (AD200)"},
      {"Andorra\\Canillo\\x9\\AD100\\El Tarter\\Canillo > El Tarter\\more\\words", "Andorra", "Canillo", 0, "AD100",
       "El Tarter", "Canillo > El Tarter", "El Tarter (Canillo, AD100)"},
      {"Andorra\\\\\\\\", "Andorra", "", 0, "", "", "", ""},
  };
  std::vector<std::string> entries;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.entry);
    TGeoCode g;
    TPageMenuAddress::RecentCityFromEntry(DString(c.entry), g);
    EXPECT_STREQ(g.pais.c_str(), c.country);
    EXPECT_STREQ(g.ciudad.c_str(), c.city);
    EXPECT_EQ(g.indice_area, c.index);
    EXPECT_STREQ(g.codigo_postal.c_str(), c.postcode);
    EXPECT_STREQ(g.barrio.c_str(), c.district);
    EXPECT_STREQ(g.ruta_area.c_str(), c.further);
    entries.push_back(c.entry);
  }
  SetRecentCities(entries);
  Open(TPageMenuAddress::kModeReturnToOpener);
  ASSERT_TRUE(Press('E'));
  ASSERT_TRUE(PressBack());
  std::vector<std::string> expected;
  for (Case const& c : cases) expected.push_back(c.row);
  EXPECT_EQ(Rows(), expected);
  // Nothing is rewritten until a city is chosen.
  ASSERT_EQ(RecentCities().size(), std::size(cases));
  EXPECT_EQ(RecentCities()[3], cases[3].entry);
}

// The counts: a beginning that too many names share is answered with the continuing letters alone
// (the index lists none of them), so the list empties and no count is shown while the field grows; a
// list shows "(rows/total)", here the crossing streets of the city's main street.
TEST_F(AddressPages, TheCountsOfASearch) {
  TPageMenuAddress& p = Open(TPageMenuAddress::kModeNavigate);
  ASSERT_TRUE(Press('E'));
  EXPECT_EQ(Field(), "E");
  EXPECT_GE(PlacesWith("E").size(), 10u);
  EXPECT_TRUE(Rows().empty());
  EXPECT_STREQ(p.lblResultCount->label.c_str(), "");
  EXPECT_FALSE(p.btnOk->enabled);
  EXPECT_FALSE(EveryKeyEnabled());
  ASSERT_TRUE(PressBack());
  TakeCity("ANDORRA LA VELLA");
  EXPECT_STREQ(p.lblResultCount->label.c_str(), "");
  for (char c : std::string("AVINGUDA MERITXELL")) {
    ASSERT_TRUE(Press(c)) << Field() << " + " << c;
    if (p.results.Count() > 0 && Folded(p.results[0].calle.c_str()) == "AVINGUDA MERITXELL") break;
  }
  ASSERT_GT(p.results.Count(), 0);
  ASSERT_EQ(Folded(p.results[0].calle.c_str()), "AVINGUDA MERITXELL");
  std::string const streets = "(" + std::to_string(p.results.Count()) + "/" + std::to_string(p.results.Count()) + ")";
  EXPECT_STREQ(p.lblResultCount->label.c_str(), streets.c_str());
  Send(p, "ok");
  ASSERT_EQ(p.stage, TPageMenuAddress::kStageNumber);
  EXPECT_STREQ(p.lblResultCount->label.c_str(), "");
  Send(p, "chooseIntersection");
  ASSERT_GT(p.results.Count(), 1);
  EXPECT_EQ(Rows().size(), static_cast<size_t>(p.results.Count()));
  std::string const crossings = "(" + std::to_string(p.results.Count()) + "/" + std::to_string(p.results.Count()) + ")";
  EXPECT_STREQ(p.lblResultCount->label.c_str(), crossings.c_str());
  EXPECT_EQ(p.ltbResult->selectedIndex, 0);
  EXPECT_FALSE(Keyboard().backKey->enabled);
}

// City, street, house number: a street of the extract is found and taken; the number stage ignores
// letters, an empty field gives 0; the crossing streets of the street are offered and one is taken.
TEST_F(AddressPages, StreetNumberAndCrossingStreet) {
  TPageMenuAddress& p = Open(TPageMenuAddress::kModeReturnToOpener);
  p.reply = TPDAUIEngineCommand(nullptr, "addressChosen");
  TakeCity("ANDORRA LA VELLA");
  EXPECT_FALSE(p.lblTitle->visible);
  EXPECT_EQ(Folded(p.lblSubTitle->label.c_str()), "ANDORRA LA VELLA");
  EXPECT_FALSE(p.btnChooseCountry->enabled);
  std::vector<std::string> const streets = StreetsOf("Andorra la Vella");
  ASSERT_FALSE(streets.empty());
  std::string street;
  for (std::string const& s : streets) {
    if (s.find("MERITXELL") != std::string::npos) street = s;
  }
  ASSERT_FALSE(street.empty());
  // Typed key by key until the street is among the rows.
  int row = -1;
  for (size_t i = 0; i < street.size() && row < 0; ++i) {
    ASSERT_TRUE(Press(street[i])) << street.substr(0, i) << " + " << street[i];
    for (int32_t r = 0; r < p.results.Count(); ++r) {
      if (Folded(p.results[r].calle.c_str()) == street) row = r;
    }
  }
  ASSERT_GE(row, 0) << street;
  p.ltbResult->selectedIndex = row;
  Send(p, "ok");
  ASSERT_EQ(p.stage, TPageMenuAddress::kStageNumber);
  EXPECT_EQ(Folded(p.lblStreet->label.c_str()), street);
  EXPECT_TRUE(p.boxChooseIntersection->visible);
  EXPECT_FALSE(p.ltbResult->visible);
  EXPECT_TRUE(p.txtValue->onlyAcceptKeyCharNumbers);

  struct Key {
    char const* command;
    char const* field;
    int number;
  } const keys[] = {{"key65", "", 0}, {"key49", "1", 1}, {"key50", "12", 12}, {"space", "12", 12},
                    {"key88", "12", 12}, {"back", "1", 1},   {"back", "", 0},    {"key55", "7", 7}};
  for (Key const& k : keys) {
    SCOPED_TRACE(k.command);
    Send(p, k.command);
    EXPECT_EQ(Field(), k.field);
    EXPECT_EQ(p.address.numero_portal, k.number);
    EXPECT_TRUE(p.btnOk->enabled);
    EXPECT_EQ(Keyboard().backKey->enabled, Field() != "");
  }

  Send(p, "chooseIntersection");
  ASSERT_EQ(p.stage, TPageMenuAddress::kStageCrossing);
  ASSERT_GT(p.results.Count(), 0);
  for (int32_t r = 0; r < p.results.Count(); ++r) {
    EXPECT_EQ(Folded(p.results[r].calle_cruce.c_str()), street);
    EXPECT_NE(Folded(p.results[r].calle.c_str()), street);
  }
  EXPECT_EQ(Rows().size(), static_cast<size_t>(p.results.Count()));
  // Typing a crossing street's letters searches the crossings of the same street.
  char letter = 0;
  for (TPDAUIEngineElementButton* k : Keys()) {
    if (k->enabled && letter == 0) letter = static_cast<char>(KeyChar(k));
  }
  ASSERT_NE(letter, 0);
  ASSERT_TRUE(Press(letter));
  ASSERT_GT(p.results.Count(), 0);
  for (int32_t r = 0; r < p.results.Count(); ++r) {
    EXPECT_EQ(Folded(p.results[r].calle_cruce.c_str()), street);
    EXPECT_NE(Folded(p.results[r].calle.c_str()).find(letter), std::string::npos);
  }
  EXPECT_FALSE(p.btnOk->enabled);
  std::string const crossing = p.results[0].calle.c_str();
  Send(p, "resultListElementSelected");
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.result, 1);
  ASSERT_TRUE(app_->toolkit->ClosePage(&p, false));
  auto const reply = std::find(base_->replies.begin(), base_->replies.end(), "addressChosen");
  ASSERT_NE(reply, base_->replies.end());
  EXPECT_EQ(base_->results[static_cast<size_t>(reply - base_->replies.begin())], 1);
  EXPECT_EQ(std::count(base_->replies.begin(), base_->replies.end(), "addressChosen"), 1);
  EXPECT_STREQ(base_->delivered.calle.c_str(), crossing.c_str());
  EXPECT_EQ(base_->delivered.tipo, TGeoCode::kTipoOrdinario);
}

// "cancel" walks back one stage at a time, typing the saved texts again, and closes in the city stage.
TEST_F(AddressPages, CancelWalksBackStageByStage) {
  TPageMenuAddress& p = Open(TPageMenuAddress::kModeReturnToOpener);
  TakeCity("ORDINO");
  ASSERT_FALSE(Keys().empty());
  // Any street letter the index offers, then one more.
  for (int n = 0; n < 2; ++n) {
    char const next = FirstEnabledKey();
    ASSERT_NE(next, 0);
    ASSERT_TRUE(Press(next));
  }
  ASSERT_GT(p.results.Count(), 0);
  std::string const streetText = Field();
  std::vector<std::string> const streetRows = Rows();
  Send(p, "ok");
  ASSERT_EQ(p.stage, TPageMenuAddress::kStageNumber);

  Send(p, "cancel");
  EXPECT_EQ(p.stage, TPageMenuAddress::kStageStreet);
  EXPECT_EQ(Field(), streetText);
  EXPECT_EQ(Rows(), streetRows);
  EXPECT_EQ(p.focused, p.txtValue);
  Send(p, "chooseIntersection");
  ASSERT_EQ(p.stage, TPageMenuAddress::kStageCrossing);
  Send(p, "cancel");
  EXPECT_EQ(p.stage, TPageMenuAddress::kStageStreet);
  EXPECT_EQ(Field(), streetText);

  Send(p, "cancel");
  EXPECT_EQ(p.stage, TPageMenuAddress::kStageCity);
  EXPECT_EQ(Field(), p.savedCityText.c_str());
  EXPECT_FALSE(Field().empty());
  EXPECT_TRUE(p.lblTitle->visible);
  EXPECT_STREQ(p.lblTitle->label.c_str(), "Where to?");
  EXPECT_FALSE(p.closed);
  Send(p, "cancel");
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.result, 0);
}

// Escape cancels, Enter takes the first row in the city stage and accepts in the number stage.
TEST_F(AddressPages, KeysOfTheHardwareKeyboard) {
  TPageMenuAddress& p = Open(TPageMenuAddress::kModeReturnToOpener);
  bool handled = false;
  p.OnChar('O', handled, 0, 0);
  p.OnChar('R', handled, 0, 0);
  EXPECT_EQ(Field(), "OR");
  p.OnKeyDown(8, handled);
  EXPECT_EQ(Field(), "O");
  p.OnChar('R', handled, 0, 0);
  p.OnChar('D', handled, 0, 0);
  ASSERT_GT(p.results.Count(), 0);
  handled = false;
  p.OnKeyDown(13, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(p.stage, TPageMenuAddress::kStageStreet);
  handled = false;
  p.OnKeyUp(27, handled, 0);
  EXPECT_TRUE(handled);
  EXPECT_EQ(p.stage, TPageMenuAddress::kStageCity);
  handled = false;
  p.OnKeyUp(27, handled, 0);
  EXPECT_TRUE(p.closed);
}

class AddressDeliveries : public AddressPages {
 protected:
  void ToNumber(TPageMenuAddress& p) {
    TakeCity("ORDINO");
    char const next = FirstEnabledKey();
    ASSERT_NE(next, 0);
    ASSERT_TRUE(Press(next));
    ASSERT_GT(p.results.Count(), 0);
    Send(p, "ok");
    ASSERT_EQ(p.stage, TPageMenuAddress::kStageNumber);
    Send(p, "key51");
    ASSERT_EQ(p.address.numero_portal, 3);
  }
  int32_t& Pending() { return Viewer().tipo_pendiente; }
};

// Each mode delivers the address its own way; the engine's place request is answered only in mode 2.
TEST_F(AddressDeliveries, EachModeDeliversTheAddressItsWay) {
  int const modes[] = {TPageMenuAddress::kModeNavigate, TPageMenuAddress::kModeHome,
                       TPageMenuAddress::kModeEngineRequest, TPageMenuAddress::kModeReturnToOpener,
                       TPageMenuAddress::kModeShowOnMap};
  for (int mode : modes) {
    SCOPED_TRACE(mode);
    TPageMenuAddress& p = Open(mode);
    ToNumber(p);
    if (HasFatalFailure()) return;
    Pending() = TVisor_QuorvGPSPocket::kPeticionGeocode;
    Viewer().coordenada_elegida = TPuntoCoord();
    Send(p, "ok");
    EXPECT_EQ(p.address.tipo, TGeoCode::kTipoOrdinario);
    // Where the engine places the address (street and number).
    TGeoCode placed = p.address;
    ASSERT_TRUE(app_->engine.ReCalcula_Coord_Geocode(placed));
    TPuntoCoord const at = placed.posicion;
    ASSERT_TRUE(at.Is_Plausible());
    switch (mode) {
      case TPageMenuAddress::kModeNavigate: {
        // The journey's target: the recent destination the viewer heads for.
        TBaliza* target = app_->engine.datos->flota.Get_Last_Historic();
        ASSERT_NE(target, nullptr);
        EXPECT_LT(target->posicion.Distance(at, 1), 1.0);
        break;
      }
      case TPageMenuAddress::kModeHome: {
        TGeoCode* home = app_->engine.GetHomeGeocode();
        ASSERT_NE(home, nullptr);
        EXPECT_STREQ(home->calle.c_str(), p.address.calle.c_str());
        EXPECT_LT(home->posicion.Distance(at, 1), 1.0);
        break;
      }
      case TPageMenuAddress::kModeEngineRequest:
        ASSERT_TRUE(Viewer().coordenada_elegida.Rellenado());
        EXPECT_LT(Viewer().coordenada_elegida.Distance(at, 1), 1.0);
        break;
      default:
        break;
    }
    EXPECT_EQ(Pending(), mode == TPageMenuAddress::kModeEngineRequest ? 0 : TVisor_QuorvGPSPocket::kPeticionGeocode);
    if (mode == TPageMenuAddress::kModeShowOnMap) {
      // The show-in-map page over the address page, which stays open and is the selected element.
      EXPECT_FALSE(p.closed);
      auto* shown = dynamic_cast<TPageShowInMap*>(app_->toolkit->pages.back());
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->element, &p.address);
      EXPECT_TRUE(p.address.posicion.Is_Plausible());
      EXPECT_EQ(Viewer().estado, TVisor_QuorvGPS_Comun::kEstadoEligePosicion2);
      Send(*app_->toolkit->pages.back(), "cancel");
      app_->toolkit->RemoveClosedPages();
      ASSERT_EQ(app_->toolkit->pages.back(), &p);
      app_->engine.datos->seleccionado = &p.address;
      // Once the address page goes, nothing refers to its address any more.
      Send(p, "cancel");
      Send(p, "cancel");
      Send(p, "cancel");
      ASSERT_TRUE(p.closed);
      ASSERT_TRUE(app_->toolkit->ClosePage(&p, false));
      EXPECT_EQ(app_->engine.datos->seleccionado, nullptr);
      EXPECT_NE(Viewer().seleccionado, &p.address);
    } else {
      EXPECT_TRUE(p.closed);
      EXPECT_EQ(p.result, 1);
      app_->toolkit->ClosePage(&p, false);
    }
    Pending() = 0;
  }
}

// "cancel" in the city stage closes with 0 in every mode, and answers the engine's place request (0)
// only in the mode a place request opened.
TEST_F(AddressDeliveries, CancelAnswersOnlyTheEnginesOwnRequest) {
  for (int mode : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(mode);
    TPageMenuAddress& p = Open(mode);
    Pending() = TVisor_QuorvGPSPocket::kPeticionGeocode;
    Send(p, "cancel");
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(Pending(), mode == 2 ? 0 : TVisor_QuorvGPSPocket::kPeticionGeocode);
    app_->toolkit->ClosePage(&p, false);
    Pending() = 0;
  }
}

// The engine's place request by its flags, tested in order: the address page answers 0x1, and 0x10 when
// no other flag is set; the other flags belong to other pages, and no flag opens nothing.
TEST_F(AddressDeliveries, ThePlaceRequestOpensThePageItsFlagsName) {
  struct Case {
    int flags;
    int mode;
  } const cases[] = {{0x1, 2}, {0x11, 2}, {0x3, 2}, {0x10, 5}, {0x12, -1}, {0x4, -1}, {0x18, -1}, {0x0, -1}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.flags);
    size_t const before = app_->toolkit->pages.size();
    app_->ShowAskGeoCode("Destination", c.flags, "");
    if (c.mode < 0) {
      EXPECT_EQ(app_->toolkit->pages.size(), before);
      continue;
    }
    ASSERT_EQ(app_->toolkit->pages.size(), before + 1);
    auto* p = dynamic_cast<TPageMenuAddress*>(app_->toolkit->pages.back());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mode, c.mode);
    EXPECT_STREQ(p->lblTitle->label.c_str(), "Destination");
    p->Close(0);
    app_->toolkit->RemoveClosedPages();
  }
}

// The dispatcher's rows: the address page to navigate (272) or set home (278) over the routing map,
// the choose-on-map page titled with the command's name to navigate (275) or set home (279).
TEST_F(AddressDeliveries, TheDispatcherOpensTheAddressAndMapPages) {
  ASSERT_TRUE(app_->engine.Carga_Mapa_Vectorial_Routing(3, nullptr)) << "the Andorra map routes";
  struct Case {
    int command;
    bool address;
    int mode;
  } const cases[] = {{272, true, 0}, {278, true, 1}, {275, false, 0}, {279, false, 1}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.command);
    app_->ExecuteCommand(c.command, nullptr);
    TPDAUIEngineElementPage* top = app_->toolkit->pages.back();
    if (c.address) {
      auto* p = dynamic_cast<TPageMenuAddress*>(top);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->mode, c.mode);
      EXPECT_STREQ(p->title.c_str(), "");
    } else {
      auto* p = dynamic_cast<TPageMenuChooseWithMap*>(top);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->mode, c.mode);
      DString name;
      NomComanda(static_cast<TComandasQuorvGPS>(c.command), name);
      EXPECT_STREQ(p->lblTitle->label.c_str(), name.c_str());
      EXPECT_FALSE(name.IsEmpty());
    }
    top->Close(0);
    app_->toolkit->RemoveClosedPages();
    Viewer().SetEstado(0);
  }
}

// The country button: hidden while the address data lists no country to choose; once it does, it
// shows the search country and opens the country page, whose "ok" is enabled only for another row; a
// country the engine refuses leaves the address page as it was, an accepted one starts it again.
TEST_F(AddressDeliveries, TheSearchCountryIsChosenOnTheCountryPage) {
  ASSERT_EQ(app_->engine.GetAdvGeocodingCaps() & 2, 0);
  {
    TPageMenuAddress& p = Open(TPageMenuAddress::kModeNavigate);
    EXPECT_FALSE(p.btnChooseCountry->visible);
    EXPECT_TRUE(p.address.pais.IsEmpty());
    app_->toolkit->pages.pop_back();
  }
  TMapa* map = app_->engine.datos->maps.Find_Map_By_Country(DString("Andorra"));
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->Vector_Map, nullptr);
  app_->engine.datos->indice->Add_Countries_From(*map->Vector_Map, map->nom);
  ASSERT_NE(app_->engine.GetAdvGeocodingCaps() & 2, 0);
  Vector<DString> names(4, 4);
  int32_t current = -1;
  ASSERT_TRUE(app_->engine.GetCountryList(names, current));
  ASSERT_GT(names.Count(), 0);
  std::string const country = names[current < 0 ? 0 : current].c_str();

  TPageMenuAddress& p = Open(TPageMenuAddress::kModeNavigate);
  EXPECT_TRUE(p.btnChooseCountry->visible);
  EXPECT_TRUE(p.btnChooseCountry->enabled);
  EXPECT_EQ(p.btnChooseCountry->label.c_str(), country);
  ASSERT_TRUE(Press('O'));
  Send(p, "chooseCountry");
  auto* chooser = dynamic_cast<TPageChooseCountry*>(app_->toolkit->pages.back());
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->lstItems->items.Count(), names.Count());
  EXPECT_EQ(chooser->openingIndex, current < 0 ? -1 : current);
  EXPECT_FALSE(chooser->btnOk->enabled);
  for (int32_t i = 0; i < names.Count(); ++i) EXPECT_EQ(chooser->lstItems->items[i].checked, i == current);
  // A second country of the list (one the engine does not know).
  chooser->lstItems->AddItem(TPDAUIEngineElementListBox::ListBoxItem("Atlantis", nullptr, nullptr));
  int const atlantis = chooser->lstItems->items.Count() - 1;
  chooser->lstItems->selectedIndex = atlantis;
  Send(*chooser, "listBoxElementSelectedIndexChanged");
  EXPECT_TRUE(chooser->btnOk->enabled);
  EXPECT_TRUE(chooser->lstItems->items[atlantis].checked);
  for (int32_t i = 0; i < atlantis; ++i) EXPECT_FALSE(chooser->lstItems->items[i].checked);
  chooser->lstItems->selectedIndex = current < 0 ? 0 : current;
  Send(*chooser, "listBoxElementSelectedIndexChanged");
  EXPECT_EQ(chooser->btnOk->enabled, current < 0);
  chooser->lstItems->selectedIndex = atlantis;
  Send(*chooser, "listBoxElementSelectedIndexChanged");
  Send(*chooser, "ok");
  ASSERT_TRUE(chooser->closed);
  app_->toolkit->RemoveClosedPages();
  ASSERT_EQ(app_->toolkit->pages.back(), &p);
  // Refused: as it was.
  EXPECT_EQ(Field(), "O");
  EXPECT_EQ(p.address.pais.c_str(), country);
  EXPECT_STREQ(TConfig::Global().DefaultCountry.c_str(), "Andorra");

  // Accepted: the city stage again, empty, in the chosen country.
  Send(p, "chooseCountry");
  chooser = dynamic_cast<TPageChooseCountry*>(app_->toolkit->pages.back());
  ASSERT_NE(chooser, nullptr);
  chooser->lstItems->selectedIndex = current < 0 ? 0 : current;
  Send(*chooser, "ok");
  app_->toolkit->RemoveClosedPages();
  ASSERT_EQ(app_->toolkit->pages.back(), &p);
  EXPECT_EQ(Field(), "");
  EXPECT_EQ(p.stage, TPageMenuAddress::kStageCity);
  EXPECT_EQ(p.address.pais.c_str(), country);
  EXPECT_EQ(p.btnChooseCountry->label.c_str(), country);
  // "cancel" on the country page changes nothing.
  ASSERT_TRUE(Press('O'));
  Send(p, "chooseCountry");
  chooser = dynamic_cast<TPageChooseCountry*>(app_->toolkit->pages.back());
  ASSERT_NE(chooser, nullptr);
  Send(*chooser, "cancel");
  app_->toolkit->RemoveClosedPages();
  EXPECT_EQ(Field(), "O");
}

// ---- The choose-on-map page ----

class ChooseOnMap : public quorv_test::MapAppFixture {
 protected:
  void SetUp() override {
    MapAppFixture::SetUp();
    if (HasFatalFailure()) return;
    base_ = quorv_test::PushPageBelow(*app_->toolkit);
  }
  void TearDown() override {
    if (app_ != nullptr) app_->toolkit->pages.clear();
    page_.reset();
    base_.reset();
    MapAppFixture::TearDown();
  }
  TPageMenuChooseWithMap& Open(int mode) {
    page_ = std::make_unique<TPageMenuChooseWithMap>(app_.get(), "Pick a place", mode);
    page_->modal = true;
    app_->toolkit->ShowPage(page_.get(), nullptr);
    return *page_;
  }
  void Send(char const* text) {
    TPDAUIEngineCommand c(page_.get(), text);
    page_->OnCommand(&c);
  }
  // Taps the map at points of a grid until one shows a street; false when none does.
  bool TapAStreet() {
    TPageMenuChooseWithMap& p = *page_;
    for (int y = 10; y < p.mapGadget->height - 10; y += 12) {
      for (int x = 10; x < p.mapGadget->width - 10; x += 12) {
        p.mapGadget->OnMouseDown(x, y, 0, 0, 0);
        bool handled = false;
        p.mapGadget->OnMouseUp(x, y, 0, handled);
        std::string const shown = p.lblPosition->label.c_str();
        if (!shown.empty() && shown != "..." && shown.compare(0, 3, "...") != 0) return true;
      }
    }
    return false;
  }
  std::unique_ptr<TPDAUIEngineElementPage> base_;
  std::unique_ptr<TPageMenuChooseWithMap> page_;
};

// A tap on a street shows its name (and the house number when one is known) and enables "ok"; before
// any tap no position is given, "ok" stays disabled and does nothing. "ok" delivers by the mode, and
// the viewer is in its position-choosing state only while the page is open.
TEST_F(ChooseOnMap, ATapOnAStreetShowsItAndOkDeliversByMode) {
  std::set<std::string> streets;
  for (auto const& [city, street] : Lister().streets) streets.insert(Folded(street));
  for (int mode : {TPageMenuChooseWithMap::kModeNavigate, TPageMenuChooseWithMap::kModeHome,
                   TPageMenuChooseWithMap::kModeReturn}) {
    SCOPED_TRACE(mode);
    Viewer().posicion_seleccionada = TGeoCode();
    TPageMenuChooseWithMap& p = Open(mode);
    EXPECT_EQ(Viewer().estado, TVisor_QuorvGPS_Comun::kEstadoEligePosicion);
    EXPECT_STREQ(p.lblTitle->label.c_str(), "Pick a place");
    EXPECT_FALSE(p.arrowMode);
    EXPECT_TRUE(RedrawnForEngine(&p));
    Send("coordSelected");
    EXPECT_FALSE(p.btnOk->enabled);
    Send("ok");
    EXPECT_FALSE(p.closed);
    ASSERT_TRUE(TapAStreet());
    EXPECT_TRUE(p.btnOk->enabled);
    std::string const shown = p.lblPosition->label.c_str();
    std::string const street = shown.substr(0, shown.find(", "));
    EXPECT_EQ(streets.count(Folded(street)), 1u) << shown;
    if (p.place.numero_portal != -1) {
      EXPECT_EQ(shown, street + ", " + std::to_string(p.place.numero_portal));
    } else {
      EXPECT_EQ(shown, street);
    }
    TPuntoCoord const at = p.place.posicion;
    ASSERT_TRUE(at.Is_Plausible());
    TGeoCode* homeBefore = app_->engine.GetHomeGeocode();
    std::string const homeStreetBefore = homeBefore != nullptr ? homeBefore->calle.c_str() : "";
    Send("ok");
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.place.tipo, 2);
    EXPECT_EQ(Viewer().estado, 0);
    if (mode == TPageMenuChooseWithMap::kModeNavigate) {
      TBaliza* target = app_->engine.datos->flota.Get_Last_Historic();
      ASSERT_NE(target, nullptr);
      EXPECT_LT(target->posicion.Distance(at, 1), 1.0);
    }
    if (mode == TPageMenuChooseWithMap::kModeHome) {
      TGeoCode* home = app_->engine.GetHomeGeocode();
      ASSERT_NE(home, nullptr);
      EXPECT_STREQ(home->calle.c_str(), p.place.calle.c_str());
    }
    if (mode == TPageMenuChooseWithMap::kModeReturn) {
      TGeoCode* home = app_->engine.GetHomeGeocode();
      EXPECT_EQ(home != nullptr ? std::string(home->calle.c_str()) : std::string(), homeStreetBefore);
    }
    app_->toolkit->pages.pop_back();
  }
}

// Without a touch screen the arrow cursor is on: "moveCenter" picks the point under the cursor and
// accepts it; a move picks the point the cursor is over after the map moved; the first "cancel" only
// leaves the arrow mode, the second closes.
TEST_F(ChooseOnMap, TheArrowCursorOfADeviceWithoutTouchScreen) {
  toolkit_->touchScreen = false;
  {
    TPageMenuChooseWithMap& p = Open(TPageMenuChooseWithMap::kModeReturn);
    EXPECT_TRUE(p.arrowMode);
    ASSERT_NE(Viewer().cursor_mapa, nullptr);
    EXPECT_TRUE(Viewer().cursor_mapa->activo);
    Send("moveCenter");
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.result, 1);
    // The address found there may carry the street's own point, a few metres off.
    EXPECT_LT(p.place.posicion.Distance(Viewer().cursor_mapa->coordenada, 1), 30.0);
    EXPECT_EQ(Viewer().estado, 0);
    app_->toolkit->pages.pop_back();
  }
  {
    TPageMenuChooseWithMap& p = Open(TPageMenuChooseWithMap::kModeReturn);
    ASSERT_TRUE(p.arrowMode);
    Send("moveMapLeft");
    EXPECT_TRUE(p.btnOk->enabled);
    // The address found there may carry the street's own point, a few metres off.
    EXPECT_LT(p.place.posicion.Distance(Viewer().cursor_mapa->coordenada, 1), 30.0);
    Send("cancel");
    EXPECT_FALSE(p.closed);
    EXPECT_FALSE(p.arrowMode);
    EXPECT_FALSE(Viewer().cursor_mapa->activo);
    EXPECT_EQ(Viewer().estado, TVisor_QuorvGPS_Comun::kEstadoEligePosicion);
    Send("cancel");
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(Viewer().estado, 0);
    app_->toolkit->pages.pop_back();
  }
}

// The engine started without any map: the address pages need the routing map, so their commands show
// the warning box in their place; choosing on the map needs none.
class WithoutRoutingMap : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    MotorConVentana::SetUp();
    if (HasFatalFailure()) return;
    SetCallbackProcesosLentos(nullptr, nullptr);
    app_ = std::make_unique<quorv_test::MapApp>();
    auto* toolkit = new quorv_test::MapToolkit();
    app_->toolkit = toolkit;
    quorv_test::StartOnShippedSkin(*app_, *toolkit, ventana_);
    if (HasFatalFailure()) return;
    base_ = quorv_test::PushPageBelow(*toolkit);
  }
  void TearDown() override {
    if (app_ != nullptr) {
      std::vector<TPDAUIEngineElementPage*>& pages = app_->toolkit->pages;
      while (pages.size() > 1) {
        TPDAUIEngineElementPage* top = pages.back();
        pages.pop_back();
        top->Detach();
        delete top;
      }
      pages.clear();
    }
    app_.reset();
    base_.reset();
    MotorConVentana::TearDown();
  }
  std::unique_ptr<quorv_test::MapApp> app_;
  std::unique_ptr<TPDAUIEngineElementPage> base_;
};

TEST_F(WithoutRoutingMap, TheAddressCommandsShowTheWarning) {
  ASSERT_FALSE(app_->engine.Carga_Mapa_Vectorial_Routing(3, nullptr));
  for (int command : {272, 278}) {
    SCOPED_TRACE(command);
    TPDAUIEngineCommand reply(base_.get(), "afterAddress");
    app_->ExecuteCommand(command, &reply);
    auto* box = dynamic_cast<TPageMessageBox*>(app_->toolkit->pages.back());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->text.c_str(), app_->engine.Get_Idioma_Movingmap(105));
    EXPECT_STREQ(box->reply.command.c_str(), "afterAddress");
    box->Close(0);
    app_->toolkit->RemoveClosedPages();
  }
  app_->ExecuteCommand(275, nullptr);
  EXPECT_NE(dynamic_cast<TPageMenuChooseWithMap*>(app_->toolkit->pages.back()), nullptr);
  app_->toolkit->pages.back()->Close(0);
  app_->toolkit->RemoveClosedPages();
  app_->engine.visor->SetEstado(0);
}

}  // namespace
