#pragma once

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "engine/vectormaps/geo_code.h"

class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementListBox;
class TPDAUIEngineElementTextBox;
class TTarvikApp;

// An address typed step by step on the on-screen keyboard: the city, then the street, then the house
// number or a crossing street. The engine's address index is searched after every key and only the keys
// that continue a known name stay enabled, so no name that does not exist can be typed. The chosen
// address is delivered in the way the opener asked for (the mode). UI thread only.
class TPageMenuAddress : public TPDAUIEngineElementPage {
 public:
  // How the chosen address is delivered.
  enum Mode {
    kModeNavigate = 0,
    kModeHome = 1,
    kModeEngineRequest = 2,
    kModeReturnToOpener = 3,
    kModeShowOnMap = 5,
  };
  // The step being typed.
  enum Stage { kStageCity = 0, kStageStreet = 1, kStageNumber = 2, kStageCrossing = 3 };
  // Rows the index is asked for at most per search.
  static constexpr int kMaxCandidates = 10;

  TPageMenuAddress(TTarvikApp* app, char const* title, int mode);
  ~TPageMenuAddress() override;

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void OnCommand(TPDAUIEngineCommand* command) override;
  void OnKeyDown(int key, bool& handled) override;
  void OnChar(int character, bool& handled, int a, int b) override;
  void OnKeyUp(int key, bool& handled, int a) override;
  // Frees the candidates, detaches the page and frees the engine's address-search caches.
  void Detach() override;

  // One recent-city entry of the settings back as a place (the city alone without "\").
  static void RecentCityFromEntry(DString const& entry, TGeoCode& city);
  // The recent-city entry of a chosen city.
  static DString RecentCityEntry(TGeoCode const& city);

  // ---- Fields, in order ----
  // Not owned.
  TTarvikApp* application;
  int mode;
  int stage;
  // The candidates of the last search, row i of the list showing results[i]; owned.
  VectorP<TGeoCode> results;
  // The address built so far; what is delivered.
  TGeoCode address;
  DString title;
  // The last texts typed in the city and street stages, typed again when the user comes back there.
  DString savedCityText;
  DString savedStreetText;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElement* lblSubTitle = nullptr;
  TPDAUIEngineElement* lblStreet = nullptr;
  TPDAUIEngineElement* boxStreet = nullptr;
  TPDAUIEngineElement* lblValueTitle = nullptr;
  TPDAUIEngineElementTextBox* txtValue = nullptr;
  TPDAUIEngineElement* lblValueDomain = nullptr;
  TPDAUIEngineElement* boxChooseIntersection = nullptr;
  TPDAUIEngineElementListBox* ltbResult = nullptr;
  TPDAUIEngineElement* lblResultCount = nullptr;
  TPDAUIEngineElementKeyboardBox* kbdKeyboardBox = nullptr;
  TPDAUIEngineElement* btnOk = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  TPDAUIEngineElement* btnChooseCountry = nullptr;
  TPDAUIEngineElement* imgChooseCountry = nullptr;

 private:
  void Send(char const* text);
  // The typing step with one character ("<" deletes the last one, empty types nothing); false when the
  // index refused the character.
  bool Type(DString c);
  void RefreshSearchType();
  void FillResultList();
  void ShowRecentCities();
  void TakeSelectedResult();
  void ChooseIntersection();
  void ChooseCountryEnd(TPDAUIEngineCommand const& reply);
  void Deliver();
  void Back();
  void EnableEveryKey();
  void SetBackKey(bool enabled);
  void SetOk(bool enabled);
  void SetFieldText(DString const& text);
  void ShowCounts(int total);
  bool ListHasSelection() const;
  void ClearResults();
  // Types the saved text of a stage again: all but its last character go into the field, the last one
  // through the typing step.
  void TypeAgain(DString const& saved);
};
