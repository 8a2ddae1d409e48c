/*
 * Turns the read outcome that a Device keeps for each kind, and for a backup's file list, into
 * translated strings. TreeLabel and ScanReport both read device->outcomes[kind] and test Whole()
 * to choose their wording. ScanReport also calls Cause for the reason a kind fell short.
 * CountLabel is the plain name-and-count form, which TreeLabel uses for a kind read whole.
 */
#include "window/content/kind_outcome_text.h"

#include <wx/intl.h>

#include "domain/kind_obj.h"
#include "domain/kind_table.h"

// Example: name "Notes" and count 12 give "Notes (12)".
wxString KindOutcomeText::CountLabel(const wxString& name, int count) {
    return name + wxString::Format(wxS(" (%d)"), count);
}

wxString KindOutcomeText::TreeLabel(std::uint32_t kind, const Device* device) {
    const wxString name = TranslatedKindName(kind);
    // The kKindCount test comes before outcomes[kind] is indexed below. A null device, an
    // out-of-range kind and a kind with no result yet all give the bare name.
    if (device == nullptr || kind >= kKindCount || !device->HasResults(kind)) return name;
    const int count = static_cast<int>(device->Count(kind));
    const KindReadStatus& status = device->outcomes[kind];
    if (status.Whole()) return CountLabel(name, count);
    // The order of the tests decides the wording. A whole read wins. Otherwise any records at all
    // make it "in part", whatever the outcome, e.g. "Notes (3, in part)". Only with zero records
    // does the outcome choose between "not read" and "unreadable".
    if (count > 0) return name + wxString::Format(wxS(" (%d, %s)"), count, _("in part"));
    if (status.outcome == OUTCOME_NOT_READ_HERE) return name + wxS(" (") + _("not read") + wxS(")");
    return name + wxS(" (") + _("unreadable") + wxS(")");
}

// Any value not listed here gives an empty string.
wxString KindOutcomeText::Cause(std::int32_t cause) {
    switch (cause) {
        case CAUSE_FILE_MISSING:
            return _("stored file missing");
        case CAUSE_NOT_REGULAR_FILE:
            return _("not a regular file");
        case CAUSE_NOT_DATABASE:
            return _("not a database");
        case CAUSE_DATABASE_DAMAGED:
            return _("database damaged");
        case CAUSE_OVER_ALLOWANCE:
            return _("over its allowance");
        case CAUSE_PLIST_OVER_BOUNDS:
            return _("property list over its bounds");
        case CAUSE_PLIST_UNREADABLE:
            return _("property list damaged");
        case CAUSE_MANIFEST_DAMAGED:
            return _("file list damaged");
        default:
            return wxString();
    }
}

// Kinds with no result yet and kinds read whole add nothing, so the heading appears only when at
// least one line was built.
wxString KindOutcomeText::ScanReport(const Device& device) {
    wxString lines;
    for (std::uint32_t kind = 0; kind < kKindCount; ++kind) {
        if (!device.HasResults(kind)) continue;
        const KindReadStatus& status = device.outcomes[kind];
        if (status.Whole()) continue;
        const wxString name = TranslatedKindName(kind);
        wxString line;
        // A kind kept where this program does not read it names only its file. Read in part, and
        // every other outcome that is not whole, give the cause and the file.
        if (status.outcome == OUTCOME_NOT_READ_HERE) {
            line = wxString::Format(_("%s: kept in %s, which this program does not read."), name,
                                    status.file);
        } else if (status.outcome == OUTCOME_READ_IN_PART) {
            line = wxString::Format(_("%s: read in part: %s (%s)."), name, Cause(status.cause),
                                    status.file);
        } else {
            line = wxString::Format(_("%s: could not be read: %s (%s)."), name, Cause(status.cause),
                                    status.file);
        }
        // Each line starts with a newline, so the first line also sits below the heading.
        lines += wxS("\n") + line;
    }
    if (lines.empty()) return lines;
    return _("Not everything in this backup could be read:") + lines;
}

wxString KindOutcomeText::ManifestMark(const KindReadStatus& manifest) {
    // Any file list that is not whole gets the same fixed words, whatever its cause.
    if (manifest.Whole()) return wxString();
    return wxS("(") + _("file list damaged") + wxS(")");
}

wxString KindOutcomeText::ManifestWarning() {
    return _("The file list of this backup is damaged: kinds may be missing or incomplete.");
}
