#pragma once
// Steps an operation over every budget reservation it makes, as SQLite tests
// its allocation failures: the 1st, then the 2nd, ... reservation is refused
// until a run gets through without reaching the refused one.
#include "base/budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>

namespace vel::test {

// Calls `operation` with the nth reservation refused, for n = 1, 2, ...;
// after each run that throws, `refused(n, message)` checks what it left.
// A run that reaches its refused reservation without throwing is a failure.
// Answers the number of refused runs.
template <typename Operation, typename Refused> int64_t StepReservationFailures(Operation&& operation, Refused&& refused) {
  for (int64_t n = 1;; ++n) {
    const int64_t before = ReservationsMade();
    FailNthReservation(n);
    std::string message;
    bool threw = false;
    try {
      operation();
    } catch (const std::exception& error) {
      threw = true;
      message = error.what();
    }
    FailNthReservation(0);
    if (threw) {
      refused(n, message);
      continue;
    }
    if (ReservationsMade() - before >= n) ADD_FAILURE() << "reservation " << n << " was refused without an error";
    return n - 1;
  }
}

} // namespace vel::test
