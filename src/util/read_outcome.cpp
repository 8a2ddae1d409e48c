/*
 * Routes failures noted on a thread to the ReadFailure of its innermost live ReadScope and keeps
 * only the first one. Also sorts a file that would not open into a cause, and gives each cause in
 * words.
 */
#include "util/read_outcome.h"

#include <sys/stat.h>

#include <cerrno>

namespace ib {

namespace {

// One per thread, so readers on different threads never share a target; null while no scope is
// open.
thread_local ReadFailure* g_current = nullptr;

}  // namespace

ReadScope::ReadScope(ReadFailure* failure) : previous_(g_current) {
    // The destructor puts the old target back, so scopes must end in the reverse order of their
    // opening.
    g_current = failure;
}

ReadScope::~ReadScope() {
    g_current = previous_;
}

void NoteReadFailure(std::int32_t cause, const std::string& storedFile) {
    // A failure already kept is never replaced, and CAUSE_NONE cannot clear one.
    if (g_current == nullptr || cause == CAUSE_NONE || g_current->Failed()) return;
    g_current->cause = cause;
    g_current->storedFile = storedFile;
}

std::int32_t CauseOfUnopened(const std::string& path) {
    struct stat st;
    // lstat does not follow a link, so a symlink in the file's place counts as not regular. Errors
    // other than ENOENT or ENOTDIR, such as EACCES, count as not regular too.
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? CAUSE_FILE_MISSING : CAUSE_NOT_REGULAR_FILE;
    // A regular file that still could not be opened is reported as missing.
    return S_ISREG(st.st_mode) ? CAUSE_FILE_MISSING : CAUSE_NOT_REGULAR_FILE;
}

const char* ReadCauseText(std::int32_t cause) {
    switch (cause) {
        case CAUSE_FILE_MISSING:
            return "the stored file is missing";
        case CAUSE_NOT_REGULAR_FILE:
            return "the stored file is not a regular file";
        case CAUSE_NOT_DATABASE:
            return "the stored file is not a database";
        case CAUSE_DATABASE_DAMAGED:
            return "the database is damaged";
        case CAUSE_OVER_ALLOWANCE:
            return "the database is over its allowance";
        case CAUSE_PLIST_OVER_BOUNDS:
            return "the property list is over its bounds";
        case CAUSE_PLIST_UNREADABLE:
            return "the property list is damaged or over its bounds";
        case CAUSE_MANIFEST_DAMAGED:
            return "the backup's file list is damaged";
        case CAUSE_NEWER_FILE:
            return "kept in a newer file that is not read";
        default:
            return nullptr;
    }
}

}  // namespace ib
