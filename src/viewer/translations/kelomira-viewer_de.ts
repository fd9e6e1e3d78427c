<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>kelomira::viewer::CCameraGrid</name>
    <message>
        <source>All cameras</source>
        <translation>Alle Kameras</translation>
    </message>
    <message>
        <source>Back to the grid of every camera (Escape)</source>
        <translation>Zurück zum Raster aller Kameras (Esc)</translation>
    </message>
    <message>
        <source>%1 alone: Escape or All cameras goes back to the grid.</source>
        <translation>%1 allein: Esc oder „Alle Kameras“ führt zurück zum Raster.</translation>
    </message>
    <message>
        <source>%1 of %2 cameras fit on the screen at once; scroll for the others, or widen the window (each camera needs at least %3 x %4 pixels).</source>
        <translation>%1 von %2 Kameras passen zugleich auf den Bildschirm; für die anderen blättern oder das Fenster verbreitern (jede Kamera braucht mindestens %3 x %4 Pixel).</translation>
    </message>
</context>
<context>
    <name>kelomira::viewer::CCameraTab</name>
    <message>
        <source>The panel needs at least %1 x %2 pixels; here it has %3 x %4. Widen the window to see it.</source>
        <translation>Das Panel braucht mindestens %1 x %2 Pixel; hier hat es %3 x %4. Das Fenster vergrößern, um es zu sehen.</translation>
    </message>
</context>
<context>
    <name>kelomira::viewer::CCellStatusLine</name>
    <message>
        <source>Double-click to show this camera alone; Escape goes back to the grid.</source>
        <translation>Doppelklick zeigt diese Kamera allein; Esc führt zurück zum Raster.</translation>
    </message>
</context>
<context>
    <name>kelomira::viewer::CMainWindow</name>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>No camera is open.</source>
        <translation>Keine Kamera ist geöffnet.</translation>
    </message>
    <message>
        <source>Connect to a camera...</source>
        <translation>Mit einer Kamera verbinden...</translation>
    </message>
    <message>
        <source>&amp;Camera</source>
        <translation>&amp;Kamera</translation>
    </message>
    <message>
        <source>&amp;Connect...</source>
        <translation>&amp;Verbinden...</translation>
    </message>
    <message>
        <source>&amp;Recent cameras</source>
        <translation>&amp;Zuletzt benutzte Kameras</translation>
    </message>
    <message>
        <source>Log &amp;in again</source>
        <translation>Erneut &amp;anmelden</translation>
    </message>
    <message>
        <source>Log &amp;out</source>
        <translation>A&amp;bmelden</translation>
    </message>
    <message>
        <source>Close &amp;camera</source>
        <translation>Kamera &amp;schließen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>&amp;Keys (the panel&apos;s own)</source>
        <translation>&amp;Schlüssel (die des Panels)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About KeloMira Viewer</source>
        <translation>&amp;Über KeloMira Viewer</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Live picture</source>
        <translation>&amp;Livebild</translation>
    </message>
    <message>
        <source>&amp;Off</source>
        <translation>&amp;Aus</translation>
    </message>
    <message>
        <source>&amp;%1 a second</source>
        <translation>&amp;%1 pro Sekunde</translation>
    </message>
    <message>
        <source>L&amp;ayout</source>
        <translation>&amp;Anordnung</translation>
    </message>
    <message>
        <source>&amp;Tabs: one camera at a time</source>
        <translation>&amp;Reiter: eine Kamera auf einmal</translation>
    </message>
    <message>
        <source>&amp;Grid: every camera at once</source>
        <translation>Ras&amp;ter: alle Kameras zugleich</translation>
    </message>
    <message>
        <source>&amp;Reopen the cameras at the next start</source>
        <translation>Kameras beim nächsten Start &amp;wieder öffnen</translation>
    </message>
    <message>
        <source>No camera</source>
        <translation>Keine Kamera</translation>
    </message>
    <message>
        <source>&lt;h3&gt;KeloMira Viewer %1&lt;/h3&gt;&lt;p&gt;A host for the KeloMira panorama panel: its cameras in tabs or all at once in a grid.&lt;/p&gt;&lt;table cellspacing=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;Panel module&lt;/td&gt;&lt;td&gt;libKeloMira.so %1&lt;/td&gt;&lt;td&gt;%2&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;Stream client&lt;/td&gt;&lt;td&gt;libMorvane.so %1&lt;/td&gt;&lt;td&gt;%3&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;JSON codec&lt;/td&gt;&lt;td&gt;libQrxJsonsdk.so %1&lt;/td&gt;&lt;td&gt;%4&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;Qt&lt;/td&gt;&lt;td&gt;%5&lt;/td&gt;&lt;td&gt;&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</source>
        <translation>&lt;h3&gt;KeloMira Viewer %1&lt;/h3&gt;&lt;p&gt;Ein Host für das KeloMira-Panoramapanel: seine Kameras in Reitern oder alle zugleich in einem Raster.&lt;/p&gt;&lt;table cellspacing=&quot;3&quot;&gt;&lt;tr&gt;&lt;td&gt;Panelmodul&lt;/td&gt;&lt;td&gt;libKeloMira.so %1&lt;/td&gt;&lt;td&gt;%2&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;Stream-Client&lt;/td&gt;&lt;td&gt;libMorvane.so %1&lt;/td&gt;&lt;td&gt;%3&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;JSON-Codec&lt;/td&gt;&lt;td&gt;libQrxJsonsdk.so %1&lt;/td&gt;&lt;td&gt;%4&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;Qt&lt;/td&gt;&lt;td&gt;%5&lt;/td&gt;&lt;td&gt;&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;</translation>
    </message>
    <message>
        <source>About KeloMira Viewer</source>
        <translation>Über KeloMira Viewer</translation>
    </message>
</context>
</TS>
