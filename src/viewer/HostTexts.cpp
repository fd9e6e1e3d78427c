#include "HostTexts.h"

#include <cstring>

namespace kelomira::viewer {
namespace {

// The mode buttons are 55 pixels wide: their texts stay short. The refusal text is followed by the camera's
// movement function and its number, as in "... Auto scan 2!".
constexpr HostText kHostTexts[] = {
    {"KeloMira", "KeloMira", "KeloMira"},
    {"w_Preset", "Presets", "Presets"},
    {"w_Auto-Tour", "Tours", "Touren"},
    {"w_Refresh", "Refresh", "Erneuern"},
    {"GOTO", "Go to", "Anfahren"},
    {"2400", "2400", "2400"},
    {"4800", "4800", "4800"},
    {"Slider1", "Panel size", "Panelgröße"},
    {"Generate", "Generate", "Erstellen"},
    {"Stop", "Stop", "Stopp"},
    {"Start", "Start", "Start"},
    {"NONE", "None", "Keine"},
    {"emptyTour", "This tour has no points", "Diese Tour hat keine Punkte"},
    {"Generate KeloMira Failed!", "No panorama yet: click Generate",
     "Noch kein Panorama: auf Erstellen klicken"},
    {"Generate KeloMira Failed,Please stop", "No panorama while the camera runs a function: stop",
     "Kein Panorama, solange die Kamera eine Funktion ausführt: bitte beenden"},
    {"None", "none", "keine"},
    {"w_Auto-Scan", "Auto scan", "Auto-Scan"},
    {"w_Pattern", "Pattern", "Muster"},
    {"w_Auto-Pan", "Auto pan", "Auto-Schwenk"},
    {"w_HeatMap", "Heat map", "Heatmap"},
    {"", "", ""},
};

// The user data is the address of one of these.
constexpr TextLanguage kLanguages[] = {TextLanguage::English, TextLanguage::German, TextLanguage::Keys};

const char* LookupHostText(const char* key, void* userData, int) {
    const auto language = *static_cast<const TextLanguage*>(userData);
    return HostTextFor(language, key);
}

}  // namespace

std::span<const HostText> HostTexts() {
    return kHostTexts;
}

TextLookupProc HostTextLookup() {
    return LookupHostText;
}

void* HostTextLookupData(TextLanguage language) {
    return const_cast<TextLanguage*>(&kLanguages[static_cast<int>(language)]);
}

const char* HostTextFor(TextLanguage language, const char* key) {
    if (key == nullptr || language == TextLanguage::Keys)
        return key;
    for (const HostText& text : kHostTexts)
        if (std::strcmp(text.key, key) == 0)
            return language == TextLanguage::German ? text.german : text.english;
    return key;
}

}  // namespace kelomira::viewer
