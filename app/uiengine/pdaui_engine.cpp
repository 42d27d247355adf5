#include "app/uiengine/pdaui_engine.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>

#include "app/uiengine/pdaui_engine_font_renderer_gdi.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"

namespace {

char const kArchiveExtension[] = ".qskin";

// The text without any of the piece.
std::string WithoutAll(std::string text, char const* piece) {
  std::string const p = piece;
  for (size_t i = text.find(p); i != std::string::npos; i = text.find(p, i)) text.erase(i, p.size());
  return text;
}

std::string Join(DString const& folder, std::string const& name) {
  std::string s = folder.c_str();
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s + name;
}

// The whole file read as text; false when it does not open.
bool ReadText(std::string const& path, DString& text) {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(path.c_str()), FZKV_READ | FZKV_TEXT)) return false;
  return f.Lee_Todo_Str(text);
}

bool Opens(std::string const& path) {
  TFicheroZKV f;
  return f.Abre(TStringNomFitx(path.c_str()), FZKV_READ | FZKV_TEXT);
}

// The skin's name without the archive extension: "default" and "default.qskin" are one skin.
std::string Bare(DString const& name) { return WithoutAll(name.c_str(), kArchiveExtension); }

// The file fontconfig gives for "Arial": the system's stand-in face (Liberation Sans here), since the
// Windows font file the skins were made against does not exist on this system.
std::string ArialFile() {
  FcPattern* pat = FcNameParse(reinterpret_cast<FcChar8 const*>("Arial"));
  if (pat == nullptr) return std::string();
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  std::string file;
  FcChar8* f = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch) {
    file = reinterpret_cast<char const*>(f);
  }
  if (match != nullptr) FcPatternDestroy(match);
  return file;
}

}  // namespace

// The on-screen keyboard's letters, signs and digits; 0xBF is the inverted question mark of the
// Windows-1252 code page the layout is written in.
TPDAUIEngine::TPDAUIEngine()
    : keysManager(this),
      keyboardLetters("@ABCDEFGHIJKLMNOPQRSTUVWXYZ|#0123456789|!0123456789-.,;=?\xBF!\"()\\/%$#@_"),
      startTime(plat::TickCount64()) {
  heldKeys.reserve(5);
  longPressedKeys.reserve(5);
  appKeys.reserve(5);
  pages.reserve(5);
  dc.view_width = 100.0f;
  dc.view_height = 100.0f;
  g_PDAUIEngineSkinSettings = &skinSettings;
}

TPDAUIEngine::~TPDAUIEngine() {
  // Map text drawn after the engine is gone must not reach it through the drawing context.
  if (IDC::text_callback_user == this) IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr);
  RemoveAllFonts();
  if (g_PDAUIEngineSkinSettings == &skinSettings) g_PDAUIEngineSkinSettings = nullptr;
}

bool TPDAUIEngine::IsSkinName(DString const& name) {
  std::string const n = name.c_str();
  if (n.empty() || n == ".") return false;
  if (n.find_first_of("\\/:") != std::string::npos || n.find("..") != std::string::npos) return false;
  return !TStringNomFitx(name).Path_Absoluto();
}

bool TPDAUIEngine::LoadSkin(DString& name, int themeMode, DString& error) {
  return LoadSkin(name, themeMode, error, true);
}

bool TPDAUIEngine::LoadSkin(DString& name, int themeMode, DString& error, bool fallback) {
  std::string resolved = name.c_str();
  std::string path;
  bool open = false;
  if (IsSkinName(name)) {
    path = Join(skinsFolder, resolved + "\\skin.xml");
    open = Opens(path);
    if (!open && resolved.find(kArchiveExtension) != std::string::npos) {
      std::string folder = WithoutAll(resolved, kArchiveExtension);
      if (IsSkinName(DString(folder.c_str()))) {
        path = Join(skinsFolder, folder + "\\skin.xml");
        open = Opens(path);
        if (open) resolved = folder;
      }
    }
    if (!open && path.find(kArchiveExtension) == std::string::npos) {
      path = Join(skinsFolder, resolved + kArchiveExtension + "\\skin.xml");
      open = Opens(path);
      if (open) resolved += kArchiveExtension;
    }
  }
  for (char const* candidate : {"default", "default.qskin"}) {
    if (open) break;
    path = Join(skinsFolder, std::string(candidate) + "\\skin.xml");
    open = Opens(path);
    if (open) resolved = candidate;
  }
  if (!open) {
    error = ("Invalid Skin, unable to open '" + path + "' program will close.").c_str();
    return false;
  }

  DString text;
  ReadText(path, text);
  TPDAUIEngineXml root;
  // A description that does not parse has no version: it is handled as one of the wrong version.
  std::string buffer = text.c_str();
  int version = root.Parse(&buffer[0]) ? root.GetAttributeInt("version", 0, 1.0f, 0) : 0;
  int const required = skinSettings.requiredVersion;
  if (skinSettings.checkVersion && required != 0 && version != required) {
    // Never for the default skin itself, whichever of its two names it was found under: a default
    // skin that exists only as an archive would otherwise be loaded again for ever.
    if (fallback && Bare(DString(resolved.c_str())) != Bare(skinSettings.defaultSkinName)) {
      DString other = skinSettings.defaultSkinName;
      bool ok = LoadSkin(other, themeMode, error, false);
      if (ok) name = other;
      return ok;
    }
    std::string msg = "Invalid Skin version '" + resolved + " v." + std::to_string(version) + "', needed '" +
                      std::to_string(required) + "'.";
    msg += version < required ? "\nYou must update your skins.\nProgram will close."
                              : "\nYou must upgrade your software.\nProgram will close.";
    error = msg.c_str();
    return false;
  }

  name = resolved.c_str();
  ReadSettings(root, name, version, themeMode);
  ReadStyleSheets(name);
  LoadFonts(name);
  return true;
}

void TPDAUIEngine::ReadSettings(TPDAUIEngineXml const& root, DString const& name, int version, int themeMode) {
  TPDAUIEngineSkinSettings& s = skinSettings;
  RemoveAllFonts();
  s.skinVersion = version;
  s.skinName = name;
  s.themeMode = themeMode;
  root.GetAttribute(s.author, "author", "");
  s.avoidNightColors = root.GetAttributeBool("avoidNightColorsAndImages", false, 0);

  DString value;
  auto text = [&](char const* child, DString& field, char const* defecto, int variant) {
    // The default may be the field itself.
    DString const previous = defecto;
    root.GetChildAttribute(value, child, "value", previous.c_str(), variant);
    field = value;
  };
  auto integer = [&](char const* child) {
    TPDAUIEngineXml const* node = root.FindChild(child);
    return node != nullptr ? node->GetAttributeInt("value", 0, 1.0f, 0) : 0;
  };
  text("defaultSkinName", s.defaultSkinName, s.defaultSkinName.c_str(), themeMode);
  text("fontName", s.fontName, "", -1);
  s.fontSizeIncrement = integer("fontSizeIncrement");
  s.fontSizeIncrementRightToLeft = integer("fontSizeIncrementRTL");
  text("bitmapExtension", s.bitmapExtension, s.bitmapExtension.c_str(), themeMode);
  text("soundButton", s.soundButton, s.soundButton.c_str(), themeMode);
  text("soundClick", s.soundClick, s.soundClick.c_str(), themeMode);
  text("soundMessageBox", s.soundMessageBox, s.soundMessageBox.c_str(), themeMode);
  text("carMapPosition", s.carMapPosition, "50;50", themeMode);
  text("carMapPosition3D", s.carMapPosition3D, "50;50", themeMode);
  text("carMapPositionFullScreen", s.carMapPositionFullScreen, "50;50", themeMode);
  text("carMapPosition3DFullScreen", s.carMapPosition3DFullScreen, "50;50", themeMode);
  text("embeddedFontNames", s.embeddedFontNames, "", -1);

  for (int i = 0; i < TPDAUIEngineSkinSettings::kNumCommonImages; ++i) {
    if (i == TPDAUIEngineSkinSettings::kCommonRadioButtonFocus || i == TPDAUIEngineSkinSettings::kCommonScrollInner ||
        i == TPDAUIEngineSkinSettings::kCommonComboDropDown ||
        i == TPDAUIEngineSkinSettings::kCommonComboDropDownPressed) {
      continue;
    }
    s.commonImages[i] = GetThemeImageName(s.commonImages[i]);
  }
}

void TPDAUIEngine::ReadStyleSheets(DString const& name) {
  // Later text gets later rule numbers: the skin's own rules win over its default skin's, which win
  // over the base skin's, at equal specificity.
  std::string folders[3] = {"base", "", name.c_str()};
  DString const& defaultName = skinSettings.defaultSkinName;
  if (defaultName != "base" && IsSkinName(defaultName)) folders[1] = defaultName.c_str();
  DString all;
  for (std::string const& folder : folders) {
    if (folder.empty()) continue;
    DString text;
    if (!ReadText(Join(skinsFolder, folder + "\\styles.css"), text)) continue;
    all += text;
    all += '\n';
  }
  if (!all.IsEmpty()) TPDAUIEngineStyleSheet::Parse(skinSettings.styleRules, all.c_str());
}

void TPDAUIEngine::LoadFonts(DString const& name) {
  std::string const list = skinSettings.embeddedFontNames.c_str();
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string const piece = list.substr(start, end - start);
    if (!piece.empty()) AddFont(Join(skinsFolder, std::string(name.c_str()) + "\\" + piece).c_str());
    start = end + 1;
  }
  if (fontManager.Count() > 0) return;
  // Answers to "Arial", the name descriptions take when the skin names no font; a renderer named after
  // the stand-in's file would answer none of them.
  std::string const arial = ArialFile();
  if (arial.empty()) return;
  TStringNomFitx file;
  file.Set_Nombre_Sistema(plat::InternalName(arial.c_str()).c_str());
  auto* r = new TPDAUIEngineFontRendererGDI(file.c_str(), fontFolder.c_str(), "Arial");
  if (r->Registered()) {
    fontManager.AddRenderer(r);
  } else {
    delete r;
  }
}

DString TPDAUIEngine::GetThemeImageName(DString const& name) const {
  std::string n = name.c_str();
  if (skinSettings.themeMode % 2 == 0 || skinSettings.avoidNightColors) {
    n = WithoutAll(n, "Night");
  } else if (n.find("Night") == std::string::npos) {
    n += "Night";
  }
  return DString(n.c_str());
}

bool TPDAUIEngine::AddFont(char const* file) { return fontManager.AddFont(file, fontFolder.c_str()); }

void TPDAUIEngine::AdjustFontSize(TPDAUIEngineFontDesc& desc) { fontManager.AdjustFontSize(desc); }

TSizeIG TPDAUIEngine::MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags) {
  return fontManager.MeasureText(desc, text, maxWidth, flags);
}

int TPDAUIEngine::FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags) {
  return fontManager.FitFontSize(desc, text, rect, flags);
}

void TPDAUIEngine::DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour,
                            TColorIG const* background, DString const& text, TRectIG& rect, int flags, int maxLines) {
  fontManager.DrawText(dc, desc, colour, background, text, rect, flags, maxLines);
}

void TPDAUIEngine::RemoveAllFonts() { fontManager.RemoveAllFonts(); }
