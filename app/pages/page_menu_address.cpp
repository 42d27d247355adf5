#include "app/pages/page_menu_address.h"

#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_keyboard_box.h"
#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/pages/page_choose_country.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/code_pages.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

constexpr int kCommandShowSelected = 157;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
// A recent-city entry: country, city, city index, postcode, district and the further place text.
constexpr int kRecentCityWords = 6;
constexpr char kRecentSeparator[] = "\\";
constexpr char kPlaceholder[] = "...";

// The text without its last character (a whole UTF-8 sequence in a UTF-8 text).
DString WithoutLast(DString const& text) {
  std::string s = text.c_str();
  if (s.empty()) return text;
  size_t cut = s.size() - 1;
  if (text.GetCodepage() == TCodePages::kUtf8) {
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  }
  DString shorter = text.Mid(0, static_cast<int>(cut));
  shorter.SetCodepage(text.GetCodepage());
  return shorter;
}

// The last character of the text (its whole UTF-8 sequence), in the text's code page.
DString LastCharacter(DString const& text) {
  DString shorter = WithoutLast(text);
  int const from = shorter.strlen();
  DString last = text.Mid(from, text.strlen() - from);
  last.SetCodepage(text.GetCodepage());
  return last;
}

bool IsPlaceholder(DString const& text) { return text == kPlaceholder; }

void Show(TPDAUIEngineElement* e, bool shown) {
  if (e != nullptr) e->visible = shown;
}

void SetLabel(TPDAUIEngineElement* e, DString const& text) {
  if (e == nullptr) return;
  e->label = text;
  e->Invalidate();
}

}  // namespace

TPageMenuAddress::TPageMenuAddress(TTarvikApp* app, char const* t, int m)
    : TPDAUIEngineElementPage(app != nullptr ? app->toolkit : nullptr), application(app), mode(m),
      stage(kStageCity), results(5, 5, true), title(t) {}

TPageMenuAddress::~TPageMenuAddress() = default;

bool TPageMenuAddress::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                              TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageMenuAddress");
  lblTitle = FindElement("lblTitle", true);
  lblSubTitle = FindElement("lblSubTitle", true);
  lblStreet = FindElement("lblStreet", true);
  boxStreet = FindElement("boxStreet", true);
  lblValueTitle = FindElement("lblValueTitle", true);
  txtValue = dynamic_cast<TPDAUIEngineElementTextBox*>(FindElement("txtValue", true));
  lblValueDomain = FindElement("lblValueDomain", true);
  boxChooseIntersection = FindElement("boxChooseIntersection", true);
  ltbResult = dynamic_cast<TPDAUIEngineElementListBox*>(FindElement("ltbResult", true));
  lblResultCount = FindElement("lblResultCount", true);
  kbdKeyboardBox = dynamic_cast<TPDAUIEngineElementKeyboardBox*>(FindElement("kbdKeyboardBox", true));
  btnOk = FindElement("btnOk", true);
  btnCancel = FindElement("btnCancel", true);
  btnChooseCountry = FindElement("btnChooseCountry", true);
  imgChooseCountry = FindElement("imgChooseCountry", true);
  if (txtValue == nullptr || ltbResult == nullptr || kbdKeyboardBox == nullptr) return true;
  if (!title.IsEmpty() && lblTitle != nullptr) lblTitle->label = title;

  if (kbdKeyboardBox->capitalKey != nullptr) kbdKeyboardBox->capitalKey->visible = false;
  char16_t const* layout = application != nullptr ? application->engine.GetCountryMapKeyboard() : nullptr;
  if (layout != nullptr && layout[0] != 0 && engine != nullptr) {
    DString text;
    text.SetCodepage(engine->keyboardLetters.GetCodepage());
    text = layout;
    // A layout that cannot be held in the toolkit's code page keeps the toolkit's own.
    if (!text.IsEmpty() && text != "utf16 error!") {
      kbdKeyboardBox->SetLayoutText(text);
      kbdKeyboardBox->RefreshView();
    }
  }

  address.pais.Empty();
  bool const countries = application != nullptr && (application->engine.GetAdvGeocodingCaps() & 2) != 0;
  if (countries) {
    Vector<DString> names(8, 8);
    int32_t current = -1;
    application->engine.GetCountryList(names, current);
    if (names.Count() > 0) {
      if (current == -1) current = 0;
      if (current >= 0 && current < names.Count()) address.pais = names[names.Base() + current];
    }
  }
  Show(btnChooseCountry, countries);

  stage = kStageCity;
  Send("refreshSearchType");
  Type(DString());
  if (ltbResult->items.Count() == 0) ShowRecentCities();
  SetFocus(txtValue);
  return true;
}

void TPageMenuAddress::Send(char const* text) {
  TPDAUIEngineCommand c(this, text);
  OnCommand(&c);
}

void TPageMenuAddress::SetFieldText(DString const& text) {
  if (txtValue == nullptr) return;
  int const cp = txtValue->value.GetCodepage();
  DString t = text;
  if (t.IsEmpty()) {
    t.Empty();
  } else if (t.GetCodepage() != cp) {
    t.ChangeCodepage(cp);
  }
  txtValue->value = t;
  txtValue->value.SetCodepage(cp);
  txtValue->caretPosition = txtValue->value.strlen();
  txtValue->selectionAnchor = -1;
  txtValue->firstVisibleChar = 0;
  txtValue->EnsureCaretVisible();
  txtValue->Invalidate();
}

void TPageMenuAddress::EnableEveryKey() {
  if (kbdKeyboardBox != nullptr) kbdKeyboardBox->SetEnabledKeys("*");
}

void TPageMenuAddress::SetBackKey(bool on) {
  if (kbdKeyboardBox == nullptr || kbdKeyboardBox->backKey == nullptr) return;
  kbdKeyboardBox->backKey->enabled = on;
  kbdKeyboardBox->backKey->Invalidate();
}

void TPageMenuAddress::SetOk(bool on) {
  if (btnOk == nullptr) return;
  btnOk->enabled = on;
  btnOk->Invalidate();
}

bool TPageMenuAddress::ListHasSelection() const {
  return ltbResult != nullptr && ltbResult->items.Count() > 0 && ltbResult->selectedIndex >= 0 &&
         ltbResult->selectedIndex < ltbResult->items.Count();
}

void TPageMenuAddress::ClearResults() {
  results.Clear(true);
  if (ltbResult == nullptr) return;
  ltbResult->items.Clear(true);
  ltbResult->selectedIndex = -1;
  ltbResult->EnsureItemVisible(-1);
  ltbResult->Invalidate();
}

void TPageMenuAddress::ShowCounts(int total) {
  if (lblResultCount == nullptr || results.Count() == 0) return;
  DString text("(");
  text << results.Count() << "/" << total << ")";
  SetLabel(lblResultCount, text);
}

void TPageMenuAddress::TypeAgain(DString const& saved) {
  if (saved.IsEmpty()) return;
  SetFieldText(WithoutLast(saved));
  Type(LastCharacter(saved));
}

bool TPageMenuAddress::Type(DString c) {
  if (txtValue == nullptr) return false;
  SetLabel(lblResultCount, DString());
  if (c == "_") c = " ";
  c.A_Mayusculas();
  bool const erase = c == "<";
  DString field = txtValue->value;

  if (stage == kStageNumber) {
    if (erase) {
      field = WithoutLast(field);
    } else if (c.strlen() == 1 && c[0] >= '0' && c[0] <= '9') {
      field += c;
    }
    SetFieldText(field);
    EnableEveryKey();
    SetBackKey(!txtValue->value.IsEmpty());
    SetOk(true);
    address.numero_portal = txtValue->value.atoi();
    return true;
  }

  if (erase) {
    field = WithoutLast(field);
    SetFieldText(field);
  }
  DString typed = txtValue->value;
  if (!erase) typed += c;
  TGeoCode query;
  query.tipo = TGeoCode::kTipoOrdinario;
  if (stage == kStageCity) {
    query.ciudad = typed;
  } else {
    query.ciudad = address.ciudad;
    query.indice_area = address.indice_area;
    query.barrio = address.barrio;
    if (stage == kStageStreet) {
      query.calle = typed;
    } else {
      query.calle = address.calle;
      query.calle_corta = address.calle_corta;
      query.calle_cruce = typed.IsEmpty() ? DString(" ") : typed;
    }
  }
  VectorP<TGeoCode> found(kMaxCandidates, kMaxCandidates, true);
  DString next;
  int32_t const total =
      application != nullptr ? application->engine.Geocode_a_Coords(query, found, 0, kMaxCandidates, next) : 0;
  bool const emptied = erase && txtValue->value.IsEmpty();

  bool taken = total > 0;
  if (taken) {
    results.Clear(true);
    for (int32_t i = 0; i < found.Count(); ++i) {
      if (found.Exists(found.Base() + i)) results.Insert(&found[found.Base() + i], -1);
    }
    found.Clear(false);
    ShowCounts(total);
    FillResultList();
    if (!emptied) {
      if (!erase) field += c;
      if (stage == kStageCity) field.A_Mayusculas();
      SetFieldText(field);
      if (kbdKeyboardBox != nullptr) kbdKeyboardBox->SetEnabledKeys(next);
    } else {
      EnableEveryKey();
    }
    bool const empty = txtValue->value.IsEmpty();
    if (stage == kStageCity) SetOk(ListHasSelection());
    if (stage == kStageStreet) SetOk(ListHasSelection() || empty);
    if (stage == kStageCrossing) SetOk(empty);
    SetBackKey(!empty);
    if (stage == kStageCity && emptied) ShowRecentCities();
  } else if (stage == kStageCity && emptied) {
    EnableEveryKey();
    SetOk(false);
    SetBackKey(false);
    ShowRecentCities();
  }
  if (stage == kStageCity) savedCityText = txtValue->value;
  if (stage == kStageStreet) savedStreetText = txtValue->value;
  return taken;
}

void TPageMenuAddress::FillResultList() {
  if (ltbResult == nullptr) return;
  ltbResult->items.Clear(true);
  TDibIG* image = resources.GetImage(stage == kStageCity ? "commonCity" : "commonStreet");
  for (int32_t i = 0; i < results.Count(); ++i) {
    TGeoCode const& g = results[results.Base() + i];
    DString text;
    if (stage == kStageCity) {
      if (!g.barrio.IsEmpty()) {
        text << g.barrio << " (" << g.ciudad;
        if (!g.codigo_postal.IsEmpty()) text << ", " << g.codigo_postal;
        text << ")";
      } else {
        text = g.ciudad;
        if (!g.codigo_postal.IsEmpty()) text << " (" << g.codigo_postal << ")";
      }
    } else {
      text = g.calle;
    }
    ltbResult->AddItem(TPDAUIEngineElementListBox::ListBoxItem(text.c_str(), image, nullptr));
  }
  ltbResult->EnsureItemVisible(-1);
  if (ltbResult->items.Count() > 0) {
    ltbResult->selectedIndex = 0;
    address = results[results.Base()];
  } else {
    ltbResult->selectedIndex = -1;
  }
  SetOk(ListHasSelection());
  ltbResult->Relayout();
  ltbResult->Invalidate();
}

void TPageMenuAddress::RecentCityFromEntry(DString const& entry, TGeoCode& city) {
  if (entry.strchr(kRecentSeparator[0]) < 0) {
    city.ciudad = entry;
    return;
  }
  Vector<DString> words(kRecentCityWords, kRecentCityWords);
  entry.Separa_En_Palabras(kRecentSeparator, words, -1, true);
  DString* fields[kRecentCityWords] = {&city.pais, &city.ciudad, nullptr, &city.codigo_postal, &city.barrio,
                                       &city.ruta_area};
  for (int i = 0; i < kRecentCityWords && i < words.Count(); ++i) {
    DString const& w = words[words.Base() + i];
    if (fields[i] != nullptr) {
      *fields[i] = w;
    } else {
      city.indice_area = w.atoi();
    }
  }
}

DString TPageMenuAddress::RecentCityEntry(TGeoCode const& city) {
  if (city.pais.IsEmpty()) return city.ciudad;
  DString entry;
  entry << city.pais << kRecentSeparator << city.ciudad << kRecentSeparator << city.indice_area << kRecentSeparator
        << city.codigo_postal << kRecentSeparator << city.barrio << kRecentSeparator << city.ruta_area;
  return entry;
}

void TPageMenuAddress::ShowRecentCities() {
  results.Clear(true);
  if (application != nullptr && application->engine.config != nullptr) {
    TConfigRecent& recent = application->engine.config->Recent_Cities;
    for (int32_t i = 0; i < recent.Numero(); ++i) {
      DString const entry = recent[recent.Base() + i];
      if (entry.IsEmpty()) continue;
      auto* city = new TGeoCode();
      RecentCityFromEntry(entry, *city);
      results.Insert(city, -1);
    }
  }
  FillResultList();
}

void TPageMenuAddress::RefreshSearchType() {
  static char const* const kValueTitles[] = {"{E279}:", "{U65}:", "{E273}:", "{R216}:"};
  if (stage < kStageCity || stage > kStageCrossing) return;
  DString valueTitle(kValueTitles[stage]);
  if (engine != nullptr) valueTitle = engine->TranslateText(valueTitle);
  SetLabel(lblValueTitle, valueTitle);

  DString sub;
  if (stage != kStageCity) {
    sub = address.ciudad;
    if (!address.barrio.IsEmpty()) sub << " > " << address.barrio;
    if (stage != kStageStreet) {
      DString street;
      address.GetCompleteStreet(street);
      sub << " / " << street;
    }
  }
  SetLabel(lblSubTitle, sub);
  Show(lblTitle, stage == kStageCity);
  Show(boxStreet, false);
  Show(lblResultCount, true);
  SetLabel(lblResultCount, DString());

  if (stage != kStageCity) {
    ClearResults();
    Show(ltbResult, stage != kStageNumber);
    SetBackKey(false);
  }
  bool const range = stage == kStageNumber && (address.rango_primero != 0 || address.rango_ultimo != 0);
  if (range) {
    DString domain("[");
    domain << address.rango_primero << ".." << address.rango_ultimo << "]";
    SetLabel(lblValueDomain, domain);
  }
  Show(lblValueDomain, range);
  Show(boxChooseIntersection, stage == kStageNumber);
  if (btnChooseCountry != nullptr) {
    btnChooseCountry->label = address.pais;
    btnChooseCountry->enabled = stage == kStageCity;
  }
  SetOk(stage == kStageCity ? ListHasSelection() : true);
  if (kbdKeyboardBox != nullptr && stage != kStageNumber) kbdKeyboardBox->ShowLettersView();
  SetFieldText(DString());
  if (txtValue != nullptr) txtValue->onlyAcceptKeyCharNumbers = stage == kStageNumber;

  if (stage == kStageCity) {
    address.numero_portal = -1;
    address.calle.Empty();
    address.calle_corta.Empty();
    address.prefijo.Empty();
    address.sufijo.Empty();
    address.calle_cruce.Empty();
    savedStreetText.Empty();
  } else if (stage == kStageStreet || stage == kStageCrossing) {
    address.numero_portal = -1;
  }
  if (stage == kStageNumber && lblStreet != nullptr) {
    DString street;
    address.GetCompleteStreet(street);
    SetLabel(lblStreet, street);
  }
  if (stage == kStageCity) TypeAgain(savedCityText);
  if (stage == kStageStreet) TypeAgain(savedStreetText);
  if (txtValue != nullptr) SetFocus(txtValue);
  Relayout();
  Invalidate();
}

void TPageMenuAddress::TakeSelectedResult() {
  if (ltbResult == nullptr) return;
  int const r = ltbResult->selectedIndex;
  if (r < 0 || r >= results.Count()) return;
  TGeoCode const& chosen = results[results.Base() + r];
  TQuorvGPSEngineInterface* f = application != nullptr ? &application->engine : nullptr;
  if (stage == kStageCity) {
    if (IsPlaceholder(chosen.ciudad)) return;
    address = chosen;
    if (f != nullptr && !address.pais.IsEmpty()) f->ReCalcula_Coord_Geocode(address);
    if (f != nullptr && f->config != nullptr) f->config->Recent_Cities.Nuevo_Archivo(RecentCityEntry(address));
    stage = kStageStreet;
    ClearResults();
    EnableEveryKey();
    if (f != nullptr) {
      DString country = address.pais;
      f->SetDefaultCountry(country);
    }
    Send("refreshSearchType");
    if (txtValue != nullptr) SetFocus(txtValue);
    return;
  }
  if (IsPlaceholder(chosen.ciudad) || IsPlaceholder(chosen.calle)) return;
  if (stage == kStageStreet) {
    address = chosen;
    ClearResults();
    EnableEveryKey();
    stage = kStageNumber;
    if (kbdKeyboardBox != nullptr) kbdKeyboardBox->ShowNumbersView();
    Send("refreshSearchType");
    if (txtValue != nullptr) SetFocus(txtValue);
    return;
  }
  if (stage == kStageCrossing) {
    address = chosen;
    Send("ok");
  }
}

void TPageMenuAddress::ChooseIntersection() {
  stage = kStageCrossing;
  Send("refreshSearchType");
  address.calle_cruce = "*";
  VectorP<TGeoCode> found(kMaxCandidates, kMaxCandidates, true);
  DString next;
  int32_t const total =
      application != nullptr ? application->engine.Geocode_a_Coords(address, found, 0, kMaxCandidates, next) : 0;
  if (total > 0) {
    results.Clear(true);
    for (int32_t i = 0; i < found.Count(); ++i) {
      if (found.Exists(found.Base() + i)) results.Insert(&found[found.Base() + i], -1);
    }
    found.Clear(false);
    ShowCounts(total);
    FillResultList();
    SetBackKey(false);
    // Only the letters that continue a crossing street's name, as in every other stage.
    if (kbdKeyboardBox != nullptr) kbdKeyboardBox->SetEnabledKeys(next);
  }
  if (txtValue != nullptr) SetFocus(txtValue);
}

void TPageMenuAddress::ChooseCountryEnd(TPDAUIEngineCommand const& reply) {
  auto* chooser = dynamic_cast<TPageChooseCountry*>(reply.sender);
  if (reply.result != 1 || chooser == nullptr || application == nullptr) return;
  DString chosen = chooser->chosenCountry;
  if (!application->engine.SetDefaultCountry(chosen)) return;
  address.Vacia();
  address.pais = chooser->chosenCountry;
  stage = kStageCity;
  if (kbdKeyboardBox != nullptr) kbdKeyboardBox->ShowLettersView();
  EnableEveryKey();
  ClearResults();
  savedCityText.Empty();
  savedStreetText.Empty();
  address.ciudad.Empty();
  address.calle.Empty();
  address.numero_portal = 0;
  Send("refreshSearchType");
  Type(DString());
  if (ltbResult != nullptr && ltbResult->items.Count() == 0) ShowRecentCities();
}

void TPageMenuAddress::Deliver() {
  address.tipo = TGeoCode::kTipoOrdinario;
  TQuorvGPSEngineInterface* f = application != nullptr ? &application->engine : nullptr;
  switch (mode) {
    case kModeNavigate:
      if (f != nullptr) f->Moving_Map_Goto_Geocode(address);
      Close(1);
      return;
    case kModeHome:
      if (f != nullptr) f->SetHomePosition(address, true);
      Close(1);
      return;
    case kModeEngineRequest:
      if (f != nullptr) f->EndAskGeoCode(1, address);
      Close(1);
      return;
    case kModeShowOnMap:
      if (f == nullptr) return;
      if (stage != kStageCrossing) f->ReCalcula_Coord_Geocode(address);
      if (f->datos != nullptr) f->datos->seleccionado = &address;
      application->ExecuteCommand(kCommandShowSelected, nullptr);
      return;
    default:
      Close(1);
      return;
  }
}

void TPageMenuAddress::Back() {
  switch (stage) {
    case kStageStreet:
      ClearResults();
      EnableEveryKey();
      stage = kStageCity;
      ShowRecentCities();
      Send("refreshSearchType");
      break;
    case kStageNumber:
      stage = kStageStreet;
      Send("refreshSearchType");
      break;
    case kStageCrossing:
      ClearResults();
      EnableEveryKey();
      stage = kStageStreet;
      Send("refreshSearchType");
      break;
    default:
      ClearResults();
      EnableEveryKey();
      // Only the engine's own place request waits for an answer; any other opener gets its reply when
      // the page closes.
      if (mode == kModeEngineRequest && application != nullptr) application->engine.EndAskGeoCode(0, address);
      Close(0);
      return;
  }
  if (txtValue != nullptr) SetFocus(txtValue);
}

void TPageMenuAddress::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  std::string const c = command->command.c_str();
  if (c == "load") {
    if (kbdKeyboardBox != nullptr) {
      for (TPDAUIEngineElement* k : {static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->spaceKey),
                                     static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->backKey),
                                     static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->leftKey),
                                     static_cast<TPDAUIEngineElement*>(kbdKeyboardBox->rightKey)}) {
        if (k != nullptr) k->enabled = false;
      }
    }
    return;
  }
  if (c == "cancel") {
    Back();
    return;
  }
  if (c == "ok") {
    if (ltbResult != nullptr && ltbResult->visible && ListHasSelection() && stage != kStageCrossing) {
      Send("resultListElementSelected");
    } else {
      Deliver();
    }
    return;
  }
  if (c == "refreshSearchType") {
    RefreshSearchType();
    return;
  }
  if (c == "datosModificados") {
    if (kbdKeyboardBox != nullptr) kbdKeyboardBox->RefreshView();
    return;
  }
  if (c == "chooseCountry") {
    if (application == nullptr || engine == nullptr) return;
    auto* chooser = new TPageChooseCountry(application);
    chooser->reply = TPDAUIEngineCommand(nullptr, "chooseCountryEnd");
    engine->ShowPage(chooser, nullptr);
    return;
  }
  if (c == "chooseCountryEnd") {
    ChooseCountryEnd(*command);
    return;
  }
  if (c == "chooseIntersection") {
    ChooseIntersection();
    return;
  }
  if (c == "resultListElementSelected") {
    TakeSelectedResult();
    return;
  }
  if (c == "refreshEnabledKeys") {
    if (txtValue == nullptr) return;
    if (txtValue->value.IsEmpty()) {
      EnableEveryKey();
      return;
    }
    DString const last = LastCharacter(txtValue->value);
    DString rest = WithoutLast(txtValue->value);
    rest.A_Mayusculas();
    SetFieldText(rest);
    if (!Type(last)) command->handled = 0;
    return;
  }
  if (c == "space") {
    if (!Type(" ")) command->handled = 0;
    return;
  }
  if (c == "back") {
    if (!Type("<")) command->handled = 0;
    return;
  }
  if (c.size() > 3 && c.compare(0, 3, "key") == 0 && c.find_first_not_of("0123456789", 3) == std::string::npos) {
    long const code = std::strtol(c.c_str() + 3, nullptr, 10);
    if (code <= 0 || code > 0xFFFF || txtValue == nullptr) {
      command->handled = 0;
      return;
    }
    char16_t const unit[2] = {static_cast<char16_t>(code), 0};
    DString typed;
    typed.SetCodepage(txtValue->value.GetCodepage());
    typed.Lee_Unicode(unit, 1);
    if (!Type(typed)) command->handled = 0;
    return;
  }
  command->handled = 0;
}

void TPageMenuAddress::OnKeyDown(int key, bool& handled) {
  if (key == kKeyEnter) {
    if (stage == kStageCity || stage == kStageStreet) {
      if (ltbResult != nullptr && ltbResult->items.Count() > 0) {
        if (focused != ltbResult) ltbResult->selectedIndex = 0;
        ltbResult->RaiseCommand(ltbResult->onCommand.c_str(), 0, 0, false);
        handled = true;
      }
      return;
    }
    if (stage == kStageNumber) {
      Send("ok");
      handled = true;
    }
    return;
  }
  if (key == kKeyBackspace && txtValue != nullptr) {
    txtValue->OnKeyDown(key, handled);
    return;
  }
  TPDAUIEngineElementPage::OnKeyDown(key, handled);
}

void TPageMenuAddress::OnChar(int character, bool& handled, int a, int b) {
  if (txtValue != nullptr) txtValue->OnChar(character, handled, a, b);
}

void TPageMenuAddress::OnKeyUp(int key, bool& handled, int a) {
  if (key == kKeyEscape) {
    Send("cancel");
    handled = true;
    return;
  }
  TPDAUIEngineElementPage::OnKeyUp(key, handled, a);
}

void TPageMenuAddress::Detach() {
  results.Clear(true);
  // The viewer looks at the selected element on its timer: it must not go on referring to this page's
  // address once the page is gone.
  if (application != nullptr) {
    TQuorvGPSEngineInterface& f = application->engine;
    if (f.datos != nullptr && f.datos->seleccionado == &address) f.datos->seleccionado = nullptr;
    if (f.visor != nullptr) {
      if (f.visor->seleccionado == &address) f.visor->seleccionado = nullptr;
      f.visor->Forget_Camera_Element(&address);
    }
  }
  TPDAUIEngineElementPage::Detach();
  if (application != nullptr) application->engine.ClearGeocodeCache();
}
