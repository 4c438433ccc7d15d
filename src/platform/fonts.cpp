#include "platform/fonts.h"

#include "platform/sjis.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

namespace vel {
namespace {

struct TFaceAlias {
  const char* windowsName; // UTF-8
  const char* installed;   // fontconfig family
};

// Windows Japanese faces and the installed faces that stand in for them.
constexpr TFaceAlias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},   {"MS Gothic", "IPAGothic"},       {"MS PGothic", "IPAPGothic"},
    {"MS Mincho", "IPAMincho"},     {"MS PMincho", "IPAPMincho"},
};
// Only the first four entries of kAliases are added to the enumeration, while FontconfigFamily
// still resolves every entry, so reordering the table changes what is listed.
constexpr size_t kListedAliases = 4; // the Japanese names are the ones enumeration offers

struct TFamily {
  std::string sjisName;
  std::vector<std::string> allNames; // UTF-8, every name fontconfig knows the family by
  bool fixed = false;
};

// A font's chosen name is its first family name tagged ja, else its first name. Fonts whose chosen
// name has no Shift-JIS form are dropped, and a later font with an already listed Shift-JIS name
// is ignored, so the first font of a family decides its pitch.
std::vector<TFamily> EnumerateJapaneseFamilies() {
  std::vector<TFamily> families;
  if (!FcInit()) return families;
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return families;

  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    std::vector<std::string> names;
    std::string chosen;
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      names.emplace_back(reinterpret_cast<const char*>(name));
      FcChar8* lang = nullptr;
      // FC_FAMILYLANG values run parallel to FC_FAMILY by index, so the language at k tags the
      // name at k.
      if (chosen.empty() && FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
          std::string_view(reinterpret_cast<const char*>(lang)) == "ja")
        chosen = names.back();
    }
    if (names.empty()) continue;
    if (chosen.empty()) chosen = names.front();
    // A font with no spacing value keeps FC_PROPORTIONAL and counts as variable; dual, mono and
    // charcell spacing are all numbered at or above FC_DUAL, so all three count as fixed.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    auto sjis = Utf8ToSjis(chosen);
    if (!sjis) continue;
    const bool known = std::any_of(families.begin(), families.end(),
                                   [&](const TFamily& f) { return f.sjisName == *sjis; });
    if (!known) families.push_back({std::move(*sjis), std::move(names), spacing >= FC_DUAL});
  }
  FcFontSetDestroy(set);

  const size_t installedCount = families.size();
  for (size_t a = 0; a < kListedAliases; ++a) {
    for (size_t f = 0; f < installedCount; ++f) {
      const auto& names = families[f].allNames;
      if (std::find(names.begin(), names.end(), kAliases[a].installed) == names.end()) continue;
      families.push_back({Sjis(kAliases[a].windowsName), {}, families[f].fixed});
      break;
    }
  }
  // std::string compares bytes as unsigned values, so the order follows Shift-JIS byte values.
  std::sort(families.begin(), families.end(),
            [](const TFamily& x, const TFamily& y) { return x.sjisName < y.sjisName; });
  return families;
}

// Concurrent first callers wait in call_once until the enumeration ends; the list is never
// rebuilt, so fonts installed later are not seen.
const std::vector<TFamily>& JapaneseFamilies() {
  static std::once_flag once;
  static std::vector<TFamily> families; // written once under `once`
  std::call_once(once, [] { families = EnumerateJapaneseFamilies(); });
  return families;
}

} // namespace

std::vector<std::string> InstalledFontFamilies(TFontPitch pitch) {
  std::vector<std::string> names;
  for (const TFamily& family : JapaneseFamilies()) {
    if (pitch == TFontPitch::Fixed && !family.fixed) continue;
    if (pitch == TFontPitch::Variable && family.fixed) continue;
    names.push_back(family.sjisName);
  }
  return names;
}

// A name that does not convert from Shift-JIS is compared and returned as its raw bytes.
std::string FontconfigFamily(std::string_view face) {
  auto utf8 = SjisToUtf8(face);
  std::string name = utf8 ? *utf8 : std::string(face);
  for (const TFaceAlias& alias : kAliases)
    if (name == alias.windowsName) return alias.installed;
  return name;
}

// Both substitution steps must run before FcFontMatch so that configured aliases and defaults fill
// the pattern. Nothing is returned only when matching yields no pattern or the match has no file
// path.
std::optional<TFontFile> MatchFontFace(std::string_view face) {
  if (!FcInit()) return std::nullopt;
  const std::string family = FontconfigFamily(face);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<TFontFile> file;
  FcChar8* path = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    file.emplace();
    file->path = reinterpret_cast<const char*>(path);
    // A match without an index keeps the default 0.
    FcPatternGetInteger(match, FC_INDEX, 0, &file->index);
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
      file->family = reinterpret_cast<const char*>(name);
  }
  FcPatternDestroy(match);
  return file;
}

} // namespace vel
