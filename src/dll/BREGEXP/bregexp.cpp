// The regular-expression library behind "DLL\BREGEXP.dll", built on PCRE2.
//
// Operation texts:
//   match and split  "m/pattern/flags" or "/pattern/flags"   flags i m s x k
//   substitution     "s/pattern/replacement/flags"           flags g i m s x k
//   translation      "tr/list/list/flags" or "y/…/…/"         flags d k
// Any punctuation byte delimits; "(", "[", "{", "<" close with their partner.
// A replacement refers to groups by $1, ${12}, $&, $0 or \1 .. \9; \n \r \t are
// control characters and a backslash before any other character makes it literal.
// "k" (Shift-JIS) is accepted for compatibility: every text is Shift-JIS anyway.
//
// Texts are Shift-JIS. Pattern and target are converted character by character
// to UTF-8 for PCRE2, and match offsets are mapped back to Shift-JIS byte offsets,
// so a trail byte such as the 0x5C of "ソ" is never taken as syntax and a match
// never starts or ends inside a character. A byte sequence that CP932 does not
// define becomes a private-use code point of its own, so every target converts.

#define PCRE2_CODE_UNIT_WIDTH 8
#include "base/budget.h"
#include "script/reader/bregexp_api.h"

#include <iconv.h>
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// ---- Shift-JIS to Unicode ----

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// Code point of every Shift-JIS character, indexed by its byte (single) or by
// lead << 8 | trail (pair). Sequences CP932 lacks map to U+F0000 + index.
class TCodeTable {
public:
  TCodeTable() {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    for (uint32_t i = 0; i < table_.size(); ++i) table_[i] = kPrivateBase + i;
    for (uint32_t b = 0; b < 0x80; ++b) table_[b] = b;
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (uint32_t b = 0x80; b < 0x100; ++b) {
      if (!IsLead(static_cast<unsigned char>(b))) Convert(cd, b, 1);
      else
        for (uint32_t t = 0; t < 0x100; ++t) Convert(cd, b << 8 | t, 2);
    }
    iconv_close(cd);
  }
  uint32_t operator[](size_t index) const { return table_[index]; }

private:
  static constexpr uint32_t kPrivateBase = 0xF0000;

  void Convert(iconv_t cd, uint32_t code, size_t size) {
    char in[2] = {static_cast<char>(size == 2 ? code >> 8 : code), static_cast<char>(code & 0xFF)};
    unsigned char out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t srcLeft = size;
    size_t dstLeft = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0 ||
        sizeof(out) - dstLeft != 4)
      return;
    const uint32_t cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    if (cp < 0xD800 || (cp > 0xDFFF && cp < 0x110000)) table_[code] = cp;
  }

  std::array<uint32_t, 0x10000> table_;
};

const TCodeTable& CodeTable() {
  static const TCodeTable table;
  return table;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Byte length of the Shift-JIS character at `pos` (a lead byte at the end is alone).
size_t CharSize(std::string_view s, size_t pos) {
  return IsLead(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() ? 2 : 1;
}

// The character at `pos` as a table index: its byte, or lead << 8 | trail.
uint32_t CharCode(std::string_view s, size_t pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  return CharSize(s, pos) == 2 ? lead << 8 | static_cast<unsigned char>(s[pos + 1]) : lead;
}

// `sjis` as UTF-8; when `offsets` is given, offsets[u] is the Shift-JIS offset of
// the character starting at UTF-8 offset u (and of the end at u = size).
std::string ToUtf8(std::string_view sjis, std::vector<uint32_t>* offsets) {
  const TCodeTable& table = CodeTable();
  std::string out;
  out.reserve(sjis.size() * 3 / 2 + 8);
  if (offsets) offsets->assign(sjis.size() * 4 + 1, 0);
  for (size_t i = 0; i < sjis.size();) {
    if (offsets) (*offsets)[out.size()] = static_cast<uint32_t>(i);
    AppendUtf8(out, table[CharCode(sjis, i)]);
    i += CharSize(sjis, i);
  }
  if (offsets) {
    (*offsets)[out.size()] = static_cast<uint32_t>(sjis.size());
    offsets->resize(out.size() + 1);
  }
  return out;
}

void AppendCode(std::string& out, uint32_t code) {
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// ---- Operation texts ----

enum class TOpKind { Match, Subst, Trans };

struct TOperation {
  TOpKind kind = TOpKind::Match;
  std::string_view first;  // pattern, or the search list of a translation
  std::string_view second; // replacement, or the replacement list
  std::string_view flags;
};

char ClosingDelimiter(char open) {
  switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return open;
  }
}

bool IsDelimiter(unsigned char c) { return c > ' ' && c < 0x7F && !std::isalnum(c) && c != '\\'; }

// Reads a delimited part at `pos` (just after its opening delimiter); a backslash
// keeps the next character with it; nested bracket pairs balance. On success `pos`
// stands after the closing delimiter.
bool ReadPart(std::string_view text, size_t& pos, char open, std::string_view& part) {
  const char close = ClosingDelimiter(open);
  int depth = 0;
  const size_t start = pos;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\\' && pos + 1 < text.size()) {
      pos += 1 + CharSize(text, pos + 1);
      continue;
    }
    if (c == close && depth == 0) {
      part = text.substr(start, pos - start);
      ++pos;
      return true;
    }
    if (close != open) depth += c == open ? 1 : c == close ? -1 : 0;
    pos += CharSize(text, pos);
  }
  return false;
}

const char* ParseOperation(std::string_view text, TOperation& op) {
  size_t pos = 0;
  if (text.substr(0, 2) == "tr") {
    op.kind = TOpKind::Trans;
    pos = 2;
  } else if (!text.empty() && (text[0] == 'y' || text[0] == 's' || text[0] == 'm')) {
    op.kind = text[0] == 'm' ? TOpKind::Match : text[0] == 's' ? TOpKind::Subst : TOpKind::Trans;
    pos = 1;
  }
  if (pos >= text.size() || !IsDelimiter(static_cast<unsigned char>(text[pos])))
    return "operation has no delimiter";
  const char open = text[pos++];
  if (!ReadPart(text, pos, open, op.first)) return "pattern has no closing delimiter";
  if (op.kind != TOpKind::Match) {
    char secondOpen = open;
    if (ClosingDelimiter(open) != open) {
      if (pos >= text.size() || ClosingDelimiter(text[pos]) == text[pos])
        return "replacement has no opening delimiter";
      secondOpen = text[pos++];
    }
    if (!ReadPart(text, pos, secondOpen, op.second)) return "replacement has no closing delimiter";
  }
  op.flags = text.substr(pos);
  const std::string_view allowed = op.kind == TOpKind::Match   ? "imsxk"
                                   : op.kind == TOpKind::Subst ? "gimsxk"
                                                               : "dk";
  for (char f : op.flags)
    if (allowed.find(f) == std::string_view::npos) return "unknown flag";
  return nullptr;
}

// A substitution's replacement: literal Shift-JIS text and group references.
struct TReplacePiece {
  std::string text;
  int group = -1; // -1: literal
};

bool IsDigit(std::string_view s, size_t pos) { return pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; }

// The decimal number at `pos` (capped), `pos` moved past it.
int ReadNumber(std::string_view s, size_t& pos) {
  int number = 0;
  for (; IsDigit(s, pos); ++pos) number = std::min(number * 10 + (s[pos] - '0'), 1'000'000);
  return number;
}

std::string EscapedText(char c) {
  switch (c) {
    case 'n': return "\n";
    case 'r': return "\r";
    case 't': return "\t";
    default: return std::string(1, c);
  }
}

std::vector<TReplacePiece> ParseReplacement(std::string_view s) {
  std::vector<TReplacePiece> pieces;
  std::string literal;
  auto addGroup = [&](int group) {
    if (!literal.empty()) pieces.push_back({std::move(literal), -1});
    literal.clear();
    pieces.push_back({{}, group});
  };
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (CharSize(s, i) == 2) {
      literal.append(s.substr(i, 2));
      i += 2;
    } else if (c == '\\' && i + 1 < s.size()) {
      if (IsDigit(s, i + 1) && s[i + 1] != '0') {
        addGroup(s[i + 1] - '0');
        i += 2;
      } else if (CharSize(s, i + 1) == 2) {
        literal.append(s.substr(i + 1, 2));
        i += 3;
      } else {
        literal += EscapedText(s[i + 1]);
        i += 2;
      }
    } else if (c == '$' && i + 1 < s.size() && s[i + 1] == '&') {
      addGroup(0);
      i += 2;
    } else if (c == '$' && IsDigit(s, i + 1)) {
      ++i;
      addGroup(ReadNumber(s, i));
    } else if (c == '$' && i + 1 < s.size() && s[i + 1] == '{' && IsDigit(s, i + 2)) {
      size_t j = i + 2;
      const int group = ReadNumber(s, j);
      if (j < s.size() && s[j] == '}') {
        addGroup(group);
        i = j + 1;
      } else {
        literal += c;
        ++i;
      }
    } else {
      literal += c;
      ++i;
    }
  }
  if (!literal.empty()) pieces.push_back({std::move(literal), -1});
  return pieces;
}

constexpr int32_t kDelete = -1;

// A translation list: characters and ranges "a-z" by Shift-JIS code.
constexpr size_t kMaxTransList = 0x10000;

const char* ParseTransList(std::string_view s, std::vector<uint32_t>& codes) {
  auto next = [&](size_t& i) -> uint32_t {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n' || n == 'r' || n == 't') {
        i += 2;
        return n == 'n' ? '\n' : n == 'r' ? '\r' : '\t';
      }
      ++i;
    }
    const uint32_t code = CharCode(s, i);
    i += CharSize(s, i);
    return code;
  };
  for (size_t i = 0; i < s.size();) {
    if (codes.size() >= kMaxTransList) return "translation list too long";
    const uint32_t from = next(i);
    if (i + 1 < s.size() && s[i] == '-') {
      ++i;
      const uint32_t to = next(i);
      if (to < from) return "translation range is reversed";
      if (codes.size() + (to - from) >= kMaxTransList) return "translation list too long";
      for (uint32_t c = from; c <= to; ++c) codes.push_back(c);
    } else {
      codes.push_back(from);
    }
  }
  return nullptr;
}

// ---- The record ----

struct TCompiled : TBRegExpRecord {
  TCompiled() : TBRegExpRecord{} {}
  ~TCompiled() {
    pcre2_match_data_free(matchData);
    pcre2_match_context_free(matchContext);
    pcre2_code_free(code);
  }
  TCompiled(const TCompiled&) = delete;
  TCompiled& operator=(const TCompiled&) = delete;

  std::string param;
  TOpKind kind = TOpKind::Match;
  bool global = false;
  pcre2_code* code = nullptr;
  pcre2_match_data* matchData = nullptr;
  pcre2_match_context* matchContext = nullptr;
  std::vector<TReplacePiece> replacement;
  std::unordered_map<uint32_t, int32_t> translation;

  std::string out;
  std::vector<char*> starts, ends, splits;
  std::string subject;            // the target in UTF-8
  std::vector<uint32_t> toSjis;   // UTF-8 offset -> Shift-JIS offset
};

// Backtracking bounds, so that a pathological pattern fails instead of hanging.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;

void SetMessage(char* message, std::string_view text) {
  if (!message) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(kBRegExpMessageSize - 1));
  std::memcpy(message, text.data(), n);
  message[n] = 0;
}

std::unique_ptr<TCompiled> Compile(std::string_view text, char* message) {
  TOperation op;
  if (const char* error = ParseOperation(text, op)) {
    SetMessage(message, error);
    return nullptr;
  }
  auto c = std::make_unique<TCompiled>();
  c->param.assign(text);
  c->parap = c->param.data();
  c->paraendp = c->param.data() + c->param.size();
  c->kind = op.kind;
  if (op.kind == TOpKind::Trans) {
    std::vector<uint32_t> search, replace;
    const char* error = ParseTransList(op.first, search);
    if (!error) error = ParseTransList(op.second, replace);
    if (error) {
      SetMessage(message, error);
      return nullptr;
    }
    const bool remove = op.flags.find('d') != std::string_view::npos;
    for (size_t k = 0; k < search.size(); ++k) {
      int32_t to;
      if (k < replace.size()) to = static_cast<int32_t>(replace[k]);
      else if (remove) to = kDelete;
      else to = static_cast<int32_t>(replace.empty() ? search[k] : replace.back());
      c->translation.emplace(search[k], to);
    }
    return c;
  }
  uint32_t options = PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C;
  for (char f : op.flags) {
    if (f == 'i') options |= PCRE2_CASELESS;
    if (f == 'm') options |= PCRE2_MULTILINE;
    if (f == 's') options |= PCRE2_DOTALL;
    if (f == 'x') options |= PCRE2_EXTENDED;
    if (f == 'g') c->global = true;
  }
  const std::string pattern = ToUtf8(op.first, nullptr);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  c->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &errorCode,
                          &errorOffset, nullptr);
  if (!c->code) {
    PCRE2_UCHAR text8[kBRegExpMessageSize];
    pcre2_get_error_message(errorCode, text8, sizeof(text8));
    SetMessage(message, reinterpret_cast<const char*>(text8));
    return nullptr;
  }
  pcre2_jit_compile(c->code, PCRE2_JIT_COMPLETE);
  c->matchData = pcre2_match_data_create_from_pattern(c->code, nullptr);
  c->matchContext = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(c->matchContext, kMatchLimit);
  pcre2_set_depth_limit(c->matchContext, kDepthLimit);
  uint32_t captures = 0;
  pcre2_pattern_info(c->code, PCRE2_INFO_CAPTURECOUNT, &captures);
  c->nparens = static_cast<int32_t>(captures);
  c->starts.assign(captures + 1, nullptr);
  c->ends.assign(captures + 1, nullptr);
  c->startp = c->starts.data();
  c->endp = c->ends.data();
  if (op.kind == TOpKind::Subst) c->replacement = ParseReplacement(op.second);
  return c;
}

// The record for `pattern`: the cached one when it was compiled from the same
// text, else a new one (the old one is released).
TCompiled* Prepare(const char* pattern, TBRegExpRecord** record, char* message) {
  auto* old = static_cast<TCompiled*>(*record);
  if (old && old->param == pattern) return old;
  delete old;
  *record = nullptr;
  std::unique_ptr<TCompiled> c = Compile(pattern, message);
  *record = c.release();
  return static_cast<TCompiled*>(*record);
}

// Checks the arguments and sets up the target; false (with a message) when bad.
bool Begin(const char* pattern, const char*& start, const char*& end, TBRegExpRecord** record,
           char* message) {
  if (message) std::memset(message, 0, kBRegExpMessageSize);
  if (!pattern || !record) {
    SetMessage(message, "no pattern or no record");
    return false;
  }
  if (!start || !end) start = end = "";
  if (end < start) {
    SetMessage(message, "target ends before it starts");
    return false;
  }
  return true;
}

void ConvertTarget(TCompiled& c, const char* start, const char* end) {
  c.subject = ToUtf8(std::string_view(start, end - start), &c.toSjis);
}

// Runs the pattern from UTF-8 offset `from`; > 0 on a match, 0 without one,
// < 0 on a matching error (message set).
int Find(TCompiled& c, size_t from, uint32_t options, char* message) {
  const int rc = pcre2_match(c.code, reinterpret_cast<PCRE2_SPTR>(c.subject.data()), c.subject.size(), from,
                             options | PCRE2_NO_UTF_CHECK, c.matchData, c.matchContext);
  if (rc == PCRE2_ERROR_NOMATCH) return 0;
  if (rc < 0) {
    PCRE2_UCHAR text8[kBRegExpMessageSize];
    pcre2_get_error_message(rc, text8, sizeof(text8));
    SetMessage(message, reinterpret_cast<const char*>(text8));
    return -1;
  }
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.matchData);
  return ov[0] <= ov[1] ? 1 : 0;
}

size_t NextCharUtf8(const std::string& s, size_t pos) {
  ++pos;
  while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

int RunMatch(TCompiled& c, const char* start, char* message) {
  std::fill(c.starts.begin(), c.starts.end(), nullptr);
  std::fill(c.ends.begin(), c.ends.end(), nullptr);
  const int rc = Find(c, 0, 0, message);
  if (rc <= 0) return rc;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.matchData);
  for (size_t g = 0; g < c.starts.size(); ++g) {
    if (ov[2 * g] == PCRE2_UNSET) continue;
    c.starts[g] = const_cast<char*>(start) + c.toSjis[ov[2 * g]];
    c.ends[g] = const_cast<char*>(start) + c.toSjis[ov[2 * g + 1]];
  }
  return 1;
}

// Keeps a substitution's or translation's result within the engine's
// script-text budget: past it the operation fails with the budget's words.
struct TResultLimit {
  std::string& out;
  char* message;

  bool Room(size_t more) {
    if (out.size() + more <= static_cast<size_t>(vel::kScriptTextBudgetBytes)) return true;
    SetMessage(message, vel::kOverBudgetText);
    return false;
  }
  bool Append(std::string_view text) {
    if (!Room(text.size())) return false;
    out.append(text);
    return true;
  }
};

int RunSubst(TCompiled& c, std::string_view target, char* message) {
  TResultLimit limit{c.out, message};
  c.out.clear();
  c.outp = c.outendp = nullptr;
  size_t from = 0;
  size_t copied = 0; // Shift-JIS offset copied so far
  uint32_t options = 0;
  int count = 0;
  while (true) {
    const int rc = Find(c, from, options, message);
    if (rc < 0) return -1;
    if (rc == 0) {
      if (options == 0 || from >= c.subject.size()) break;
      from = NextCharUtf8(c.subject, from);
      options = 0;
      continue;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.matchData);
    const size_t ms = std::max<size_t>(c.toSjis[ov[0]], copied);
    if (!limit.Append(target.substr(copied, ms - copied))) return -1;
    for (const TReplacePiece& piece : c.replacement) {
      if (piece.group < 0) {
        if (!limit.Append(piece.text)) return -1;
      } else if (piece.group <= c.nparens && ov[2 * piece.group] != PCRE2_UNSET) {
        const size_t gs = c.toSjis[ov[2 * piece.group]];
        if (!limit.Append(target.substr(gs, c.toSjis[ov[2 * piece.group + 1]] - gs))) return -1;
      }
    }
    copied = std::max(copied, static_cast<size_t>(c.toSjis[ov[1]]));
    ++count;
    if (!c.global) break;
    from = ov[1];
    options = ov[0] == ov[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
  if (count == 0) return 0;
  if (!limit.Append(target.substr(copied))) return -1;
  c.outp = c.out.data();
  c.outendp = c.out.data() + c.out.size();
  return count;
}

int RunTrans(TCompiled& c, std::string_view target, char* message) {
  TResultLimit limit{c.out, message};
  c.out.clear();
  c.outp = c.outendp = nullptr;
  int count = 0;
  for (size_t i = 0; i < target.size();) {
    const size_t size = CharSize(target, i);
    // A character becomes at most two bytes.
    if (!limit.Room(2)) return -1;
    const auto it = c.translation.find(CharCode(target, i));
    if (it == c.translation.end()) {
      c.out.append(target.substr(i, size));
    } else {
      ++count;
      if (it->second != kDelete) AppendCode(c.out, static_cast<uint32_t>(it->second));
    }
    i += size;
  }
  if (count == 0) return 0;
  c.outp = c.out.data();
  c.outendp = c.out.data() + c.out.size();
  return count;
}

// Perl's split: a match at the very start that is empty gives no leading part,
// an empty match splits between characters, a positive limit caps the number of
// parts, a limit of 0 drops trailing empty parts.
int RunSplit(TCompiled& c, const char* start, int limit, char* message) {
  std::vector<std::pair<size_t, size_t>> parts; // Shift-JIS offsets
  c.splits.clear();
  c.splitp = nullptr;
  c.splitctr = 0;
  if (c.subject.empty()) return 0;
  size_t fieldStart = 0; // UTF-8 offset
  size_t from = 0;
  uint32_t options = 0;
  while (limit <= 0 || static_cast<int>(parts.size()) + 1 < limit) {
    const int rc = Find(c, from, options, message);
    if (rc < 0) return -1;
    if (rc == 0) break;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.matchData);
    if (ov[0] == ov[1]) {
      if (ov[0] >= c.subject.size()) break;
      if (ov[0] == fieldStart) {
        if (options != 0) break;
        options = PCRE2_NOTEMPTY_ATSTART;
        continue;
      }
    }
    parts.emplace_back(c.toSjis[fieldStart], c.toSjis[ov[0]]);
    fieldStart = from = ov[1];
    options = 0;
  }
  parts.emplace_back(c.toSjis[fieldStart], c.toSjis[c.subject.size()]);
  if (limit == 0)
    while (!parts.empty() && parts.back().first == parts.back().second) parts.pop_back();
  for (const auto& [s, e] : parts) {
    c.splits.push_back(const_cast<char*>(start) + s);
    c.splits.push_back(const_cast<char*>(start) + e);
  }
  c.splitp = c.splits.data();
  c.splitctr = static_cast<int32_t>(parts.size());
  return c.splitctr;
}

// Runs one entry: argument checks, the record, then `run`; no exception leaves.
template <typename Run>
int Call(const char* pattern, const char* start, const char* end, TBRegExpRecord** record, char* message,
         Run run) {
  try {
    if (!Begin(pattern, start, end, record, message)) return -1;
    TCompiled* c = Prepare(pattern, record, message);
    if (!c) return -1;
    return run(*c, start, end);
  } catch (...) {
    SetMessage(message, "out of memory");
    return -1;
  }
}

} // namespace

extern "C" {

int BMatch(const char* pattern, const char* targetStart, const char* targetEnd, TBRegExpRecord** record,
           char* message) {
  return Call(pattern, targetStart, targetEnd, record, message, [&](TCompiled& c, const char* s, const char* e) {
    if (c.kind != TOpKind::Match) {
      SetMessage(message, "not a match operation");
      return -1;
    }
    ConvertTarget(c, s, e);
    return RunMatch(c, s, message);
  });
}

// Substitution; a translation text given here is carried out as a translation.
int BSubst(const char* pattern, const char* targetStart, const char* targetEnd, TBRegExpRecord** record,
           char* message) {
  return Call(pattern, targetStart, targetEnd, record, message, [&](TCompiled& c, const char* s, const char* e) {
    const std::string_view target(s, e - s);
    if (c.kind == TOpKind::Trans) return RunTrans(c, target, message);
    if (c.kind != TOpKind::Subst) {
      SetMessage(message, "not a substitution");
      return -1;
    }
    ConvertTarget(c, s, e);
    return RunSubst(c, target, message);
  });
}

int BTrans(const char* pattern, const char* targetStart, const char* targetEnd, TBRegExpRecord** record,
           char* message) {
  return Call(pattern, targetStart, targetEnd, record, message, [&](TCompiled& c, const char* s, const char* e) {
    if (c.kind != TOpKind::Trans) {
      SetMessage(message, "not a translation");
      return -1;
    }
    return RunTrans(c, std::string_view(s, e - s), message);
  });
}

int BSplit(const char* pattern, const char* targetStart, const char* targetEnd, int limit,
           TBRegExpRecord** record, char* message) {
  return Call(pattern, targetStart, targetEnd, record, message, [&](TCompiled& c, const char* s, const char* e) {
    if (c.kind != TOpKind::Match) {
      SetMessage(message, "not a split pattern");
      return -1;
    }
    ConvertTarget(c, s, e);
    return RunSplit(c, s, limit, message);
  });
}

void BRegfree(TBRegExpRecord* record) { delete static_cast<TCompiled*>(record); }

const char* BRegexpVersion() {
  static const std::string version = [] {
    char pcre[32] = {};
    pcre2_config(PCRE2_CONFIG_VERSION, pcre);
    return std::string("BREGEXP (Shift-JIS over PCRE2 ") + pcre + ")";
  }();
  return version.c_str();
}

} // extern "C"
