/*
 * Converts Shift-JIS text between half-width and full-width forms and tests the line-breaking
 * sets. Both conversions walk the text one character at a time with SJISCharSize and look each one
 * up in the lazily built TWidthTables, whose lists pair up by index. The voiced-mark lists are
 * tried before the plain pairs, so a base kana and its following mark become one character, and
 * one character splits back into two.
 */
#include "base/kana_width.h"

#include "base/sjis_text.h"
#include "platform/sjis.h"

#include <vector>

namespace vel {
namespace {

// Splits a Shift-JIS text into its characters.
std::vector<std::string> Characters(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const size_t size = SJISCharSize(s, i);
    out.emplace_back(s.substr(i, size));
    i += size;
  }
  return out;
}

struct TWidthTables {
  std::vector<std::string> half, full;           // partners by index
  std::vector<std::string> voicedBase, voiced;   // ｶ + ﾞ -> ガ
  std::vector<std::string> semiBase, semiVoiced; // ﾊ + ﾟ -> パ
  std::vector<std::string> joined, split;        // ガ -> ｶﾞ
  std::string dakuten, handakuten, fullBlank;
};

const TWidthTables& Tables() {
  // Built once on first use; the strings are split into characters so that single- and double-byte
  // entries line up by index.
  static const TWidthTables tables = [] {
    TWidthTables t;
    t.half = Characters(Sjis(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                             "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｯｬｭｮ"
                             "1234567890-^\\!\"#$%&()=~|@[`{;:]+*},./<>?_'"));
    t.full = Characters(Sjis("　ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
                             "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンァィゥェォッャュョ"
                             "１２３４５６７８９０－＾￥！”＃＄％＆（）＝～｜＠［‘｛；：］＋＊｝、．／＜＞？＿’"));
    t.voicedBase = Characters(Sjis("ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ"));
    t.voiced = Characters(Sjis("ガギグゲゴザジズゼゾダヂヅデドバビブベボ"));
    t.semiBase = Characters(Sjis("ﾊﾋﾌﾍﾎ"));
    t.semiVoiced = Characters(Sjis("パピプペポ"));
    t.joined = Characters(Sjis("ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ"));
    const std::string pairs = Sjis("ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ");
    // Each half-width kana and each mark is one byte, so every two bytes form one base-plus-mark
    // pair, in the order of joined.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) t.split.push_back(pairs.substr(i, 2));
    t.dakuten = Sjis("ﾞ");
    t.handakuten = Sjis("ﾟ");
    t.fullBlank = Sjis("　");
    return t;
  }();
  return tables;
}

int IndexOf(const std::vector<std::string>& list, std::string_view ch) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == ch) return static_cast<int>(i);
  return -1;
}

} // namespace

std::string HalfToFullWidth(std::string_view s) {
  const TWidthTables& t = Tables();
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t size = SJISCharSize(s, i);
    const std::string_view ch = s.substr(i, size);
    i += size;
    // Two-byte characters pass through unchanged.
    if (size == 2) {
      out.append(ch);
      continue;
    }
    const std::string_view next = i < s.size() ? s.substr(i, 1) : std::string_view();
    if (int v = IndexOf(t.voicedBase, ch); v >= 0 && next == t.dakuten) {
      out += t.voiced[v];
      ++i;
    } else if (int p = IndexOf(t.semiBase, ch); p >= 0 && next == t.handakuten) {
      out += t.semiVoiced[p];
      ++i;
    } else if (int h = IndexOf(t.half, ch); h >= 0) {
      out += t.full[h];
    } else {
      // A byte with no partner, such as a lone ﾞ, becomes a full-width blank.
      out += t.fullBlank;
    }
  }
  return out;
}

std::string FullToHalfWidth(std::string_view s) {
  const TWidthTables& t = Tables();
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t size = SJISCharSize(s, i);
    const std::string_view ch = s.substr(i, size);
    i += size;
    if (size == 1) {
      out.append(ch);
    } else if (int v = IndexOf(t.joined, ch); v >= 0) {
      out += t.split[v];
    } else if (int f = IndexOf(t.full, ch); f >= 0) {
      out += t.half[f];
    } else {
      // A double-byte character with no partner, such as a kanji, becomes a single space.
      out += ' ';
    }
  }
  return out;
}

namespace {
// Whether `ch` is one of the characters of `set` (a character-aware search).
bool InCharacterSet(const std::vector<std::string>& set, std::string_view ch) {
  // ch must be exactly one whole character; an empty one is in no set.
  return !ch.empty() && IndexOf(set, ch) >= 0;
}
} // namespace

bool IsLineStartForbidden(std::string_view ch) {
  static const std::vector<std::string> set = Characters(Sjis(
      "　),.>]}、。，＞」〕］｝〉》』】：；:;ゝゞヽヾ々っゃゅょぁぃぅぇぉゎッャュョァィゥェォヮヵヶ・♪♭♯￥＄Σ☆★※！？!?＄～-－－―～"));
  return InCharacterSet(set, ch);
}

bool IsLineEndForbidden(std::string_view ch) {
  static const std::vector<std::string> set = Characters(Sjis("([{<（「〔［｛〈《『【＜"));
  return InCharacterSet(set, ch);
}

} // namespace vel
