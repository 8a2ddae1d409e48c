#include "domain/language_locale.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/buffer.h>
#include <wx/dir.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const LanguageLocale::Entry kLanguages[] = {
    {46, wxLANGUAGE_CHINESE_SIMPLIFIED, "zh_CN"},
    {47, wxLANGUAGE_CHINESE_TRADITIONAL, "zh_TW"},
    {89, wxLANGUAGE_GERMAN, "de"},
    {58, wxLANGUAGE_ENGLISH, ""},
    {80, wxLANGUAGE_FRENCH, "fr"},
    {110, wxLANGUAGE_ITALIAN, "it"},
    {112, wxLANGUAGE_JAPANESE, "ja"},
};

// The magic number of a compiled catalog, read in the file's own byte order.
const std::uint32_t kCatalogMagic = 0x950412de;
// Its header: magic, revision, number of strings, the offsets of the two string tables, the size
// and offset of the hash table (32-bit words).
const std::size_t kCatalogHeader = 7 * 4;
// Far above any catalog of the program (a few tens of KB); a larger file is not one of them.
const std::size_t kMaxCatalogBytes = 16u << 20;
// The longest Plural-Forms line taken: the toolkit parses it by recursion, a level per token.
// Real rules (Arabic's six forms included) take about a hundred characters.
const std::size_t kMaxPluralForms = 512;

// The words of a catalog in the byte order its magic shows.
class CatalogWords {
  public:
    CatalogWords(const unsigned char* data, bool bigEndian) : data_(data), big_(bigEndian) {}
    std::uint64_t At(std::uint64_t offset) const {
        const unsigned char* p = data_ + offset;
        if (big_) {
            return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                   std::uint32_t(p[2]) << 8 | p[3];
        }
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 |
               p[0];
    }

  private:
    const unsigned char* data_;
    bool big_;
};

// The catalog's file of a language under root, if there is one (where the toolkit's own loader
// looks: lang/LC_MESSAGES first, then lang).
wxString CatalogPath(const wxString& root, const wxString& domain, const wxString& lang) {
    // A language is a folder name, never a path.
    if (lang.empty() || lang.StartsWith(".") || lang.Find('/') != wxNOT_FOUND) return wxString();
    const wxString in = root + "/" + lang;
    for (const wxString& path :
         {in + "/LC_MESSAGES/" + domain + ".mo", in + "/" + domain + ".mo"}) {
        if (wxFileExists(path)) return path;
    }
    return wxString();
}

// The whole of a regular file of at most kMaxCatalogBytes, read once.
bool ReadCatalogFile(const wxString& path, std::vector<char>& bytes) {
    // Not blocking on a FIFO put in the catalog's place.
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) <= kMaxCatalogBytes;
    bytes.clear();
    if (ok) bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    while (ok) {
        // One byte more than the file had: a file that grew meanwhile is seen to be larger.
        if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, kMaxCatalogBytes + 1));
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            used += static_cast<std::size_t>(n);
            if (used > kMaxCatalogBytes) ok = false;
        }
    }
    ::close(fd);
    bytes.resize(ok ? used : 0);
    return ok;
}

// Serves the program's catalogs from the folder of catalogs, each file read once and checked,
// and those same bytes handed to the toolkit.
class CheckedCatalogLoader : public wxTranslationsLoader {
  public:
    explicit CheckedCatalogLoader(const wxString& root) : root_(root) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
        const wxString path = CatalogPath(root_, domain, lang);
        std::vector<char> bytes;
        if (path.empty() || !ReadCatalogFile(path, bytes) ||
            !LanguageLocale::IsSoundCatalog(bytes.data(), bytes.size())) {
            return nullptr;
        }
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(bytes.data(), bytes.size()), domain);
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override {
        wxArrayString langs;
        if (!wxDirExists(root_)) return langs;
        wxDir dir(root_);
        if (!dir.IsOpened()) return langs;
        wxString lang;
        for (bool more = dir.GetFirst(&lang, wxString(), wxDIR_DIRS); more;
             more = dir.GetNext(&lang)) {
            if (!CatalogPath(root_, domain, lang).empty()) langs.Add(lang);
        }
        return langs;
    }

  private:
    wxString root_;
};

}  // namespace

const LanguageLocale::Entry* LanguageLocale::Languages(size_t* count) {
    *count = sizeof kLanguages / sizeof kLanguages[0];
    return kLanguages;
}

wxLanguage LanguageLocale::ToWxLanguage(int number) {
    for (const Entry& entry : kLanguages) {
        if (entry.number == number) return entry.language;
    }
    return wxLANGUAGE_DEFAULT;
}

bool LanguageLocale::IsSoundCatalog(const char* data, std::size_t size) {
    if (data == nullptr || size <= kCatalogHeader || size > kMaxCatalogBytes) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    bool big = false;
    if (CatalogWords(bytes, false).At(0) != kCatalogMagic) {
        if (CatalogWords(bytes, true).At(0) != kCatalogMagic) return false;
        big = true;
    }
    const CatalogWords words(bytes, big);
    // Revisions 0 and 1 (major number 0 or 1) share this layout.
    if ((words.At(4) >> 16) > 1) return false;
    const std::uint64_t count = words.At(8);
    const std::uint64_t originals = words.At(12);
    const std::uint64_t translations = words.At(16);
    const std::uint64_t hashSize = words.At(20);
    const std::uint64_t hashTable = words.At(24);
    auto inside = [size](std::uint64_t at, std::uint64_t n) {
        return at <= size && n <= size - at;
    };
    // The toolkit reads the tables as arrays of words in place and always reads their first
    // entry (the header).
    if (count == 0 || originals % 4 != 0 || translations % 4 != 0 ||
        !inside(originals, count * 8) || !inside(translations, count * 8)) {
        return false;
    }
    if (hashSize != 0 && (hashTable % 4 != 0 || !inside(hashTable, hashSize * 4))) return false;
    // Every string lies inside the file and ends with the zero that its length leaves out.
    for (const std::uint64_t table : {originals, translations}) {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t length = words.At(table + i * 8);
            const std::uint64_t at = words.At(table + i * 8 + 4);
            if (!inside(at, length + 1) || bytes[at + length] != 0) return false;
        }
    }
    // The first text is the empty one, whose translation is the catalog's header: without it the
    // toolkit has no rule for plural forms and fails at the first plural looked up.
    if (words.At(originals) != 0) return false;
    const char* header = data + words.At(translations + 4);
    const char* plural = std::strstr(header, "Plural-Forms:");
    if (plural != nullptr) {
        const char* end = std::strchr(plural, '\n');
        const std::size_t length = end != nullptr ? end - plural : std::strlen(plural);
        if (length > kMaxPluralForms) return false;
    }
    return true;
}

wxLocale* LanguageLocale::Install(int number, const wxString& catalogRoot) {
    // Without the system locale, Init logs a warning, which the GUI would show as a modal box;
    // the translations are set up all the same.
    wxLogNull quiet;
    wxLocale* locale = new wxLocale;
    locale->Init(ToWxLanguage(number), wxLOCALE_LOAD_DEFAULT);
    // The program's catalog comes from catalogRoot alone, read and checked by the program: the
    // toolkit's own reader trusts a file's offsets, so a damaged catalog would end every start.
    // A damaged or missing one is skipped: the texts stay as written, in English.
    wxTranslations* translations = wxTranslations::Get();
    if (translations != nullptr) {
        translations->SetLoader(new CheckedCatalogLoader(catalogRoot));
        locale->AddCatalog("language");
    }
    std::setlocale(LC_NUMERIC, "C");
    return locale;
}
