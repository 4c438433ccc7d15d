/*
 * Converts between Shift-JIS (CP932) and UTF-8 with iconv, opening and closing a descriptor on
 * every call. It also keeps a process-wide, mutex-guarded cache of UTF-8 texts converted to
 * Shift-JIS.
 */
#include "platform/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <stdexcept>

namespace vel {
namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // Output space starts at twice the input plus slack; on E2BIG it doubles and the loop resumes
  // where iconv stopped.
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t done = 0;
  bool ok = true;
  while (srcLeft > 0) {
    // dst is rebuilt from done on each pass because resize may move out's storage.
    char* dst = out.data() + done;
    size_t dstLeft = out.size() - done;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    done = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // Any error other than E2BIG, such as an invalid or incomplete sequence, fails the whole
    // conversion.
    ok = false;
    break;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(done);
  return out;
}

} // namespace

std::optional<std::string> SjisToUtf8(std::string_view sjis) { return Convert("UTF-8", "CP932", sjis); }
std::optional<std::string> Utf8ToSjis(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8); }

const std::string& Sjis(std::string_view utf8) {
  static std::mutex lock;
  static std::map<std::string, std::string, std::less<>> cache; // guarded by lock
  std::lock_guard guard(lock);
  auto it = cache.find(utf8);
  if (it != cache.end()) return it->second;
  auto converted = Utf8ToSjis(utf8);
  if (!converted) throw std::invalid_argument("text has no Shift-JIS form: " + std::string(utf8));
  // The returned reference stays valid: std::map insertions do not move existing nodes, and
  // entries are never erased.
  return cache.emplace(std::string(utf8), std::move(*converted)).first->second;
}

} // namespace vel
