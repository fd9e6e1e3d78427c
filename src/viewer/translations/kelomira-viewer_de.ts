<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BridgeCamera</name>
    <message>
        <source>the bridge to the ONVIF camera %1 did not start: %2</source>
        <translation>die Brücke zur ONVIF-Kamera %1 ist nicht gestartet: %2</translation>
    </message>
</context>
<context>
    <name>BuiltInCamera</name>
    <message>
        <source>the built-in camera did not start: %1</source>
        <translation>die eingebaute Kamera ist nicht gestartet: %1</translation>
    </message>
</context>
<context>
    <name>CameraAddress</name>
    <message>
        <source>no camera address given</source>
        <translation>keine Kameraadresse angegeben</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an IPv6 address</source>
        <translation>„%1“ ist keine IPv6-Adresse</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a host name or address (letters, digits, &apos;.&apos; and &apos;-&apos;)</source>
        <translation>„%1“ ist kein Hostname und keine Adresse (Buchstaben, Ziffern, „.“ und „-“)</translation>
    </message>
</context>
<context>
    <name>ImageDirectory</name>
    <message>
        <source>panoramas are kept in %1 until the viewer quits</source>
        <translation>Panoramen werden bis zum Beenden des Viewers in %1 aufbewahrt</translation>
    </message>
    <message>
        <source>the image directory %1 cannot be created</source>
        <translation>das Bildverzeichnis %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the image directory %1 cannot be written to</source>
        <translation>in das Bildverzeichnis %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>LoginMessages</name>
    <message>
        <source>Logged in.</source>
        <translation>Angemeldet.</translation>
    </message>
    <message>
        <source>The camera address or user name is not valid.</source>
        <translation>Die Kameraadresse oder der Benutzername ist ungültig.</translation>
    </message>
    <message>
        <source>The camera refused the user name or password.</source>
        <translation>Die Kamera hat den Benutzernamen oder das Passwort abgelehnt.</translation>
    </message>
    <message>
        <source>The camera has locked this user after too many failed log-ins. Wait a while, then try again.</source>
        <translation>Die Kamera hat diesen Benutzer nach zu vielen fehlgeschlagenen Anmeldungen gesperrt. Bitte eine Weile warten und es dann erneut versuchen.</translation>
    </message>
    <message>
        <source>The camera cannot be reached: check the address and port, and that the camera is on.</source>
        <translation>Die Kamera ist nicht erreichbar: Bitte Adresse und Port prüfen und ob die Kamera eingeschaltet ist.</translation>
    </message>
    <message>
        <source>The camera did not answer in time.</source>
        <translation>Die Kamera hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>Something answered at this address, but it does not speak the camera&apos;s protocol.</source>
        <translation>Unter dieser Adresse hat etwas geantwortet, spricht aber nicht das Protokoll der Kamera.</translation>
    </message>
    <message>
        <source>The log-in is no longer valid.</source>
        <translation>Die Anmeldung ist nicht mehr gültig.</translation>
    </message>
    <message>
        <source>The camera ended the session (it may have restarted).</source>
        <translation>Die Kamera hat die Sitzung beendet (vielleicht wurde sie neu gestartet).</translation>
    </message>
    <message>
        <source>The camera&apos;s answer was too large.</source>
        <translation>Die Antwort der Kamera war zu groß.</translation>
    </message>
    <message>
        <source>The camera reported an error.</source>
        <translation>Die Kamera hat einen Fehler gemeldet.</translation>
    </message>
    <message>
        <source>The viewer ran out of memory.</source>
        <translation>Dem Viewer ist der Speicher ausgegangen.</translation>
    </message>
    <message>
        <source>The stream-client library was not started.</source>
        <translation>Die Stream-Client-Bibliothek wurde nicht gestartet.</translation>
    </message>
    <message>
        <source>The log-in failed with error %1.</source>
        <translation>Die Anmeldung ist mit Fehler %1 fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>OnvifCameraSetup</name>
    <message>
        <source>Enter the camera&apos;s address or its device service URL.</source>
        <translation>Geben Sie die Adresse der Kamera oder die URL ihres Gerätedienstes ein.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a camera&apos;s address nor an http or https URL.</source>
        <translation>„%1“ ist weder die Adresse einer Kamera noch eine http- oder https-URL.</translation>
    </message>
    <message>
        <source>Give the user and the password in their own fields, not in the URL.</source>
        <translation>Geben Sie Benutzer und Passwort in ihren eigenen Feldern an, nicht in der URL.</translation>
    </message>
</context>
<context>
    <name>OnvifProblem</name>
    <message>
        <source>The camera %1 refused the user name or the password. Check both and try again.</source>
        <translation>Die Kamera %1 hat den Benutzernamen oder das Passwort abgelehnt. Prüfen Sie beides und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The camera %1 cannot pan, tilt or zoom: the panorama panel needs a PTZ camera.</source>
        <translation>Die Kamera %1 kann weder schwenken, neigen noch zoomen: Das Panorama-Panel braucht eine PTZ-Kamera.</translation>
    </message>
    <message>
        <source>The camera %1 did not answer. Check that it is switched on and on the network, and that the address is right.</source>
        <translation>Die Kamera %1 hat nicht geantwortet. Prüfen Sie, ob sie eingeschaltet und im Netzwerk ist und ob die Adresse stimmt.</translation>
    </message>
    <message>
        <source>Nothing at %1 takes ONVIF connections: the address or the port may be wrong, or ONVIF may be switched off in the camera.</source>
        <translation>Unter %1 nimmt nichts ONVIF-Verbindungen an: Die Adresse oder der Port ist vielleicht falsch, oder ONVIF ist in der Kamera ausgeschaltet.</translation>
    </message>
    <message>
        <source>The name %1 is not found on the network. Check how it is written, or enter the camera&apos;s IP address.</source>
        <translation>Der Name %1 wird im Netzwerk nicht gefunden. Prüfen Sie die Schreibweise, oder geben Sie die IP-Adresse der Kamera ein.</translation>
    </message>
    <message>
        <source>Something answered at %1, but not as an ONVIF camera. Check the address; some cameras need ONVIF switched on first.</source>
        <translation>Unter %1 hat etwas geantwortet, aber nicht als ONVIF-Kamera. Prüfen Sie die Adresse; bei manchen Kameras muss ONVIF erst eingeschaltet werden.</translation>
    </message>
    <message>
        <source>The bridge settings file %1 cannot be used. Correct it, or leave the field empty for the defaults.</source>
        <translation>Die Einstellungsdatei der Brücke %1 ist nicht verwendbar. Korrigieren Sie sie, oder lassen Sie das Feld für die Voreinstellungen leer.</translation>
    </message>
    <message>
        <source>The ONVIF camera %1 cannot be opened.</source>
        <translation>Die ONVIF-Kamera %1 lässt sich nicht öffnen.</translation>
    </message>
    <message>
        <source>The camera %1 refused the log-in, and its clock is %2 minutes off this computer&apos;s. Set the camera&apos;s clock (or let it take the time from a time server), then try again.</source>
        <translation>Die Kamera %1 hat die Anmeldung abgelehnt, und ihre Uhr weicht %2 Minuten von der dieses Computers ab. Stellen Sie die Uhr der Kamera (oder lassen Sie sie die Zeit von einem Zeitserver holen) und versuchen Sie es dann erneut.</translation>
    </message>
</context>
<context>
    <name>PasswordFile</name>
    <message>
        <source>the password file %1 does not exist</source>
        <translation>die Passwortdatei %1 existiert nicht</translation>
    </message>
    <message>
        <source>the password file %1 cannot be read: %2</source>
        <translation>die Passwortdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>the password file %1 is not a regular file</source>
        <translation>die Passwortdatei %1 ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>the password file %1 has a first line longer than %2 bytes</source>
        <translation>die erste Zeile der Passwortdatei %1 ist länger als %2 Byte</translation>
    </message>
    <message>
        <source>the password file %1 holds a NUL byte in its first line</source>
        <translation>die erste Zeile der Passwortdatei %1 enthält ein NUL-Byte</translation>
    </message>
    <message>
        <source>the password file %1 is empty</source>
        <translation>die Passwortdatei %1 ist leer</translation>
    </message>
    <message>
        <source>the password file %1 can be read by other users; make it private with: chmod 600 %1</source>
        <translation>die Passwortdatei %1 ist für andere Benutzer lesbar; zum Schutz: chmod 600 %1</translation>
    </message>
</context>
<context>
    <name>SnapshotFetcher</name>
    <message>
        <source>libcurl did not start</source>
        <translation>libcurl ist nicht gestartet</translation>
    </message>
</context>
<context>
    <name>SnapshotResult</name>
    <message>
        <source>Wrong user or password (401): the camera refused them for the live picture. Log in again to try once more.</source>
        <translation>Falscher Benutzer oder falsches Passwort (401): Die Kamera hat sie für das Livebild abgelehnt. Erneut anmelden, um es noch einmal zu versuchen.</translation>
    </message>
    <message>
        <source>Time-out: the camera sent no picture in time.</source>
        <translation>Zeitüberschreitung: Die Kamera hat nicht rechtzeitig ein Bild gesendet.</translation>
    </message>
    <message>
        <source>Not a JPEG: what the camera sent is no picture.</source>
        <translation>Kein JPEG: Was die Kamera gesendet hat, ist kein Bild.</translation>
    </message>
    <message>
        <source>HTTP status %1 from the camera.</source>
        <translation>HTTP-Status %1 von der Kamera.</translation>
    </message>
    <message>
        <source>Camera unreachable: no picture came over the connection.</source>
        <translation>Kamera nicht erreichbar: Über die Verbindung kam kein Bild.</translation>
    </message>
    <message>
        <source>The picture is too large to show.</source>
        <translation>Das Bild ist zu groß zum Anzeigen.</translation>
    </message>
    <message>
        <source>No picture: %1.</source>
        <translation>Kein Bild: %1.</translation>
    </message>
</context>
<context>
    <name>StreamProblem</name>
    <message>
        <source>The camera&apos;s video address is not an RTSP address</source>
        <translation>Die Videoadresse der Kamera ist keine RTSP-Adresse</translation>
    </message>
    <message>
        <source>The camera refused the user name or password for its video</source>
        <translation>Die Kamera hat Benutzername oder Passwort für ihr Video abgelehnt</translation>
    </message>
    <message>
        <source>The camera&apos;s video could not be reached</source>
        <translation>Das Video der Kamera ist nicht erreichbar</translation>
    </message>
    <message>
        <source>The camera has no video at the address it gave</source>
        <translation>Die Kamera hat unter der genannten Adresse kein Video</translation>
    </message>
    <message>
        <source>The camera&apos;s video is in a format this viewer cannot play</source>
        <translation>Das Video der Kamera hat ein Format, das dieser Viewer nicht abspielen kann</translation>
    </message>
    <message>
        <source>The camera&apos;s video is in a format this viewer cannot play (%1)</source>
        <translation>Das Video der Kamera hat ein Format, das dieser Viewer nicht abspielen kann (%1)</translation>
    </message>
    <message>
        <source>The camera&apos;s video could not be decoded</source>
        <translation>Das Video der Kamera ließ sich nicht dekodieren</translation>
    </message>
    <message>
        <source>The camera&apos;s video is larger than this viewer shows (%1)</source>
        <translation>Das Video der Kamera ist größer, als dieser Viewer zeigt (%1)</translation>
    </message>
    <message>
        <source>The camera&apos;s video stopped coming</source>
        <translation>Das Video der Kamera kommt nicht mehr an</translation>
    </message>
    <message>
        <source>The camera ended its video</source>
        <translation>Die Kamera hat ihr Video beendet</translation>
    </message>
    <message>
        <source>The camera&apos;s video failed</source>
        <translation>Das Video der Kamera ist ausgefallen</translation>
    </message>
    <message>
        <source>The camera&apos;s video failed: %1</source>
        <translation>Das Video der Kamera ist ausgefallen: %1</translation>
    </message>
    <message>
        <source>The camera sent more than this viewer takes for its video (%1)</source>
        <translation>Die Kamera hat mehr geschickt, als dieser Viewer für ihr Video annimmt (%1)</translation>
    </message>
</context>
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
    <message>
        <source>Not logged in</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>Logging in...</source>
        <translation>Anmeldung läuft...</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Log-in failed</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Camera not answering, reconnecting</source>
        <translation>Kamera antwortet nicht, Verbindung wird wiederhergestellt</translation>
    </message>
    <message>
        <source>Logged out</source>
        <translation>Abgemeldet</translation>
    </message>
    <message>
        <source>Log in to %1.</source>
        <translation>Bei %1 anmelden.</translation>
    </message>
    <message>
        <source>%1  ·  user %2  ·  %3</source>
        <translation>%1  ·  Benutzer %2  ·  %3</translation>
    </message>
    <message>
        <source>The camera %1 refused the password: enter the user name and password.</source>
        <translation>Die Kamera %1 hat das Passwort abgelehnt: Bitte Benutzername und Passwort eingeben.</translation>
    </message>
    <message>
        <source>Cannot log in: %1.</source>
        <translation>Anmelden nicht möglich: %1.</translation>
    </message>
    <message>
        <source>%1: enter the password for %2.</source>
        <translation>%1: Bitte das Passwort für %2 eingeben.</translation>
    </message>
    <message>
        <source>Enter the password for %1.</source>
        <translation>Bitte das Passwort für %1 eingeben.</translation>
    </message>
    <message>
        <source>%1 (Locked at %2.)</source>
        <translation>%1 (Gesperrt um %2.)</translation>
    </message>
    <message>
        <source>The camera %1 refused the user name or password: enter them again.</source>
        <translation>Die Kamera %1 hat den Benutzernamen oder das Passwort abgelehnt: Bitte erneut eingeben.</translation>
    </message>
    <message>
        <source>&amp;Reconnect</source>
        <translation>&amp;Erneut verbinden</translation>
    </message>
    <message>
        <source>Trying again now...</source>
        <translation>Neuer Versuch läuft...</translation>
    </message>
    <message>
        <source>Trying again in %1 s.</source>
        <translation>Neuer Versuch in %1 s.</translation>
    </message>
    <message>
        <source>Reconnect &amp;now</source>
        <translation>&amp;Jetzt erneut verbinden</translation>
    </message>
    <message>
        <source>Camera %1 does not answer since %2</source>
        <translation>Kamera %1 antwortet seit %2 nicht</translation>
    </message>
    <message>
        <source>The panel module could not make a panel: is libQrxJsonsdk.so missing beside %1?</source>
        <translation>Das Panel-Modul konnte kein Panel erstellen: Fehlt libQrxJsonsdk.so neben %1?</translation>
    </message>
    <message>
        <source>Logged out of %1.</source>
        <translation>Von %1 abgemeldet.</translation>
    </message>
    <message>
        <source>Not logged in.</source>
        <translation>Nicht angemeldet.</translation>
    </message>
    <message>
        <source>Logging in to %1...</source>
        <translation>Anmeldung bei %1...</translation>
    </message>
    <message>
        <source>Cannot log in to %1</source>
        <translation>Anmelden bei %1 nicht möglich</translation>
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
    <name>kelomira::viewer::CConnectDialog</name>
    <message>
        <source>Connect to a camera</source>
        <translation>Mit einer Kamera verbinden</translation>
    </message>
    <message>
        <source>host name, IPv4 or IPv6 address</source>
        <translation>Hostname, IPv4- oder IPv6-Adresse</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>&amp;Adresse:</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>&amp;Port:</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;wort:</translation>
    </message>
    <message>
        <source>&amp;Log in</source>
        <translation>An&amp;melden</translation>
    </message>
    <message>
        <source>Enter a user name.</source>
        <translation>Bitte einen Benutzernamen eingeben.</translation>
    </message>
    <message>
        <source>A KeloMira camera</source>
        <translation>Eine KeloMira-Kamera</translation>
    </message>
    <message>
        <source>An ONVIF camera</source>
        <translation>Eine ONVIF-Kamera</translation>
    </message>
    <message>
        <source>address, or http://ADDRESS/onvif/device_service</source>
        <translation>Adresse, oder http://ADRESSE/onvif/device_service</translation>
    </message>
    <message>
        <source>none: the bridge&apos;s defaults</source>
        <translation>keine: die Voreinstellungen der Brücke</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Camera:</source>
        <translation>&amp;Kamera:</translation>
    </message>
    <message>
        <source>&amp;Address or URL:</source>
        <translation>&amp;Adresse oder URL:</translation>
    </message>
    <message>
        <source>Bridge &amp;settings:</source>
        <translation>&amp;Einstellungen der Brücke:</translation>
    </message>
    <message>
        <source>Bridge settings</source>
        <translation>Einstellungen der Brücke</translation>
    </message>
    <message>
        <source>Bridge settings (*.json);;All files (*)</source>
        <translation>Einstellungen der Brücke (*.json);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>kelomira::viewer::CLivePicturePane</name>
    <message>
        <source>No live picture</source>
        <translation>Kein Livebild</translation>
    </message>
    <message>
        <source>Waiting for the live picture...</source>
        <translation>Warten auf das Livebild...</translation>
    </message>
    <message>
        <source>Live picture  ·  %1 a second</source>
        <translation>Livebild  ·  %1 pro Sekunde</translation>
    </message>
    <message>
        <source>Live picture stopped: log in again to retry</source>
        <translation>Livebild angehalten: Erneut anmelden, um es noch einmal zu versuchen</translation>
    </message>
    <message>
        <source>Last picture at %1, paused</source>
        <translation>Letztes Bild um %1, pausiert</translation>
    </message>
    <message>
        <source>Live picture paused</source>
        <translation>Livebild pausiert</translation>
    </message>
    <message>
        <source>Live picture off</source>
        <translation>Livebild aus</translation>
    </message>
    <message>
        <source>Live picture off: View &gt; Live picture turns it on</source>
        <translation>Livebild aus: Ansicht &gt; Livebild schaltet es ein</translation>
    </message>
    <message>
        <source>Last picture at %1, retrying</source>
        <translation>Letztes Bild um %1, neuer Versuch</translation>
    </message>
    <message>
        <source>No picture yet, retrying</source>
        <translation>Noch kein Bild, neuer Versuch</translation>
    </message>
    <message>
        <source>Video  ·  %1 × %2</source>
        <translation>Video  ·  %1 × %2</translation>
    </message>
    <message>
        <source>%1  ·  pictures %2 a second</source>
        <translation>%1  ·  Bilder %2 pro Sekunde</translation>
    </message>
    <message>
        <source>No video from this camera  ·  pictures %1 a second</source>
        <translation>Kein Video von dieser Kamera  ·  Bilder %1 pro Sekunde</translation>
    </message>
</context>
<context>
    <name>kelomira::viewer::CMainWindow</name>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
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
        <translation>&amp;Textschlüssel (die des Panels)</translation>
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
    <message>
        <source>Connecting to the ONVIF camera %1...</source>
        <translation>Verbindung zur ONVIF-Kamera %1 ...</translation>
    </message>
    <message>
        <source>No camera is open.
Choose Camera &gt; Connect to open one of ours or an ONVIF camera.</source>
        <translation>Keine Kamera ist geöffnet.
Wählen Sie Kamera &gt; Verbinden, um eine KeloMira- oder eine ONVIF-Kamera zu öffnen.</translation>
    </message>
    <message>
        <source>%1 @ ONVIF %2</source>
        <translation>%1 @ ONVIF %2</translation>
    </message>
    <message>
        <source>The ONVIF camera did not open</source>
        <translation>Die ONVIF-Kamera wurde nicht geöffnet</translation>
    </message>
    <message>
        <source>&amp;Try again...</source>
        <translation>&amp;Erneut versuchen...</translation>
    </message>
    <message>
        <source>&amp;Video</source>
        <translation>&amp;Video</translation>
    </message>
</context>
<context>
    <name>kelomira::viewer::CTabNotice</name>
    <message>
        <source>&amp;Reconnect</source>
        <translation>&amp;Erneut verbinden</translation>
    </message>
    <message>
        <source>Log in &amp;as...</source>
        <translation>Anmelden &amp;als...</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>--onvif-password-file %1</source>
        <translation>--onvif-password-file: %1</translation>
    </message>
    <message>
        <source>Built-in camera</source>
        <translation>Eingebaute Kamera</translation>
    </message>
    <message>
        <source>Built-in camera %1</source>
        <translation>Eingebaute Kamera %1</translation>
    </message>
    <message>
        <source>The ONVIF camera %1 was open when the viewer last quit.</source>
        <translation>Die ONVIF-Kamera %1 war geöffnet, als der Viewer zuletzt beendet wurde.</translation>
    </message>
</context>
</TS>
