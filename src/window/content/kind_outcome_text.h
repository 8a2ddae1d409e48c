// The words the screens show for what became of a kind of a backup, and of its file list, in the
// user's language: a kind's tree label, the message at the end of a scan, the backup list's mark.
// Every text is built from the outcome the Device keeps.
#pragma once

#include <wx/string.h>

#include <cstdint>

class Device;
struct KindReadStatus;

class KindOutcomeText {
  public:
    virtual ~KindOutcomeText() = default;

    // The tree label of a kind: its name alone while its result has not arrived (device null, or
    // no result yet), else its name and, in parentheses, its count, its count with the mark of a
    // kind read in part, or that it is unreadable or not read; short enough for the tree.
    static wxString TreeLabel(std::uint32_t kind, const Device* device);
    // The label of a kind read whole: the name, a blank and the count in parentheses.
    static wxString CountLabel(const wxString& name, int count);
    // Why a kind was not read whole, in a few words; empty for CAUSE_NONE.
    static wxString Cause(std::int32_t cause);
    // One line per kind of the device that was not read whole, under a heading; empty when every
    // kind that arrived was read whole.
    static wxString ScanReport(const Device& device);
    // The mark of a backup whose file list could not be read whole; empty for a sound one.
    static wxString ManifestMark(const KindReadStatus& manifest);
    // What "Start Scan" says before it shows a backup whose file list is damaged.
    static wxString ManifestWarning();
};
