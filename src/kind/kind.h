// Base of the nine kind readers of a backup.
#pragma once

#include <plist/plist.h>

#include "base/wz_base.h"
#include "ib/wz_ib.h"
#include "util/read_outcome.h"

namespace ib {

class Mbdb;

class Kind : public WzBase {
  public:
    // Returns a new property list (an array of dictionaries) that the caller frees with
    // plist_free, or null. typeFilter is 1 or 0; only the calendar and photo readers use it.
    virtual plist_t GetData(Mbdb* mbdb, int typeFilter) = 0;

    // The first failure of the reader's reading; it stays for the reader's life, so a reader
    // that failed is not read again where it keeps what it read.
    ReadFailure& Failure() { return failure_; }
    const ReadFailure& Failure() const { return failure_; }
    bool Failed() const { return failure_.Failed(); }
    // The outcome of the kind the reader serves with typeFilter (0 or 1), set by the kind
    // dispatch when the kind is asked for.
    KindStatus& Status(int typeFilter) { return status_[typeFilter != 0 ? 1 : 0]; }

  private:
    ReadFailure failure_;
    KindStatus status_[2] = {};
};

}  // namespace ib
