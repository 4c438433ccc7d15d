/*
 * Makes pixel reservations that must succeed: a refused Reset throws EImageError, and copy
 * assignment reserves through a temporary first, so a refusal leaves the target as it was.
 */
#include "imaging/image/pixel_budget.h"
#include "imaging/image/argb_image.h"

namespace vel {

namespace {

[[noreturn]] void Refuse() { throw EImageError(std::string("picture ") + kOverBudgetText); }

} // namespace

TPixelTicket::TPixelTicket(int64_t bytes) {
  if (!Reset(bytes)) Refuse();
}

TPixelTicket::TPixelTicket(const TPixelTicket& other) {
  if (!Reset(other.Bytes())) Refuse();
}

TPixelTicket& TPixelTicket::operator=(const TPixelTicket& other) {
  if (this != &other) *this = TPixelTicket(other);
  return *this;
}

} // namespace vel
