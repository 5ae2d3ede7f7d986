<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CheckTreeView</name>
    <message>
        <source>Ticks or unticks the node</source>
        <translation>Setzt oder entfernt das Häkchen des Knotens</translation>
    </message>
    <message>
        <source>Shows the node&apos;s children</source>
        <translation>Zeigt die Unterknoten des Knotens</translation>
    </message>
    <message>
        <source>Hides the node&apos;s children</source>
        <translation>Blendet die Unterknoten des Knotens aus</translation>
    </message>
    <message>
        <source>Nodes</source>
        <translation>Knoten</translation>
    </message>
</context>
<context>
    <name>FrmTreeFloat</name>
    <message>
        <source>Un-float</source>
        <translation>Andocken</translation>
    </message>
    <message>
        <source>Network variables to include in HTML webpage creation</source>
        <translation>Netzwerkvariablen für die HTML-Webseite</translation>
    </message>
</context>
<context>
    <name>SendToDevice</name>
    <message>
        <source>1 device</source>
        <translation>1 Gerät</translation>
    </message>
    <message numerus="yes">
        <source>%n devices</source>
        <translation>
            <numerusform>%Ln Gerät</numerusform>
            <numerusform>%Ln Geräte</numerusform>
        </translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>geändert</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>zu groß</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>would send (%1 new, %2 changed, %3 unchanged)</source>
        <translation>würde senden (%L1 neu, %L2 geändert, %L3 unverändert)</translation>
    </message>
    <message>
        <source>sent (%1 new, %2 changed, %3 unchanged)</source>
        <translation>gesendet (%L1 neu, %L2 geändert, %L3 unverändert)</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>wartet</translation>
    </message>
    <message>
        <source>Send to Device - %1</source>
        <translation>An Gerät senden - %1</translation>
    </message>
    <message>
        <source>De&amp;vices (tick those to send to):</source>
        <translation>&amp;Geräte (die angekreuzten erhalten die Seite):</translation>
    </message>
    <message>
        <source>&amp;New device:</source>
        <translation>&amp;Neues Gerät:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Res&amp;ults:</source>
        <translation>Erge&amp;bnisse:</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>A dry run shows what a send would do; nothing is sent before it.</source>
        <translation>Ein Probelauf zeigt, was ein Senden täte; vorher wird nichts gesendet.</translation>
    </message>
    <message>
        <source>&amp;Dry Run</source>
        <translation>&amp;Probelauf</translation>
    </message>
    <message>
        <source>&amp;Send...</source>
        <translation>&amp;Senden...</translation>
    </message>
    <message>
        <source>Send &amp;Anyway...</source>
        <translation>&amp;Trotzdem senden...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>This device cannot be added:
%1</source>
        <translation>Dieses Gerät kann nicht hinzugefügt werden:
%1</translation>
    </message>
    <message>
        <source>Send &quot;%1&quot; to %2?

The page each device has now is kept on it as %3.</source>
        <translation>„%1“ an %2 senden?

Die Seite, die jedes Gerät jetzt hat, bleibt darauf als %3 erhalten.</translation>
    </message>
    <message>
        <source>%1

Send &quot;%2&quot; to %3 anyway?</source>
        <translation>%1

„%2“ trotzdem an %3 senden?</translation>
    </message>
    <message>
        <source>Cancelling: what was begun is put straight on the devices...</source>
        <translation>Wird abgebrochen: Begonnenes wird auf den Geräten wieder in Ordnung gebracht...</translation>
    </message>
    <message>
        <source>Tick the devices to send to, or add one.</source>
        <translation>Kreuzen Sie die Geräte an, die die Seite erhalten sollen, oder fügen Sie eines hinzu.</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; cannot be used:
%2</source>
        <translation>Das Gerät „%1“ kann nicht verwendet werden:
%2</translation>
    </message>
    <message>
        <source>Dry run: reading the devices...</source>
        <translation>Probelauf: die Geräte werden gelesen...</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Wird gesendet...</translation>
    </message>
    <message>
        <source>reading...</source>
        <translation>wird gelesen...</translation>
    </message>
    <message>
        <source>sending...</source>
        <translation>wird gesendet...</translation>
    </message>
    <message>
        <source>Dry run: nothing was sent. %1 of %2 would get the page, %3 unchanged, %4 failed.</source>
        <translation>Probelauf: nichts wurde gesendet. %L1 von %2 würden die Seite erhalten, %L3 unverändert, %L4 fehlgeschlagen.</translation>
    </message>
    <message>
        <source>%1 of %2 sent, %3 unchanged, %4 failed.</source>
        <translation>%L1 von %2 gesendet, %L3 unverändert, %L4 fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Cancelled. %1</source>
        <translation>Abgebrochen. %1</translation>
    </message>
</context>
<context>
    <name>TreeFindBar</name>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Vorheriger Treffer (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Nächster Treffer (Eingabe)</translation>
    </message>
    <message>
        <source>Tick all matches</source>
        <translation>Alle Treffer ankreuzen</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Schließen (Esc)</translation>
    </message>
    <message>
        <source>Find NV, device or subsystem</source>
        <translation>NV, Gerät oder Subsystem suchen</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%L1 von %L2</translation>
    </message>
</context>
<context>
    <name>WizardSteps</name>
    <message>
        <source>Please select a subsystem, device, or Corlex object with at least one network variable.</source>
        <translation>Bitte wählen Sie ein Subsystem, ein Gerät oder ein Corlex-Objekt mit mindestens einer Netzwerkvariablen.</translation>
    </message>
    <message>
        <source>Generating HTML for webpage...</source>
        <translation>HTML für die Webseite wird erzeugt...</translation>
    </message>
    <message>
        <source>Generating HTML for webpage... Unable to generate.</source>
        <translation>HTML für die Webseite wird erzeugt... Erzeugen nicht möglich.</translation>
    </message>
    <message>
        <source>Generating HTML for webpage... Done.</source>
        <translation>HTML für die Webseite wird erzeugt... Fertig.</translation>
    </message>
</context>
<context>
    <name>accessiblenames</name>
    <message>
        <source>Wizard steps</source>
        <translation>Assistentenschritte</translation>
    </message>
    <message>
        <source>Networks</source>
        <translation>Netzwerke</translation>
    </message>
    <message>
        <source>The Zervo networks of the database; Next opens the selected one</source>
        <translation>Die Zervo-Netzwerke der Datenbank; Weiter öffnet das ausgewählte</translation>
    </message>
    <message>
        <source>Opening system</source>
        <translation>System wird geöffnet</translation>
    </message>
    <message>
        <source>Processing subsystems</source>
        <translation>Subsysteme werden verarbeitet</translation>
    </message>
    <message>
        <source>Processing devices</source>
        <translation>Geräte werden verarbeitet</translation>
    </message>
    <message>
        <source>Processing NVs</source>
        <translation>NVs werden verarbeitet</translation>
    </message>
    <message>
        <source>Network variables</source>
        <translation>Netzwerkvariablen</translation>
    </message>
    <message>
        <source>Network variables to include in HTML webpage creation: Space ticks the current node and the three levels below it, Ctrl+F finds</source>
        <translation>Netzwerkvariablen für die HTML-Webseite: Leertaste kreuzt den aktuellen Knoten und die drei Ebenen darunter an, Strg+F sucht</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Lösen</translation>
    </message>
    <message>
        <source>Shows the tree in a window of its own</source>
        <translation>Zeigt den Baum in einem eigenen Fenster</translation>
    </message>
    <message>
        <source>Verified NVs</source>
        <translation>Geprüfte NVs</translation>
    </message>
    <message>
        <source>The ticked NVs; the selected one&apos;s Orvane WebTag shows below</source>
        <translation>Die angekreuzten NVs; darunter steht der Orvane-WebTag der ausgewählten</translation>
    </message>
    <message>
        <source>Current WebTag</source>
        <translation>Aktueller WebTag</translation>
    </message>
    <message>
        <source>The Orvane WebTag of the selected NV</source>
        <translation>Der Orvane-WebTag der ausgewählten NV</translation>
    </message>
    <message>
        <source>Gathering information</source>
        <translation>Informationen werden gesammelt</translation>
    </message>
    <message>
        <source>Generating HTML for INPUT NVs</source>
        <translation>HTML für Eingangs-NVs wird erzeugt</translation>
    </message>
    <message>
        <source>Generating HTML for OUTPUT NVs</source>
        <translation>HTML für Ausgangs-NVs wird erzeugt</translation>
    </message>
    <message>
        <source>Building strings</source>
        <translation>Zeichenketten werden erstellt</translation>
    </message>
    <message>
        <source>Plugin...</source>
        <translation>Plug-in...</translation>
    </message>
    <message>
        <source>The plug-in&apos;s registration</source>
        <translation>Die Registrierung des Plug-ins</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Sketra</source>
        <translation>Sketra</translation>
    </message>
    <message>
        <source>Un-float</source>
        <translation>Andocken</translation>
    </message>
    <message>
        <source>Puts the tree back into the wizard</source>
        <translation>Setzt den Baum zurück in den Assistenten</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find NV, device or subsystem</source>
        <translation>NV, Gerät oder Subsystem suchen</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Treffer</translation>
    </message>
    <message>
        <source>Tick all matches</source>
        <translation>Alle Treffer ankreuzen</translation>
    </message>
    <message>
        <source>Ticks every match as a tick of each would</source>
        <translation>Kreuzt jeden Treffer an, als würde jeder einzeln angekreuzt</translation>
    </message>
    <message>
        <source>HTML output</source>
        <translation>HTML-Ausgabe</translation>
    </message>
    <message>
        <source>The generated webpage, line by line</source>
        <translation>Die erzeugte Webseite, Zeile für Zeile</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Preview address</source>
        <translation>Vorschauadresse</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Adresse kopieren</translation>
    </message>
    <message>
        <source>Copies the preview&apos;s address</source>
        <translation>Kopiert die Adresse der Vorschau</translation>
    </message>
    <message>
        <source>Copy to Clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Copies the webpage</source>
        <translation>Kopiert die Webseite</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Saves the webpage to a file</source>
        <translation>Speichert die Webseite in einer Datei</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Ends the program</source>
        <translation>Beendet das Programm</translation>
    </message>
    <message>
        <source>Register Plug-in</source>
        <translation>Plug-in registrieren</translation>
    </message>
    <message>
        <source>Registers the plug-in for the directors</source>
        <translation>Registriert das Plug-in für die Directors</translation>
    </message>
    <message>
        <source>Deregister Plug-in</source>
        <translation>Plug-in-Registrierung aufheben</translation>
    </message>
    <message>
        <source>Takes the plug-in&apos;s registration away</source>
        <translation>Hebt die Registrierung des Plug-ins auf</translation>
    </message>
    <message>
        <source>Back to Wizard Interface</source>
        <translation>Zurück zum Assistenten</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>The remembered devices; ticked ones get the page. Space ticks the current one</source>
        <translation>Die gemerkten Geräte; angekreuzte erhalten die Seite. Leertaste kreuzt das aktuelle an</translation>
    </message>
    <message>
        <source>New device</source>
        <translation>Neues Gerät</translation>
    </message>
    <message>
        <source>A device as a line of a devices file: URL, then name= and budget= if wanted; Enter adds it</source>
        <translation>Ein Gerät als Zeile einer Gerätedatei: URL, dann nach Wunsch name= und budget=; Eingabe fügt es hinzu</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Adds the typed device to the list</source>
        <translation>Fügt das eingegebene Gerät der Liste hinzu</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Takes the current device off the list</source>
        <translation>Nimmt das aktuelle Gerät aus der Liste</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Each device and what happens to each file: new, changed, unchanged, too large or failed</source>
        <translation>Jedes Gerät und was mit jeder Datei geschieht: neu, geändert, unverändert, zu groß oder fehlgeschlagen</translation>
    </message>
    <message>
        <source>Page check</source>
        <translation>Seitenprüfung</translation>
    </message>
    <message>
        <source>The tags that do not check against the network</source>
        <translation>Die Tags, die gegen das Netzwerk nicht bestehen</translation>
    </message>
    <message>
        <source>Dry Run</source>
        <translation>Probelauf</translation>
    </message>
    <message>
        <source>Reads the devices and shows what a send would do; sends nothing</source>
        <translation>Liest die Geräte und zeigt, was ein Senden täte; sendet nichts</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Sends the page to the ticked devices, after a question</source>
        <translation>Sendet die Seite nach einer Rückfrage an die angekreuzten Geräte</translation>
    </message>
    <message>
        <source>Send Anyway</source>
        <translation>Trotzdem senden</translation>
    </message>
    <message>
        <source>Sends the page although its tags do not check</source>
        <translation>Sendet die Seite, obwohl ihre Tags die Prüfung nicht bestehen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stops the transfers; the devices keep their pages</source>
        <translation>Hält die Übertragungen an; die Geräte behalten ihre Seiten</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>busactivation</name>
    <message>
        <source>%1: the folder cannot be created</source>
        <translation>%1: Der Ordner kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>fHTMLOutput</name>
    <message>
        <source>Blank line</source>
        <translation>Leerzeile</translation>
    </message>
    <message>
        <source>Orvane Sketra Utility - HTML WebPage Output</source>
        <translation>Orvane Sketra Utility - HTML-Webseitenausgabe</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Adresse kopieren</translation>
    </message>
    <message>
        <source>&lt; &amp;Back</source>
        <translation>&lt; &amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Copy to Clipboard</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>%1

The page was not generated; the verified list is kept. Press Next to try again once the server is back.</source>
        <translation>%1

Die Seite wurde nicht erzeugt; die geprüfte Liste bleibt erhalten. Klicken Sie auf Weiter, um es erneut zu versuchen, sobald der Server wieder erreichbar ist.</translation>
    </message>
    <message>
        <source>No template is named &quot;%1&quot;.</source>
        <translation>Es gibt keine Vorlage namens „%1“.</translation>
    </message>
    <message>
        <source>The template cannot be used:
%1</source>
        <translation>Die Vorlage kann nicht verwendet werden:
%1</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;</source>
        <translation>„%1“ wird gespeichert</translation>
    </message>
    <message>
        <source>%1: %2%</source>
        <translation>%1: %2 %</translation>
    </message>
    <message>
        <source>Send to &amp;Device…</source>
        <translation>An &amp;Gerät senden…</translation>
    </message>
    <message>
        <source>Sends the webpage to the devices&apos; own web servers</source>
        <translation>Sendet die Webseite an die Webserver der Geräte</translation>
    </message>
    <message>
        <source>No temporary folder can be made for the page.</source>
        <translation>Für die Seite kann kein temporärer Ordner angelegt werden.</translation>
    </message>
    <message>
        <source>The tags cannot be checked: the network &quot;%1&quot; could not be read.</source>
        <translation>Die Tags können nicht geprüft werden: das Netzwerk „%1“ konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 of %2 tags do not check against the network &quot;%3&quot;.</source>
        <translation>%1 von %2 Tags bestehen die Prüfung gegen das Netzwerk „%3“ nicht.</translation>
    </message>
</context>
<context>
    <name>fMain</name>
    <message>
        <source>Verified list: 1 NV</source>
        <translation>Geprüfte Liste: 1 NV</translation>
    </message>
    <message numerus="yes">
        <source>Verified list: %Ln NVs</source>
        <translation>
            <numerusform>Geprüfte Liste: %Ln NV</numerusform>
            <numerusform>Geprüfte Liste: %Ln NVs</numerusform>
        </translation>
    </message>
    <message>
        <source>Step 0</source>
        <translation>Schritt 0</translation>
    </message>
    <message>
        <source>Step 1</source>
        <translation>Schritt 1</translation>
    </message>
    <message>
        <source>Step 2</source>
        <translation>Schritt 2</translation>
    </message>
    <message>
        <source>Step 3</source>
        <translation>Schritt 3</translation>
    </message>
    <message>
        <source>Step 4</source>
        <translation>Schritt 4</translation>
    </message>
    <message>
        <source>Tab 5</source>
        <translation>Schritt 5</translation>
    </message>
    <message>
        <source>&amp;Plugin...</source>
        <translation>&amp;Plug-in...</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abb&amp;rechen</translation>
    </message>
    <message>
        <source>&lt; &amp;Back</source>
        <translation>&lt; &amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Weiter &gt;</translation>
    </message>
    <message>
        <source>&amp;Finish</source>
        <translation>&amp;Fertig</translation>
    </message>
    <message>
        <source>Dummy Focus</source>
        <translation>Platzhalterfokus</translation>
    </message>
    <message>
        <source>NV Location/Browsing Options</source>
        <translation>NV-Ort/Suchoptionen</translation>
    </message>
    <message>
        <source>Where are the target NVs located?</source>
        <translation>Wo befinden sich die Ziel-NVs?</translation>
    </message>
    <message>
        <source>On the Orvane&apos;s Tavik Virtual Function block</source>
        <translation>Im virtuellen Tavik-Funktionsblock des Orvane</translation>
    </message>
    <message>
        <source>Elsewhere on the network</source>
        <translation>Anderswo im Netzwerk</translation>
    </message>
    <message>
        <source>What type of webpage would you like to generate?</source>
        <translation>Welche Art von Webseite möchten Sie erzeugen?</translation>
    </message>
    <message>
        <source>A raw webpage with only &lt;OrvaneWeb&gt; tags</source>
        <translation>Eine einfache Webseite nur mit &lt;OrvaneWeb&gt;-Tags</translation>
    </message>
    <message>
        <source>A formatted webpage with extra NV information</source>
        <translation>Eine formatierte Webseite mit weiteren NV-Angaben</translation>
    </message>
    <message>
        <source>A page from a template:</source>
        <translation>Seite aus Vorlage:</translation>
    </message>
    <message>
        <source>Page template</source>
        <translation>Seitenvorlage</translation>
    </message>
    <message>
        <source>A shipped or user template by name, or the path of a template file</source>
        <translation>Eine mitgelieferte oder eigene Vorlage nach Namen, oder der Pfad einer Vorlagendatei</translation>
    </message>
    <message>
        <source> (yours)</source>
        <translation> (eigene)</translation>
    </message>
    <message>
        <source>Select Zervo Database </source>
        <translation>Zervo-Datenbank auswählen </translation>
    </message>
    <message>
        <source>Opening Zervo Network Database</source>
        <translation>Zervo-Netzwerkdatenbank wird geöffnet</translation>
    </message>
    <message>
        <source>Opening system...</source>
        <translation>System wird geöffnet...</translation>
    </message>
    <message>
        <source>Processing subsystem: </source>
        <translation>Subsystem wird verarbeitet: </translation>
    </message>
    <message>
        <source>Processing device: </source>
        <translation>Gerät wird verarbeitet: </translation>
    </message>
    <message>
        <source>Processing NVs...</source>
        <translation>NVs werden verarbeitet...</translation>
    </message>
    <message>
        <source>Network variables to include in HTML webpage creation</source>
        <translation>Netzwerkvariablen für die HTML-Webseite</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Lösen</translation>
    </message>
    <message>
        <source>Verify NV Selection/Preview Orvane WebTags</source>
        <translation>NV-Auswahl prüfen/Orvane-WebTags ansehen</translation>
    </message>
    <message numerus="yes">
        <source>Verified list: adding %Ln NVs...</source>
        <translation>
            <numerusform>Geprüfte Liste: %Ln NV wird hinzugefügt...</numerusform>
            <numerusform>Geprüfte Liste: %Ln NVs werden hinzugefügt...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Verified list: removing %Ln NVs...</source>
        <translation>
            <numerusform>Geprüfte Liste: %Ln NV wird entfernt...</numerusform>
            <numerusform>Geprüfte Liste: %Ln NVs werden entfernt...</numerusform>
        </translation>
    </message>
    <message>
        <source>Webpage Creation</source>
        <translation>Erstellung der Webseite</translation>
    </message>
    <message>
        <source>Gathering information from OMBRIX ObjectServer...</source>
        <translation>Daten werden vom OMBRIX ObjectServer geholt...</translation>
    </message>
    <message>
        <source>Generating HTML for INPUT NVs...</source>
        <translation>HTML für Eingangs-NVs wird erzeugt...</translation>
    </message>
    <message>
        <source>Generating HTML for OUTPUT NVs...</source>
        <translation>HTML für Ausgangs-NVs wird erzeugt...</translation>
    </message>
    <message>
        <source>Building strings...</source>
        <translation>Zeichenketten werden erstellt...</translation>
    </message>
    <message>
        <source>A director is using this plug-in.  Exiting may cause the director to experience errors.  Are you sure that you want to exit?</source>
        <translation>Ein Director verwendet dieses Plug-in. Beim Beenden können im Director Fehler auftreten. Möchten Sie das Programm wirklich beenden?</translation>
    </message>
    <message numerus="yes">
        <source>There are %n directors using this plug-in.  Exiting may cause the directors to experience errors.  Are you sure that you want to exit?</source>
        <translation>
            <numerusform>%Ln Director verwendet dieses Plug-in. Beim Beenden können im Director Fehler auftreten. Möchten Sie das Programm wirklich beenden?</numerusform>
            <numerusform>%Ln Directors verwenden dieses Plug-in. Beim Beenden können in den Directors Fehler auftreten. Möchten Sie das Programm wirklich beenden?</numerusform>
        </translation>
    </message>
    <message>
        <source>Ticking the matches: %1%</source>
        <translation>Treffer werden angekreuzt: %1 %</translation>
    </message>
</context>
<context>
    <name>fProgress</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Initializating plug-in . . .</source>
        <translation>Plug-in wird initialisiert . . .</translation>
    </message>
</context>
<context>
    <name>fRegisterPlugIn</name>
    <message>
        <source>Windows Registry Keys</source>
        <translation>Windows-Registrierungsschlüssel</translation>
    </message>
    <message>
        <source>&amp;Register Plug-in</source>
        <translation>Plug-in &amp;registrieren</translation>
    </message>
    <message>
        <source>&amp;Deregister Plug-in</source>
        <translation>Registrierung &amp;aufheben</translation>
    </message>
    <message>
        <source>&amp;Back to Wizard Interface</source>
        <translation>&amp;Zurück zum Assistenten</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>About Sketra</source>
        <translation>Über Sketra</translation>
    </message>
    <message>
        <source>Version 7.0.002</source>
        <translation>Version 7.0.002</translation>
    </message>
</context>
<context>
    <name>plugin</name>
    <message>
        <source>Plugin is successfully registered.</source>
        <translation>Das Plug-in wurde erfolgreich registriert.</translation>
    </message>
    <message>
        <source>Plugin is already registered.</source>
        <translation>Das Plug-in ist bereits registriert.</translation>
    </message>
    <message>
        <source>Registering plug-in . . .</source>
        <translation>Plug-in wird registriert . . .</translation>
    </message>
    <message>
        <source>Sketra Error: director sent unknown command.</source>
        <translation>Sketra-Fehler: Der Director hat einen unbekannten Befehl gesendet.</translation>
    </message>
</context>
<context>
    <name>plugin::BusService</name>
    <message>
        <source>no session bus</source>
        <translation>kein Sitzungsbus</translation>
    </message>
    <message>
        <source>%1 is taken on this connection</source>
        <translation>%1 ist auf dieser Verbindung schon belegt</translation>
    </message>
    <message>
        <source>the bus name %1 is held by another program</source>
        <translation>den Busnamen %1 hält ein anderes Programm</translation>
    </message>
</context>
<context>
    <name>registration</name>
    <message>
        <source>(default)</source>
        <translation>(Standard)</translation>
    </message>
    <message>
        <source>the value %1 could not be written to the Windows registry</source>
        <translation>der Wert %1 konnte nicht in die Windows-Registrierung geschrieben werden</translation>
    </message>
    <message>
        <source>the values %1 could not be written to the Windows registry</source>
        <translation>die Werte %1 konnten nicht in die Windows-Registrierung geschrieben werden</translation>
    </message>
    <message>
        <source>A newer version of this plug-in is already registered</source>
        <translation>Eine neuere Version dieses Plug-ins ist bereits registriert</translation>
    </message>
    <message>
        <source>This plug-in is already registered</source>
        <translation>Dieses Plug-in ist bereits registriert</translation>
    </message>
    <message>
        <source>Plug-in %1 could not be registered: %2</source>
        <translation>Plug-in %1 konnte nicht registriert werden: %2</translation>
    </message>
    <message>
        <source>Updated version of plug-in registered as %1</source>
        <translation>Aktualisierte Version des Plug-ins registriert als %1</translation>
    </message>
    <message>
        <source>Plug-in registered as %1</source>
        <translation>Plug-in registriert als %1</translation>
    </message>
    <message>
        <source>Plug-in %1 deregistered</source>
        <translation>Registrierung von Plug-in %1 aufgehoben</translation>
    </message>
    <message>
        <source>Plug-in %1 does not exisit in the Windows registry</source>
        <translation>Plug-in %1 ist in der Windows-Registrierung nicht vorhanden</translation>
    </message>
    <message>
        <source>Plug-in %1 could not be deregistered: %2</source>
        <translation>Registrierung von Plug-in %1 konnte nicht aufgehoben werden: %2</translation>
    </message>
    <message>
        <source>the program could not be started to change its bus activation</source>
        <translation>das Programm konnte nicht gestartet werden, um seine Bus-Aktivierung zu ändern</translation>
    </message>
    <message>
        <source>plug-in key %1: %2</source>
        <translation>Plug-in-Schlüssel %1: %2</translation>
    </message>
    <message>
        <source>plug-in key %1 could not be deleted</source>
        <translation>Plug-in-Schlüssel %1 konnte nicht gelöscht werden</translation>
    </message>
</context>
<context>
    <name>sketra</name>
    <message>
        <source>Usage: sketra [SWITCH]
The Orvane Sketra Utility 7.0: a wizard that writes HTML pages for the Orvane web
server from the NVs of a Zervo network database.

Without a switch the wizard starts. A switch must be the whole command line (letter
case and blanks around it do not matter); anything more starts the wizard.
  /regplugin     register the plug-in for directors (and its bus activation)
  /deregplugin   deregister it
  /regserver     write the session bus&apos;s activation file of the plug-in
  /unregserver   remove that file
  --help         show this text
  --version      show the version
  --server CONNINFO  start the wizard on a site database server (a PostgreSQL
                 connection string or service=NAME) instead of the file

Environment: ZERVO_DATABASE (the network database), ZERVO_SERVER (a site database
server), ZERVO_REGISTRY (the registry hive), BROWSER (the browser that &quot;Preview in
browser&quot; starts).
</source>
        <translation>Aufruf: sketra [SCHALTER]
Das Orvane Sketra Utility 7.0: ein Assistent, der HTML-Seiten für den Orvane-Webserver
aus den NVs einer Zervo-Netzwerkdatenbank schreibt.

Ohne Schalter startet der Assistent. Ein Schalter muss die ganze Befehlszeile sein
(Groß-/Kleinschreibung und Leerzeichen darum herum zählen nicht); alles Weitere startet
den Assistenten.
  /regplugin     das Plug-in für Directors registrieren (samt Bus-Aktivierung)
  /deregplugin   die Registrierung aufheben
  /regserver     die Aktivierungsdatei des Plug-ins für den Sitzungsbus schreiben
  /unregserver   diese Datei entfernen
  --help         diesen Text anzeigen
  --version      die Version anzeigen
  --server CONNINFO  den Assistenten mit einem Standort-Datenbankserver starten (eine
                 PostgreSQL-Verbindungszeichenkette oder service=NAME) statt mit der Datei

Umgebung: ZERVO_DATABASE (die Netzwerkdatenbank), ZERVO_SERVER (ein Datenbankserver des
Standorts), ZERVO_REGISTRY (die Registry-Datei), BROWSER (der Browser, den „Im Browser
ansehen“ startet).
</translation>
    </message>
    <message>
        <source>cannot serve directors: %1</source>
        <translation>Directors können nicht bedient werden: %1</translation>
    </message>
    <message>
        <source>%1; going on as a plain wizard</source>
        <translation>%1; es geht als einfacher Assistent weiter</translation>
    </message>
</context>
<context>
    <name>webpage::BrowserPreview</name>
    <message>
        <source>Preview in browser</source>
        <translation>Im Browser ansehen</translation>
    </message>
    <message>
        <source>The page could not be served for the preview:
%1</source>
        <translation>Die Seite konnte für die Vorschau nicht bereitgestellt werden:
%1</translation>
    </message>
    <message>
        <source>starting the browser...</source>
        <translation>der Browser wird gestartet...</translation>
    </message>
    <message>
        <source>it could not be run</source>
        <translation>es konnte nicht ausgeführt werden</translation>
    </message>
    <message>
        <source>the browser could not be started: open the address by hand.</source>
        <translation>der Browser konnte nicht gestartet werden: Öffnen Sie die Adresse von Hand.</translation>
    </message>
    <message>
        <source>The browser could not be started.</source>
        <translation>Der Browser konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>the browser did not open it: open the address by hand.</source>
        <translation>der Browser hat sie nicht geöffnet: Öffnen Sie die Adresse von Hand.</translation>
    </message>
    <message>
        <source>The browser ended without opening the page.</source>
        <translation>Der Browser wurde beendet, ohne die Seite zu öffnen.</translation>
    </message>
    <message>
        <source>
It said:
</source>
        <translation>
Seine Meldung:
</translation>
    </message>
    <message>
        <source>the browser has not asked for it yet.</source>
        <translation>der Browser hat sie noch nicht angefordert.</translation>
    </message>
    <message>
        <source>The browser has not asked for the page after %1 second.</source>
        <translation>Der Browser hat die Seite nach %1 Sekunde nicht angefordert.</translation>
    </message>
    <message>
        <source>The browser has not asked for the page after %1 seconds.</source>
        <translation>Der Browser hat die Seite nach %1 Sekunden nicht angefordert.</translation>
    </message>
    <message>
        <source>the page is open in the browser.</source>
        <translation>die Seite ist im Browser geöffnet.</translation>
    </message>
    <message>
        <source>Preview at %1: %2</source>
        <translation>Vorschau unter %1: %2</translation>
    </message>
    <message>
        <source>

Open this address in a browser by hand:
</source>
        <translation>

Öffnen Sie diese Adresse von Hand in einem Browser:
</translation>
    </message>
    <message>
        <source>

Chromium does not start for root without --no-sandbox: start the wizard with BROWSER=&quot;chromium --no-sandbox&quot;, or as another user.</source>
        <translation>

Chromium startet für root nicht ohne --no-sandbox: Starten Sie den Assistenten mit BROWSER=&quot;chromium --no-sandbox&quot; oder als anderer Benutzer.</translation>
    </message>
</context>
</TS>
