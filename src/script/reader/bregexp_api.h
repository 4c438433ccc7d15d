#pragma once
#include <cstdint>

// The C interface of the regular-expression library loaded as "DLL\BREGEXP.dll".
// Operation texts are Perl-style ("m/a(b)/i", "s/x/y/g", "tr/a-z/A-Z/", a split
// pattern "/,/"), all texts Shift-JIS; every pointer of a record points into the
// target handed to the call or into memory the record owns until BRegfree.

extern "C" {

// The library's result record, as far as callers read it.
struct TBRegExpRecord {
  char* outp;      // substitution result (zero-terminated), nullptr when none
  char* outendp;
  int32_t splitctr; // number of split parts
  char** splitp;    // start and end pointer of each split part
  intptr_t rsv1;    // reserved for the caller
  char* parap;      // the operation text the record was compiled from
  char* paraendp;
  char* transtblp;  // translation table
  char** startp;    // start of group 0 .. nparens of the last match (nullptr: unset)
  char** endp;
  int32_t nparens;  // number of parenthesised groups
};

// Every call takes an 80-byte message buffer; on return it holds a
// zero-terminated message, empty on success. The result is nonzero on success.
constexpr int kBRegExpMessageSize = 80;

using TBMatchProc = int (*)(const char* pattern, const char* targetStart, const char* targetEnd,
                            TBRegExpRecord** record, char* message);
using TBSubstProc = TBMatchProc;
using TBTransProc = TBMatchProc;
using TBSplitProc = int (*)(const char* pattern, const char* targetStart, const char* targetEnd,
                            int limit, TBRegExpRecord** record, char* message);
using TBRegfreeProc = void (*)(TBRegExpRecord* record);
using TBRegexpVersionProc = const char* (*)();

} // extern "C"
