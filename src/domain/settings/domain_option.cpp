/*
 * Loads seven string settings from a small XML file and checks whether a newer release is offered.
 * CheckUpdate needs updateUrl from a prior Load; FetchUpdate gets that URL over plain HTTP through
 * HttpClient, ParseUpdateInfo reads the answer as XML and FindLatestVersion takes the product's
 * version from it, and the outcome is queued to an event handler as EVT_UPDATE_RESULT.
 * IsNewerVersion compares two dotted versions part by part as numbers.
 */
#include "domain/domain_option.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/url.h>
#include <wx/window.h>  // only to reach the top window's event handler

#include <algorithm>
#include <string>
#include <vector>

#include "common/app_info.h"
#include "common/custom_event.h"

namespace {

// Parses text as an XML document without any log message. A document type declaration is
// refused: neither the settings nor the update information needs one, and it is where entity
// expansion attacks live.
bool LoadXml(const std::string& text, wxXmlDocument* document) {
    if (text.find("<!DOCTYPE") != std::string::npos) return false;
    wxMemoryInputStream stream(text.data(), text.size());
    wxLogNull quiet;
    // A root element is required as well, so callers such as Load can dereference GetRoot without
    // checking.
    return document->Load(stream, "UTF-8") && document->GetRoot() != nullptr;
}

// Reads the whole file when it is at most limit bytes long.
bool ReadSmallFile(const wxString& path, size_t limit, std::string* text) {
    if (!wxFileName::FileExists(path)) return false;
    wxLogNull quiet;
    wxFFile file(path, "rb");
    if (!file.IsOpened()) return false;
    char buffer[4096];
    for (;;) {
        const size_t n = file.Read(buffer, sizeof buffer);
        if (n == 0) break;
        text->append(buffer, n);
        // The size is checked after each append, so a file of exactly limit bytes is accepted and
        // a larger one is refused after at most one more 4096-byte chunk.
        if (text->size() > limit) return false;
    }
    return !file.Error();
}

// Splits a version text into its numbers (as digit strings without leading zeros); false when
// it is not dot-separated decimal numbers.
bool SplitVersion(const wxString& text, std::vector<std::string>* parts) {
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (trimmed.empty()) return false;
    std::string current;
    bool digits = false;
    for (wxString::const_iterator it = trimmed.begin(); it != trimmed.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '.') {
            if (!digits) return false;
            // A part made only of zeros is empty after the leading-zero skip, so "01.00" gives "1"
            // and "0".
            parts->push_back(current.empty() ? std::string("0") : current);
            current.clear();
            digits = false;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (!(current.empty() && c == '0')) current += static_cast<char>(c.GetValue());
        } else {
            return false;
        }
    }
    if (!digits) return false;
    parts->push_back(current.empty() ? std::string("0") : current);
    return true;
}

// Compares two numbers given as digit strings without leading zeros.
int CompareNumber(const std::string& a, const std::string& b) {
    // With no leading zeros, a longer digit string is the larger number, so "10" beats "9" by
    // length; only equal lengths need a character comparison.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

DomainOption::DomainOption() {}

DomainOption::DomainOption(const wxString& path) : path(path) {}

DomainOption::~DomainOption() {}

void DomainOption::SetPath(const wxString& newPath) {
    path = newPath;
}

bool DomainOption::Open() {
    std::string text;
    if (!ReadSmallFile(path, kMaxFileBytes, &text)) return false;
    return LoadXml(text, &document);
}

bool DomainOption::Load() {
    wxString* settings[7] = {&helpUrl,   &reserved2, &supportUrl, &reserved4,
                             &updateUrl, &homeUrl,   &reserved7};
    // Cleared first, so a failed load leaves no older values behind; a load that stops part way
    // keeps the fields read so far.
    for (wxString* setting : settings) setting->clear();
    if (!Open()) return false;
    // The fields are the first seven children of the root's first child, taken by position; their
    // element names are not checked.
    wxXmlNode* group = document.GetRoot()->GetChildren();
    wxXmlNode* node = group != nullptr ? group->GetChildren() : nullptr;
    for (int k = 0; k < 7; ++k) {
        if (node == nullptr) return false;
        *settings[k] = node->GetNodeContent();
        // The fifth value, updateUrl, gets a suffix: a value "base" becomes "base-update.xml".
        if (k == 4) *settings[k] += "-update.xml";
        node = node->GetNext();
    }
    return true;
}

void DomainOption::CheckUpdate() {
    wxURL url(updateUrl);
    // An empty, unparsable or serverless URL sends no event at all.
    if (updateUrl.empty() || url.GetError() != wxURL_NOERR || url.GetServer().empty()) return;
    FetchUpdate(url);
}

void DomainOption::FetchUpdate(const wxURL& url) {
    wxCommandEvent event(EVT_UPDATE_RESULT, 0);
    // Only plain http is fetched; any other scheme still queues the event, with an empty string.
    if (url.GetScheme().IsSameAs("http", false)) {
        std::string target(url.GetPath().utf8_str());
        if (url.HasQuery()) target += "?" + std::string(url.GetQuery().utf8_str());
        long port = 80;
        // Port 80 unless the URL names one; a port that is not a number becomes -1, which
        // HttpClient::Get refuses.
        if (url.HasPort() && !url.GetPort().empty() && !url.GetPort().ToLong(&port)) port = -1;
        std::string body;
        if (HttpClient::Get(std::string(url.GetServer().utf8_str()), static_cast<int>(port), target,
                            httpLimits, &body)) {
            wxMemoryInputStream stream(body.data(), body.size());
            // A failed request leaves the event's string empty, as does an answer with no matching
            // product.
            event.SetString(ParseUpdateInfo(stream));
        }
    }
    wxEvtHandler* target = updateTarget;
    if (target == nullptr) {
        // A console application object (as in tools and tests) has no top window.
        wxApp* app = wxDynamicCast(wxApp::GetInstance(), wxApp);
        if (app != nullptr && app->GetTopWindow() != nullptr) {
            target = app->GetTopWindow()->GetEventHandler();
        }
    }
    // QueueEvent takes ownership of a heap event, hence the clone; with no handler found the
    // result is dropped.
    if (target != nullptr) target->QueueEvent(event.Clone());
}

wxString DomainOption::ParseUpdateInfo(wxInputStream& stream) {
    if (!stream.IsOk()) return wxString();
    const size_t limit = HttpLimits().maxBodyBytes;
    std::string text;
    char buffer[4096];
    for (;;) {
        stream.Read(buffer, sizeof buffer);
        const size_t n = stream.LastRead();
        if (n == 0) break;
        text.append(buffer, n);
        if (text.size() > limit) return wxString();
    }
    wxXmlDocument document;
    if (!LoadXml(text, &document)) return wxString();
    return FindLatestVersion(document, AppInfo::GetProductName());
}

wxString DomainOption::FindLatestVersion(const wxXmlDocument& document,
                                         const wxString& productName) {
    wxString result;
    const wxXmlNode* root = document.GetRoot();
    if (root == nullptr) return result;
    for (const wxXmlNode* child = root->GetChildren(); child != nullptr; child = child->GetNext()) {
        for (const wxXmlAttribute* attribute = child->GetAttributes(); attribute != nullptr;
             attribute = attribute->GetNext()) {
            const wxXmlAttribute* next = attribute->GetNext();
            // An attribute whose value is the product name hands over the next attribute's value;
            // the break ends only that element's scan, so a match in a later child replaces an
            // earlier one.
            if (next != nullptr && attribute->GetValue() == productName) {
                result = next->GetValue();
                break;
            }
        }
    }
    return result;
}

bool DomainOption::IsNewerVersion(const wxString& current, const wxString& received) {
    std::vector<std::string> have;
    std::vector<std::string> got;
    if (!SplitVersion(received, &got)) return false;
    // An unreadable current version cannot be compared: nothing is offered.
    if (!SplitVersion(current, &have)) return false;
    const size_t n = std::max(have.size(), got.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string a = i < have.size() ? have[i] : std::string("0");
        const std::string b = i < got.size() ? got[i] : std::string("0");
        // Parts compare as numbers, missing ones as 0: "1.10" is newer than "1.2" (10 beats 2 by
        // length), and "1.2.0" equals "1.2", so it is not newer.
        const int c = CompareNumber(b, a);
        if (c != 0) return c > 0;
    }
    return false;
}
