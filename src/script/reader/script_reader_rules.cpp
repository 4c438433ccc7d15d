#include "base/budget.h"
#include "base/error_log.h"
#include "base/sjis_text.h"
#include "script/reader/regex_binding.h"
#include "script/reader/script_reader.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include <utility>

namespace vel {

namespace {

// Parts a split rule cuts a line into at most.
constexpr int kMaxSplitParts = 32;

// A rule whose line would pass the script-text budget is left out for that line.
void SayRuleRefused(std::string_view pattern) {
  LogError(std::string("replace rule: the line it makes is ") + kOverBudgetText + ": " + std::string(pattern));
}

// Whether a line of `bytes` that the rule of `pattern` makes fits the
// script-text budget; when not, says so.
bool RuleResultFits(uint64_t bytes, std::string_view pattern) {
  if (BudgetAllows(TBudgetKind::ScriptText, static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX)))) return true;
  SayRuleRefused(pattern);
  return false;
}

// Every occurrence of `pattern` starting on a character boundary, letters
// compared without regard to case, replaced by `replacement`; the text as it
// is when the result would pass the script-text budget, with the refusal
// logged.
std::string ReplaceText(const std::string& text, std::string_view pattern, std::string_view replacement) {
  const std::string lowerText = SJISLowerCase(text);
  const std::string lowerPattern = SJISLowerCase(pattern);
  std::vector<size_t> hits;
  for (size_t i = 0; i < text.size();) {
    if (lowerText.compare(i, lowerPattern.size(), lowerPattern) == 0) {
      hits.push_back(i);
      i += lowerPattern.size();
    } else {
      i += SJISCharSize(text, i);
    }
  }
  if (hits.empty()) return text;
  const uint64_t size = text.size() - hits.size() * lowerPattern.size() + hits.size() * uint64_t{replacement.size()};
  if (!RuleResultFits(size, pattern)) return text;
  std::string out;
  out.reserve(size);
  size_t copied = 0;
  for (const size_t hit : hits) {
    out.append(text, copied, hit - copied);
    out.append(replacement);
    copied = hit + lowerPattern.size();
  }
  out.append(text, copied);
  return out;
}

void RemoveLineBreaks(std::string& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    text[out++] = text[i];
  }
  text.resize(out);
}

} // namespace

bool TVelReader::AddReplaceRule(std::string_view pattern, std::string_view replacement, int32_t kind) {
  const auto same = std::find_if(rules_.begin(), rules_.end(),
                                 [&](const TReplaceData& rule) { return SJISSameText(rule.pattern, pattern); });
  if (same != rules_.end()) {
    *same = {std::string(pattern), std::string(replacement), kind};
    return true;
  }
  rules_.push_back({std::string(pattern), std::string(replacement), kind});
  // One pass that moves the new rule to its place, longest pattern first.
  for (size_t i = 0; i < rules_.size(); ++i) {
    const size_t length = rules_[i].pattern.size();
    for (size_t j = i; j < rules_.size(); ++j) {
      if (rules_[j].pattern.size() > length) {
        std::swap(rules_[i], rules_[j]);
        break;
      }
    }
  }
  return true;
}

bool TVelReader::RemoveReplaceRule(std::string_view pattern) {
  const auto same = std::find_if(rules_.begin(), rules_.end(),
                                 [&](const TReplaceData& rule) { return SJISSameText(rule.pattern, pattern); });
  if (same == rules_.end()) return false;
  rules_.erase(same);
  return true;
}

void TVelReader::ClearReplaceRules() {
  rules_.clear();
  replaceEnabled_ = true;
  textLinePrefix_.clear();
  emptyLinePrefix_.clear();
}

void TVelReader::ApplyReplaceRules(std::string& text) const {
  if (!replaceEnabled_ || rules_.empty()) return;
  // Regular-expression rules see the line with a line break, so that patterns
  // can anchor at its end; every CR LF goes again afterwards.
  const bool lineBreak =
      std::any_of(rules_.begin(), rules_.end(), [](const TReplaceData& rule) { return rule.kind > 0; });
  if (lineBreak) text += "\r\n";
  for (const TReplaceData& rule : rules_) {
    if (rule.pattern.empty()) continue;
    switch (static_cast<ReplaceKind>(rule.kind)) {
      case ReplaceKind::Plain: text = ReplaceText(text, rule.pattern, rule.replacement); break;
      case ReplaceKind::Match:
        if (!RegExpMatch(rule.pattern, text).empty() &&
            RuleResultFits(uint64_t{rule.replacement.size()} + text.size(), rule.pattern)) {
          text = rule.replacement + text;
        }
        break;
      case ReplaceKind::Substitute:
        text = RegExpSubst(rule.pattern, text);
        if (RegExpOverBudget()) SayRuleRefused(rule.pattern);
        break;
      case ReplaceKind::Split: {
        const std::vector<std::string> parts = RegExpSplit(rule.pattern, text, kMaxSplitParts);
        uint64_t size = parts.size() * uint64_t{rule.replacement.size()};
        for (const std::string& part : parts) size += part.size();
        if (parts.empty() || !RuleResultFits(size, rule.pattern)) break;
        std::string joined;
        for (const std::string& part : parts) joined += rule.replacement + part;
        text = std::move(joined);
        break;
      }
      case ReplaceKind::Translate:
        text = RegExpTrans(rule.pattern, text);
        if (RegExpOverBudget()) SayRuleRefused(rule.pattern);
        break;
      default: break;
    }
  }
  if (lineBreak) RemoveLineBreaks(text);
}

} // namespace vel
