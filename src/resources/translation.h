#pragma once
// The tables hold the program's own Japanese texts; another language is a
// Qt catalogue laid over them (translations/vellmn_en.ts). Each lookup passes
// its Japanese text through the installed translators, keyed by the table's
// context and the entry's id; without a catalogue, or for a text it lacks,
// the Japanese text comes back as it is.
#include <QString>

// The catalogue's contexts, one per table.
inline constexpr char kStringContext[] = "string";      // id: the string's number
inline constexpr char kCommandContext[] = "command";    // id: the command's number
inline constexpr char kMenuContext[] = "menu";          // id: the menu's number
inline constexpr char kDialogContext[] = "dialog";      // id: the template's number
inline constexpr char kAccessibleContext[] = "accessible";  // id: the item's number

// pszJapanese (UTF-8) in the installed language; a null text gives an empty one.
QString TranslatedText(const char* pszContext, const char* pszJapanese, unsigned nId);
