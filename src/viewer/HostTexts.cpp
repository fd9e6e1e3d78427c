/*
 * Supplies the panel's texts from one constant table of keys with their English and German
 * wording. The panel is given two things that belong together: the function from HostTextLookup
 * and the pointer from HostTextLookupData, which stands for the language. On a call,
 * LookupHostText reads the language back through that pointer and leaves the search to
 * HostTextFor, which the viewer can also call directly. Table and languages are static and
 * constant, so pointers into them stay valid for the whole run.
 */
#include "HostTexts.h"

#include <cstring>

namespace kelomira::viewer {
namespace {

// The mode buttons and the generate button are 55 pixels wide: their texts stay short, since a longer one is
// squeezed to fit rather than wrapped, and the generate button's tooltip says what "Refresh" renews. The
// position mode's key is the product's name. The refusal text is followed by the camera's movement function
// and its number, as in "... Auto scan 2!".
constexpr HostText kHostTexts[] = {
    {"KeloMira", "Position", "Position"},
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
    {"tip_PositionMode",
     "Position: click the panorama to turn the camera there, or drag a box to see that area",
     "Position: ins Panorama klicken, um die Kamera dorthin zu drehen, oder einen Rahmen ziehen, um diesen "
     "Bereich "
     "zu sehen"},
    {"tip_PresetMode", "Presets: call one of the camera's stored positions",
     "Presets: eine gespeicherte Position der Kamera anfahren"},
    {"tip_TourMode", "Tours: show, start and stop the camera's tours",
     "Touren: die Touren der Kamera zeigen, starten und beenden"},
    {"tip_Generate", "Generate or refresh the panorama: the camera builds a new one of its whole field",
     "Panorama erstellen oder erneuern: die Kamera nimmt ihren ganzen Bereich neu auf"},
    {"tip_SizeSlider", "The panel's size", "Die Größe des Panels"},
    {"tip_GotoBadge", "Click the panorama to turn the camera there",
     "Ins Panorama klicken, um die Kamera dorthin zu drehen"},
    {"tip_FullImage", "Show the panorama as the camera made it",
     "Das Panorama so zeigen, wie die Kamera es erstellt hat"},
    {"tip_ScaledImage", "Show the panorama's 4800 x 1200 copy",
     "Die 4800 x 1200 große Kopie des Panoramas zeigen"},
    {"tip_PresetSlot", "Turn the camera to this preset", "Die Kamera zu diesem Preset drehen"},
    {"tip_PreviousPresets", "The previous page of presets", "Die vorige Seite der Presets"},
    {"tip_NextPresets", "The next page of presets", "Die nächste Seite der Presets"},
    {"tip_TourSlot", "Show this tour's path on the panorama", "Den Weg dieser Tour im Panorama zeigen"},
    {"note_NoDirectControl", "This camera cannot be steered from the keyboard or the wheel",
     "Diese Kamera lässt sich nicht mit der Tastatur oder dem Mausrad steuern"},
    {"note_PresetsFixed", "The presets cannot be changed on this camera",
     "Die Presets dieser Kamera lassen sich nicht ändern"},
    {"note_PresetSaveRefused", "The camera did not save the preset",
     "Die Kamera hat das Preset nicht gespeichert"},
    {"note_PresetRenameRefused", "The camera did not rename the preset",
     "Die Kamera hat das Preset nicht umbenannt"},
    {"note_PresetDeleteRefused", "The camera did not delete the preset: a tour may visit it",
     "Die Kamera hat das Preset nicht gelöscht: vielleicht fährt eine Tour es an"},
    {"note_NoFreePresetNumber", "No preset number is left for a new preset",
     "Für ein neues Preset ist keine Nummer mehr frei"},
    {"menu_SavePreset", "Save the camera's position here", "Die Position der Kamera hier speichern"},
    {"menu_RenamePreset", "Rename…", "Umbenennen…"},
    {"menu_DeletePreset", "Delete", "Löschen"},
    {"dlg_PresetNameTitle", "Preset name", "Name des Presets"},
    {"dlg_PresetNamePrompt", "The preset's name:", "Der Name des Presets:"},
    {"dlg_Ok", "OK", "OK"},
    {"dlg_Cancel", "Cancel", "Abbrechen"},
    {"dlg_NameEmpty", "Please enter a name", "Bitte einen Namen eingeben"},
    {"dlg_NameTooLong", "The name is too long: at most 63 bytes", "Der Name ist zu lang: höchstens 63 Bytes"},
    {"dlg_NameNotUtf8", "The name is not valid text", "Der Name ist kein gültiger Text"},
    {"dlg_NameControl", "The name may not hold control characters",
     "Der Name darf keine Steuerzeichen enthalten"},
    {"", "", ""},
};

// The user data is the address of one of these.
constexpr TextLanguage kLanguages[] = {TextLanguage::English, TextLanguage::German, TextLanguage::Keys};

// Has the signature the panel's callback type asks for; the last argument is not used. userData is
// dereferenced without a check, so it has to be a pointer from HostTextLookupData, not null and
// not the address of some other type.
const char* LookupHostText(const char* key, void* userData, int) {
    const auto language = *static_cast<const TextLanguage*>(userData);
    return HostTextFor(language, key);
}

}  // namespace

// A view of the static table, not a copy: it costs nothing to pass on, and its length follows the
// table when entries are added.
std::span<const HostText> HostTexts() {
    return kHostTexts;
}

// Hand this over together with a pointer from HostTextLookupData, since the function learns the
// language from nowhere else.
TextLookupProc HostTextLookup() {
    return LookupHostText;
}

void* HostTextLookupData(TextLanguage language) {
    // The enumerator's value is the index, so kLanguages must list the languages in the order of
    // TextLanguage: German is 1 and finds the second element. The cast drops const only to fit the
    // void* of the user data; the array is constant, so nobody may write through the pointer.
    return const_cast<TextLanguage*>(&kLanguages[static_cast<int>(language)]);
}

// Searches the table from the top and returns the first match. With German, "w_Refresh" gives
// "Erneuern"; with Keys, it comes back unchanged.
const char* HostTextFor(TextLanguage language, const char* key) {
    // The null test must come before strcmp, which cannot take a null pointer; a null key is
    // returned as null.
    if (key == nullptr || language == TextLanguage::Keys)
        return key;
    for (const HostText& text : kHostTexts)
        if (std::strcmp(text.key, key) == 0)
            return language == TextLanguage::German ? text.german : text.english;
    // This is the caller's own pointer, not a copy, so it lives only as long as the key passed in.
    return key;
}

}  // namespace kelomira::viewer
