// Why a reader could not read its files. The places that open and read a backup's files (a
// device database, a property list) note the first failure of the reading in progress; the
// reader keeps it, and the kind dispatch turns it into the kind's outcome (GetKindStatus).
#pragma once

#include <cstdint>
#include <string>

#include "ib/wz_ib.h"

namespace ib {

// The first failure of a reader: its cause and the stored file it concerns.
struct ReadFailure {
    std::int32_t cause = CAUSE_NONE;
    std::string storedFile;

    bool Failed() const { return cause != CAUSE_NONE; }
};

// While a ReadScope lives on a thread, failures noted on that thread go to its ReadFailure.
// Scopes nest: a reader that reads another's file (the address book, for names) opens a scope of
// that reader, and the outer one is back when it ends.
class ReadScope {
  public:
    explicit ReadScope(ReadFailure* failure);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    ReadFailure* previous_;
};

// Notes a failure of storedFile in the current scope (nothing without one); the first failure of
// a scope's reader is kept.
void NoteReadFailure(std::int32_t cause, const std::string& storedFile);

// The cause of a file that could not be opened as a regular file: missing, or something else in
// its place.
std::int32_t CauseOfUnopened(const std::string& path);

// The cause in English words, for the library's callers that print it; null for CAUSE_NONE.
const char* ReadCauseText(std::int32_t cause);

}  // namespace ib
