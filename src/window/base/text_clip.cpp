#include "window/base/text_clip.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Characters beyond what a line can show, kept in case of kerning that draws narrow letters
// closer than their own width.
constexpr std::size_t kCharMargin = 8;

// The narrowest letters and signs of common fonts: their width bounds how many characters a
// width can hold.
constexpr const wchar_t* kNarrow = L" !'(),-./:;I[]fijlrt|";

struct Metrics {
    int lineHeight = 1;
    int narrowest = 1;
};

struct Measured {
    wxFont font;
    Metrics metrics;
};

// Measured fonts, newest last; the windows use a handful of fonts.
std::vector<Measured>& Cache() {
    static std::vector<Measured> cache;
    return cache;
}

const Metrics* Cached(const wxFont& font) {
    for (const Measured& m : Cache()) {
        if (m.font == font) return &m.metrics;
    }
    return nullptr;
}

Metrics Measure(const wxDC& dc) {
    Metrics m;
    m.lineHeight = std::max(1, dc.GetCharHeight());
    int narrowest = std::numeric_limits<int>::max();
    for (const wchar_t* c = kNarrow; *c != 0; ++c) {
        // Twenty in a row: the width of one beside its like, kerning included.
        const int run = 20;
        narrowest = std::min(narrowest, dc.GetTextExtent(wxString(*c, run)).GetWidth() / run);
    }
    m.narrowest = std::max(1, narrowest);
    return m;
}

Metrics Remember(const wxFont& font, const Metrics& metrics) {
    std::vector<Measured>& cache = Cache();
    if (cache.size() >= 8) cache.erase(cache.begin());
    cache.push_back(Measured{font, metrics});
    return metrics;
}

TextClip::Room RoomOf(const Metrics& m, int width, int height) {
    TextClip::Room room;
    // A line of a fallback font may be lower than the font's own: half of it is counted.
    room.lines = static_cast<std::size_t>(std::max(0, height) / std::max(1, m.lineHeight / 2)) + 2;
    room.chars = static_cast<std::size_t>(std::max(0, width) / m.narrowest) + kCharMargin;
    return room;
}

// The end of the line that starts at i: the index of its line break, or n.
std::size_t LineEnd(const wxStringCharType* p, std::size_t n, std::size_t i) {
    while (i < n && p[i] != wxS('\n') && p[i] != wxS('\r')) ++i;
    return i;
}

// The start of the line after the one that ends at end.
std::size_t NextLine(const wxStringCharType* p, std::size_t n, std::size_t end) {
    if (end >= n) return n;
    if (p[end] == wxS('\r') && end + 1 < n && p[end + 1] == wxS('\n')) return end + 2;
    return end + 1;
}

}  // namespace

TextClip::Room TextClip::For(const wxDC& dc, int width, int height) {
    const wxFont font = dc.GetFont();
    const Metrics* known = Cached(font);
    const Metrics m = known != nullptr ? *known : Remember(font, Measure(dc));
    return RoomOf(m, width, height);
}

TextClip::Room TextClip::For(const wxFont& font, int width, int height) {
    const Metrics* known = Cached(font);
    if (known != nullptr) return RoomOf(*known, width, height);
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    return RoomOf(Remember(font, Measure(dc)), width, height);
}

wxString TextClip::Clip(const wxString& text, Room room, Lines lines) {
    const std::size_t maxLines = std::max<std::size_t>(room.lines, 1);
    const std::size_t maxChars = std::max<std::size_t>(room.chars, 1);
    const wxStringCharType* p = text.wx_str();
    const std::size_t n = text.length();
    if (n <= maxChars * 2) {
        // No line can be too long; only the count of lines may be.
        std::size_t breaks = 0;
        for (std::size_t i = 0; i < n; i = NextLine(p, n, LineEnd(p, n, i))) ++breaks;
        if (breaks <= maxLines) return text;
    }

    std::size_t first = 0;
    std::size_t count = maxLines;
    if (lines != Lines::kFirst) {
        std::size_t total = 1;
        for (std::size_t i = LineEnd(p, n, 0); i < n; i = LineEnd(p, n, NextLine(p, n, i))) {
            ++total;
        }
        const bool endsWithBreak = n > 0 && (p[n - 1] == wxS('\n') || p[n - 1] == wxS('\r'));
        if (lines == Lines::kMiddleOfGridValue && endsWithBreak) --total;
        if (total <= maxLines) {
            count = total;
        } else {
            // As many lines before the run as after it: the run's lines lie where the whole
            // text's lines lie, and, being more than the box holds, reach past it on both sides.
            count = maxLines + (total - maxLines) % 2;
            first = (total - count) / 2;
        }
    }

    std::size_t i = 0;
    for (std::size_t line = 0; line < first; ++line) i = NextLine(p, n, LineEnd(p, n, i));
    const std::size_t start = i;
    wxString out;
    bool cut = false;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t end = LineEnd(p, n, i);
        const std::size_t length = end - i;
        // Twice the room, one more when the line's own count is odd.
        const std::size_t keep = maxChars * 2 + (length % 2);
        if (length > keep) {
            const std::size_t head = keep / 2;
            const std::size_t tail = keep - head;
            out.append(p + i, head);
            out.append(p + end - tail, tail);
            cut = true;
        } else {
            out.append(p + i, length);
        }
        const std::size_t next = NextLine(p, n, end);
        if (k + 1 < count) out.append(p + end, next - end);
        i = next;
        if (end == n) break;
    }
    if (!cut && start == 0 && i == n) return text;
    return out;
}

wxString TextClip::Tooltip(const wxString& text, wxWindow* window) {
    const int display = window != nullptr ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    const wxRect screen = wxDisplay(display != wxNOT_FOUND ? display : 0).GetGeometry();
    const wxFont font =
        window != nullptr ? window->GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const Room room = For(font, screen.width, screen.height);
    // A screen full of the narrowest characters, in lines of the font's height.
    const std::size_t budget = room.chars * room.lines / 2;
    const wxStringCharType* p = text.wx_str();
    const std::size_t n = text.length();
    std::size_t cut = std::min(n, budget);
    std::size_t i = 0;
    for (std::size_t line = 0; line < room.lines && i < cut; ++line) {
        i = NextLine(p, n, LineEnd(p, n, i));
    }
    cut = std::min(cut, i);
    if (cut >= n) return text;
    return text.Left(cut) + wxS("...");
}
