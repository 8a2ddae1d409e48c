// The one place where the stored language numbers meet the toolkit: which wxLanguage and which
// catalog folder each number stands for, and the installing of a locale for it.
//
// The numbers are those of language.txt and of the settings menu's entries (46, 47, 58, 80, 89,
// 110, 112; 0 follows the system). They are not the toolkit's own wxLanguage values.
#pragma once

#include <wx/intl.h>
#include <wx/string.h>

#include <cstddef>

class LanguageLocale {
  public:
    struct Entry {
        int number;
        wxLanguage language;
        const char* catalog;  // folder under Language/, empty for English (the literals)
    };

    virtual ~LanguageLocale() = default;

    // The seven languages of the settings menu, in menu order.
    static const Entry* Languages(size_t* count);

    // The toolkit language of a stored number; wxLANGUAGE_DEFAULT for 0 and for any number that
    // is not one of the seven (the locale then follows the system).
    static wxLanguage ToWxLanguage(int number);

    // Makes a locale for the number, with the toolkit's own catalogs and the catalog "language"
    // from catalogRoot (the application root + "/Language": <root>/<lang>/language.mo or
    // <root>/<lang>/LC_MESSAGES/language.mo), and returns it; the caller deletes it (deleting it
    // restores the locale in force before). The catalog's file is read once and checked
    // (IsSoundCatalog), and the toolkit gets the bytes that were checked; a damaged one is
    // skipped, and the texts stay as written, in English. Shows no log message when the system
    // lacks the locale (the catalog still loads), and keeps the C conventions for numbers
    // (LC_NUMERIC), so that files written afterwards do not depend on the language.
    static wxLocale* Install(int number, const wxString& catalogRoot);

    // Whether data is a compiled message catalog (.mo, in either byte order) that the toolkit
    // reads without going outside it: a known revision, at least the header entry, both string
    // tables and the hash table inside the file, every string inside it and ending with its zero,
    // the empty text first (the header, which carries the rule for plural forms) and a
    // Plural-Forms line of a sane length.
    static bool IsSoundCatalog(const char* data, std::size_t size);
};
