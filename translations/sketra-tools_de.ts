<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>NetworkOpener</name>
    <message>
        <source>Orvane Sketra Utility</source>
        <translation>Orvane Sketra Utility</translation>
    </message>
    <message>
        <source>No Zervo networks were found. Please make sure you have at least one network in the global Zervo database.</source>
        <translation>Es wurden keine Zervo-Netzwerke gefunden. Bitte stellen Sie sicher, dass die globale Zervo-Datenbank mindestens ein Netzwerk enthält.</translation>
    </message>
    <message>
        <source>Unable to open the global Zervo database. Please make sure it exists and is a Zervo network database.</source>
        <translation>Die globale Zervo-Datenbank kann nicht geöffnet werden. Bitte stellen Sie sicher, dass sie existiert und eine Zervo-Netzwerkdatenbank ist.</translation>
    </message>
    <message>
        <source>Unable to open network. Please make sure it is not opened by another Zervo application and that the Zervo database exists.</source>
        <translation>Das Netzwerk kann nicht geöffnet werden. Bitte stellen Sie sicher, dass es nicht von einer anderen Zervo-Anwendung geöffnet ist und dass die Zervo-Datenbank existiert.</translation>
    </message>
    <message>
        <source>No Orvane Taviks were found in this network. Please select a network containing an Orvane Tavik and try again.</source>
        <translation>In diesem Netzwerk wurden keine Orvane Taviks gefunden. Bitte wählen Sie ein Netzwerk mit einem Orvane Tavik und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>%1 holds no network; to import the sample network, run (CONNECTION being the server&apos;s connection string):
  %2</source>
        <translation>%1 enthält kein Netzwerk; um das Beispielnetzwerk zu importieren, führen Sie aus (CONNECTION ist die Verbindungszeichenfolge des Servers):
  %2</translation>
    </message>
    <message>
        <source>%1 holds no network; to import the sample network, run:
  %2</source>
        <translation>%1 enthält kein Netzwerk; um das Beispielnetzwerk zu importieren, führen Sie aus:
  %2</translation>
    </message>
    <message>
        <source>Opening network list...</source>
        <translation>Netzwerkliste wird geöffnet...</translation>
    </message>
    <message>
        <source>Opening network list... Unable to open the global Zervo database.</source>
        <translation>Netzwerkliste wird geöffnet... Die globale Zervo-Datenbank kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Opening in network list... No Zervo networks found in global database.</source>
        <translation>Netzwerkliste wird geöffnet... Keine Zervo-Netzwerke in der globalen Datenbank gefunden.</translation>
    </message>
    <message>
        <source>Opening network list... Done.</source>
        <translation>Netzwerkliste wird geöffnet... Fertig.</translation>
    </message>
    <message>
        <source>Opening %1 network...</source>
        <translation>Netzwerk %1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Opening %1 network... Done.</source>
        <translation>Netzwerk %1 wird geöffnet... Fertig.</translation>
    </message>
    <message>
        <source>Opening %1 system...</source>
        <translation>System %1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Zervo Error: %1</source>
        <translation>Zervo-Fehler: %1</translation>
    </message>
    <message>
        <source>Opening %1 system... Unable to open.</source>
        <translation>System %1 wird geöffnet... Öffnen nicht möglich.</translation>
    </message>
    <message>
        <source>Unable to open network. %1</source>
        <translation>Das Netzwerk kann nicht geöffnet werden. %1</translation>
    </message>
    <message>
        <source>Opening %1 system... Done.</source>
        <translation>System %1 wird geöffnet... Fertig.</translation>
    </message>
    <message>
        <source>Scanning %1 database...</source>
        <translation>Datenbank %1 wird durchsucht...</translation>
    </message>
    <message>
        <source>Scanning %1 database... Done.</source>
        <translation>Datenbank %1 wird durchsucht... Fertig.</translation>
    </message>
    <message>
        <source>The network database failed while the network was read, so the tree may be incomplete.

%1</source>
        <translation>Die Netzwerkdatenbank ist beim Lesen des Netzwerks fehlgeschlagen; der Baum ist daher möglicherweise unvollständig.

%1</translation>
    </message>
</context>
<context>
    <name>NetworkTreeScan</name>
    <message>
        <source>Processing subsystem: %1</source>
        <translation>Subsystem wird verarbeitet: %1</translation>
    </message>
    <message>
        <source>Processing device: %1</source>
        <translation>Gerät wird verarbeitet: %1</translation>
    </message>
</context>
<context>
    <name>deploy</name>
    <message>
        <source>upload failed, the device&apos;s page is unchanged: %1</source>
        <translation>Hochladen fehlgeschlagen, die Seite auf dem Gerät ist unverändert: %1</translation>
    </message>
    <message>
        <source>cannot read the upload back, the device&apos;s page is unchanged: %1</source>
        <translation>die hochgeladene Datei kann nicht zurückgelesen werden, die Seite auf dem Gerät ist unverändert: %1</translation>
    </message>
    <message>
        <source>the upload arrived with %1 of %2 bytes or altered; the device&apos;s page is unchanged</source>
        <translation>die hochgeladene Datei kam mit %L1 von %L2 Bytes oder verändert an; die Seite auf dem Gerät ist unverändert</translation>
    </message>
    <message>
        <source>cannot keep the old page as %1, the device&apos;s page is unchanged: %2</source>
        <translation>die alte Seite kann nicht als %1 aufbewahrt werden, die Seite auf dem Gerät ist unverändert: %2</translation>
    </message>
    <message>
        <source>cannot rename the upload into place (%1), and the old page could not be put back: it is on the device as %2</source>
        <translation>die hochgeladene Datei kann nicht an ihren Platz umbenannt werden (%1), und die alte Seite konnte nicht zurückgestellt werden: sie liegt auf dem Gerät als %2</translation>
    </message>
    <message>
        <source>cannot rename the upload into place, the device&apos;s page is unchanged: %1</source>
        <translation>die hochgeladene Datei kann nicht an ihren Platz umbenannt werden, die Seite auf dem Gerät ist unverändert: %1</translation>
    </message>
    <message>
        <source>the folder does not exist on the device</source>
        <translation>der Ordner existiert auf dem Gerät nicht</translation>
    </message>
    <message>
        <source>cannot list the folder: %1</source>
        <translation>der Ordner kann nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>the folder would hold %1 bytes, over its budget of %2</source>
        <translation>der Ordner würde %L1 Bytes enthalten, mehr als sein Budget von %L2</translation>
    </message>
    <message>
        <source>not sent: %1</source>
        <translation>nicht gesendet: %1</translation>
    </message>
    <message>
        <source>not sent after the failure of %1</source>
        <translation>nach dem Fehlschlag von %1 nicht gesendet</translation>
    </message>
    <message>
        <source>no backup %1 on the device</source>
        <translation>keine Sicherung %1 auf dem Gerät</translation>
    </message>
    <message>
        <source>cannot move the page aside, nothing changed: %1</source>
        <translation>die Seite kann nicht beiseitegelegt werden, nichts wurde geändert: %1</translation>
    </message>
    <message>
        <source>cannot rename %1 into place: %2</source>
        <translation>%1 kann nicht an seinen Platz umbenannt werden: %2</translation>
    </message>
    <message>
        <source>; the page is on the device as %1</source>
        <translation>; die Seite liegt auf dem Gerät als %1</translation>
    </message>
    <message>
        <source>restored, but the replaced page stays as %1: %2</source>
        <translation>wiederhergestellt, aber die ersetzte Seite bleibt als %1 erhalten: %2</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>Speicher erschöpft</translation>
    </message>
    <message>
        <source>%1 is not a device URL such as ftp://10.0.0.5/web/</source>
        <translation>%1 ist keine Geräte-URL wie ftp://10.0.0.5/web/</translation>
    </message>
    <message>
        <source>%1 carries a password; a password is read from ~/.netrc (or --netrc-file) only, never from the command line</source>
        <translation>%1 enthält ein Passwort; ein Passwort wird nur aus ~/.netrc (oder --netrc-file) gelesen, nie von der Befehlszeile</translation>
    </message>
    <message>
        <source>%1: unknown scheme &quot;%2&quot;; a device is reached by %3</source>
        <translation>%1: unbekanntes Schema „%2“; ein Gerät wird erreicht über %3</translation>
    </message>
    <message>
        <source>%1 names no host</source>
        <translation>%1 nennt keinen Host</translation>
    </message>
    <message>
        <source>%1: a device URL names a folder; it takes no ?query or #fragment</source>
        <translation>%1: eine Geräte-URL nennt einen Ordner; sie nimmt kein ?query und kein #fragment</translation>
    </message>
    <message>
        <source>name= given twice</source>
        <translation>name= zweimal angegeben</translation>
    </message>
    <message>
        <source>budget= given twice</source>
        <translation>budget= zweimal angegeben</translation>
    </message>
    <message>
        <source>name= needs a name</source>
        <translation>name= braucht einen Namen</translation>
    </message>
    <message>
        <source>budget= takes a number of bytes, not &quot;%1&quot;</source>
        <translation>budget= nimmt eine Anzahl Bytes, nicht „%1“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not name=NAME or budget=BYTES</source>
        <translation>„%1“ ist weder name=NAME noch budget=BYTES</translation>
    </message>
    <message>
        <source>the file names no device</source>
        <translation>die Datei nennt kein Gerät</translation>
    </message>
    <message>
        <source>no answer within %1 s (--timeout)</source>
        <translation>keine Antwort innerhalb von %1 s (--timeout)</translation>
    </message>
    <message>
        <source>no %1 to check the server&apos;s host key against (ssh to it once, or --insecure connects without the check)</source>
        <translation>keine %1, gegen die der Host-Schlüssel des Servers geprüft werden kann (einmal per ssh verbinden, oder --insecure verbindet ohne die Prüfung)</translation>
    </message>
    <message>
        <source>login refused (check the user and the .netrc password): %1</source>
        <translation>Anmeldung abgelehnt (Benutzer und Passwort in .netrc prüfen): %1</translation>
    </message>
    <message>
        <source>the server refuses it (no write permission?): %1</source>
        <translation>der Server lehnt es ab (keine Schreibberechtigung?): %1</translation>
    </message>
    <message>
        <source>the folder does not exist on the server: %1</source>
        <translation>der Ordner existiert auf dem Server nicht: %1</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>der Server antwortete %1</translation>
    </message>
    <message>
        <source>cannot connect: %1</source>
        <translation>Verbindung nicht möglich: %1</translation>
    </message>
    <message>
        <source>no permission: %1</source>
        <translation>keine Berechtigung: %1</translation>
    </message>
    <message>
        <source>cannot enter the folder (it does not exist or is closed to this user): %1</source>
        <translation>der Ordner kann nicht betreten werden (er existiert nicht oder ist für diesen Benutzer gesperrt): %1</translation>
    </message>
    <message>
        <source>the server&apos;s host key is not the one in ~/.ssh/known_hosts (%1)</source>
        <translation>der Host-Schlüssel des Servers ist nicht der in ~/.ssh/known_hosts (%1)</translation>
    </message>
    <message>
        <source>the server&apos;s certificate does not verify (%1); --insecure sends without the check</source>
        <translation>das Zertifikat des Servers lässt sich nicht prüfen (%1); --insecure sendet ohne die Prüfung</translation>
    </message>
    <message>
        <source>the server offers no TLS: %1</source>
        <translation>der Server bietet kein TLS an: %1</translation>
    </message>
    <message>
        <source>the server&apos;s folder listing is not readable: %1</source>
        <translation>die Ordnerliste des Servers ist nicht lesbar: %1</translation>
    </message>
    <message>
        <source>cancelled, the device&apos;s page is unchanged</source>
        <translation>abgebrochen, die Seite auf dem Gerät ist unverändert</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
</context>
<context>
    <name>objectserver</name>
    <message>
        <source>must be an object</source>
        <translation>muss ein Objekt sein</translation>
    </message>
    <message>
        <source>unknown field</source>
        <translation>unbekanntes Feld</translation>
    </message>
    <message>
        <source>must be an array</source>
        <translation>muss ein Array sein</translation>
    </message>
    <message>
        <source>must be a string</source>
        <translation>muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>must not hold the character U+0000 (at character %1)</source>
        <translation>darf das Zeichen U+0000 nicht enthalten (bei Zeichen %1)</translation>
    </message>
    <message>
        <source>must not hold a control character (U+%1 at character %2)</source>
        <translation>darf kein Steuerzeichen enthalten (U+%1 bei Zeichen %2)</translation>
    </message>
    <message>
        <source>must not be empty</source>
        <translation>darf nicht leer sein</translation>
    </message>
    <message>
        <source>must be an integer</source>
        <translation>muss eine ganze Zahl sein</translation>
    </message>
    <message>
        <source>must be an integer from -2147483648 to 2147483647</source>
        <translation>muss eine ganze Zahl von -2147483648 bis 2147483647 sein</translation>
    </message>
    <message>
        <source>must be a boolean, a string or a number</source>
        <translation>muss ein Wahrheitswert, eine Zeichenkette oder eine Zahl sein</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; is missing</source>
        <translation>das Feld „%1“ fehlt</translation>
    </message>
    <message>
        <source>the device has no NV named &quot;%1&quot;</source>
        <translation>das Gerät hat keine NV namens „%1“</translation>
    </message>
    <message>
        <source>subsystems may be nested at most %1 deep</source>
        <translation>Subsysteme dürfen höchstens %1 Ebenen tief verschachtelt sein</translation>
    </message>
    <message>
        <source>the description is larger than %1 MiB, the most an import reads</source>
        <translation>die Beschreibung ist größer als %1 MiB, das Höchste, was ein Import liest</translation>
    </message>
    <message>
        <source>the description must be a JSON object</source>
        <translation>die Beschreibung muss ein JSON-Objekt sein</translation>
    </message>
    <message>
        <source>the network interface &quot;%1&quot; is listed twice</source>
        <translation>die Netzwerkschnittstelle „%1“ ist zweimal aufgeführt</translation>
    </message>
    <message>
        <source>the network &quot;%1&quot; is described twice</source>
        <translation>das Netzwerk „%1“ ist zweimal beschrieben</translation>
    </message>
    <message>
        <source>must be true or false</source>
        <translation>muss true oder false sein</translation>
    </message>
    <message>
        <source>the database already holds a network named &quot;%1&quot;</source>
        <translation>die Datenbank enthält bereits ein Netzwerk namens „%1“</translation>
    </message>
    <message>
        <source>The database holds no network named &apos;%1&apos;.</source>
        <translation>Die Datenbank enthält kein Netzwerk namens &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>generate: the name must not be empty and every count must be 0 or more</source>
        <translation>generate: der Name darf nicht leer sein, und jede Anzahl muss 0 oder mehr sein</translation>
    </message>
    <message>
        <source>generate: --depth %1 would nest subsystems %2 deep; at most %3 levels are allowed (--depth %4)</source>
        <translation>generate: --depth %1 würde Subsysteme %2 Ebenen tief verschachteln; höchstens %3 Ebenen sind erlaubt (--depth %4)</translation>
    </message>
    <message>
        <source>generate: the network would hold %1 subsystems, devices, NVs and objects; at most %2 are generated</source>
        <translation>generate: das Netzwerk würde %1 Subsysteme, Geräte, NVs und Objekte enthalten; höchstens %2 werden erzeugt</translation>
    </message>
    <message>
        <source>The Network Interface, database directory, or NSS type, conflicts with the already active network. (Subsystem:  NS, #149)</source>
        <translation>Die Netzwerkschnittstelle, das Datenbankverzeichnis oder der NSS-Typ steht im Konflikt mit dem bereits aktiven Netzwerk. (Subsystem:  NS, #149)</translation>
    </message>
    <message>
        <source>The index %1 is out of range; the collection holds %2 items.</source>
        <translation>Der Index %1 liegt außerhalb des Bereichs; die Sammlung enthält %2 Elemente.</translation>
    </message>
    <message>
        <source>The collection holds no item named &apos;%1&apos;.</source>
        <translation>Die Sammlung enthält kein Element namens &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The network database holds no %1 for &apos;%2&apos;.</source>
        <translation>Die Netzwerkdatenbank enthält kein %1 für &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>The subsystem &apos;%1&apos; has no enclosing subsystem.</source>
        <translation>Das Subsystem &apos;%1&apos; hat kein umschließendes Subsystem.</translation>
    </message>
    <message>
        <source>The component application no longer exists.</source>
        <translation>Die Komponentenanwendung existiert nicht mehr.</translation>
    </message>
    <message>
        <source>The network database counted no component applications.</source>
        <translation>Die Netzwerkdatenbank hat keine Komponentenanwendungen gezählt.</translation>
    </message>
    <message>
        <source>The index %1 is out of range.</source>
        <translation>Der Index %1 liegt außerhalb des Bereichs.</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; holds the component application &apos;%2&apos; already.</source>
        <translation>Das Netzwerk &apos;%1&apos; enthält die Komponentenanwendung &apos;%2&apos; bereits.</translation>
    </message>
    <message>
        <source>Remote access needs a site database server, and ZERVO_SERVER names none.</source>
        <translation>Der Fernzugriff braucht einen Standort-Datenbankserver, und ZERVO_SERVER nennt keinen.</translation>
    </message>
    <message>
        <source>The network interface &apos;%1&apos; is not listed in the network database.</source>
        <translation>Die Netzwerkschnittstelle &apos;%1&apos; ist in der Netzwerkdatenbank nicht aufgeführt.</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>Speicher erschöpft</translation>
    </message>
    <message>
        <source>the server of the connection string</source>
        <translation>der Server der Verbindungszeichenfolge</translation>
    </message>
    <message>
        <source>the service &apos;%1&apos;</source>
        <translation>der Dienst &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the service &apos;%1&apos; (%2)</source>
        <translation>der Dienst &apos;%1&apos; (%2)</translation>
    </message>
    <message>
        <source>the server %1</source>
        <translation>der Server %1</translation>
    </message>
    <message>
        <source>the server of a connection string that cannot be read</source>
        <translation>der Server einer nicht lesbaren Verbindungszeichenfolge</translation>
    </message>
    <message>
        <source>The connection string cannot be read: %1.</source>
        <translation>Die Verbindungszeichenfolge kann nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The connection string cannot be read: its host, port or database name holds &apos;@&apos; or &apos;://&apos;; a password holding &apos;/&apos;, &apos;@&apos; or &apos;:&apos; is written percent-encoded (%2F, %40, %3A).</source>
        <translation>Die Verbindungszeichenfolge kann nicht gelesen werden: Host, Port oder Datenbankname enthält &apos;@&apos; oder &apos;://&apos;; ein Passwort mit &apos;/&apos;, &apos;@&apos; oder &apos;:&apos; wird prozentkodiert geschrieben (%2F, %40, %3A).</translation>
    </message>
    <message>
        <source>Cannot connect to the network database server: out of memory.</source>
        <translation>Verbindung zum Netzwerkdatenbankserver nicht möglich: Speicher erschöpft.</translation>
    </message>
    <message>
        <source>Cannot use %1: %2</source>
        <translation>%1 kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>Cannot connect to %1: %2</source>
        <translation>Verbindung mit %1 nicht möglich: %2</translation>
    </message>
    <message>
        <source>%1 holds no network database (run &apos;zervo-netdb init&apos; on it first).</source>
        <translation>%1 enthält keine Netzwerkdatenbank (führen Sie zuerst &apos;zervo-netdb init&apos; darauf aus).</translation>
    </message>
    <message>
        <source>%1 holds a network database of schema version %2; this program reads version 1.</source>
        <translation>%1 enthält eine Netzwerkdatenbank der Schemaversion %2; dieses Programm liest Version 1.</translation>
    </message>
    <message>
        <source>%1 did not answer for %2 s, so the connection was closed%3</source>
        <translation>%1 hat %2 s lang nicht geantwortet, daher wurde die Verbindung geschlossen%3</translation>
    </message>
    <message>
        <source>; nothing was changed.</source>
        <translation>; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The connection to %1 was lost: %2%3</source>
        <translation>Die Verbindung zu %1 ist abgebrochen: %2%3</translation>
    </message>
    <message>
        <source>%1 is not a network database: %2.</source>
        <translation>%1 ist keine Netzwerkdatenbank: %2.</translation>
    </message>
    <message>
        <source>%1 is in use by another program and stayed busy for %2 s (%3)%4</source>
        <translation>%1 wird von einem anderen Programm verwendet und blieb %2 s lang belegt (%3)%4</translation>
    </message>
    <message>
        <source>%1 is in use by another program: %2%3</source>
        <translation>%1 wird von einem anderen Programm verwendet: %2%3</translation>
    </message>
    <message>
        <source>%1 reported an error: %2.</source>
        <translation>%1 hat einen Fehler gemeldet: %2.</translation>
    </message>
    <message>
        <source>%1 holds other tables (%2); nothing was changed.</source>
        <translation>%1 enthält andere Tabellen (%2); nichts wurde geändert.</translation>
    </message>
    <message>
        <source>%1 holds a network database already; nothing was changed.</source>
        <translation>%1 enthält bereits eine Netzwerkdatenbank; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos;</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 is inconsistent (%2 row %3).</source>
        <translation>%1 ist inkonsistent (%2 Zeile %3).</translation>
    </message>
    <message>
        <source>%1 nests subsystems more than %2 deep.</source>
        <translation>%1 verschachtelt Subsysteme mehr als %2 Ebenen tief.</translation>
    </message>
    <message>
        <source>is not a network database (%1).</source>
        <translation>ist keine Netzwerkdatenbank (%1).</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>Prozess %1</translation>
    </message>
    <message>
        <source>%1, process %2</source>
        <translation>%1, Prozess %2</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; is in use by another program%2 and stayed busy for %3 s; nothing was changed.</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; wird von einem anderen Programm verwendet%2 und blieb %3 s lang belegt; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be written: the disk is full (%2).</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; kann nicht geschrieben werden: der Datenträger ist voll (%2).</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be written: the file or its folder is read-only (%2).</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; kann nicht geschrieben werden: die Datei oder ihr Ordner ist schreibgeschützt (%2).</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be read or written: %2.</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; kann nicht gelesen oder geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; is damaged: %2.</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; ist beschädigt: %2.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be opened: %2.</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; reported an error: %2.</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; hat einen Fehler gemeldet: %2.</translation>
    </message>
    <message>
        <source>does not exist.</source>
        <translation>existiert nicht.</translation>
    </message>
    <message>
        <source>is not a file.</source>
        <translation>ist keine Datei.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be opened: %2</source>
        <translation>&apos;%1&apos; kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>is not a network database.</source>
        <translation>ist keine Netzwerkdatenbank.</translation>
    </message>
    <message>
        <source>is an empty file, not a network database.</source>
        <translation>ist eine leere Datei, keine Netzwerkdatenbank.</translation>
    </message>
    <message>
        <source>is a network database of schema version %1; this program reads version %2.</source>
        <translation>ist eine Netzwerkdatenbank der Schemaversion %1; dieses Programm liest Version %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is damaged: a row names network %2, which it does not hold.</source>
        <translation>&apos;%1&apos; ist beschädigt: eine Zeile nennt das Netzwerk %2, das die Datei nicht enthält.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is damaged: a row names %2 %3, which it does not hold.</source>
        <translation>&apos;%1&apos; ist beschädigt: eine Zeile nennt %2 %3, das die Datei nicht enthält.</translation>
    </message>
    <message>
        <source>The object server is not open.</source>
        <translation>Der Objektserver ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; is not open.</source>
        <translation>Das Netzwerk &apos;%1&apos; ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>The system of the network &apos;%1&apos; is not open.</source>
        <translation>Das System des Netzwerks &apos;%1&apos; ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; is not open.</source>
        <translation>Die Netzwerkdatenbank &apos;%1&apos; ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>%1 is still being read.</source>
        <translation>%1 wird noch gelesen.</translation>
    </message>
    <message>
        <source>line %1, column %2</source>
        <translation>Zeile %1, Spalte %2</translation>
    </message>
    <message>
        <source>a text holds a raw control character; JSON allows them only as escapes</source>
        <translation>ein Text enthält ein rohes Steuerzeichen; JSON erlaubt sie nur als Escape-Sequenzen</translation>
    </message>
    <message>
        <source>a text holds a lone surrogate (a \ud800 to \udfff escape without its pair), which is no character</source>
        <translation>ein Text enthält ein einzelnes Surrogat (ein Escape \ud800 bis \udfff ohne sein Gegenstück), das kein Zeichen ist</translation>
    </message>
    <message>
        <source>the text is not valid UTF-8</source>
        <translation>der Text ist kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; appears twice in one object</source>
        <translation>das Feld „%1“ kommt in einem Objekt zweimal vor</translation>
    </message>
    <message>
        <source>nested more than %1 levels deep</source>
        <translation>mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
    <message>
        <source>the description is not valid JSON</source>
        <translation>die Beschreibung ist kein gültiges JSON</translation>
    </message>
    <message>
        <source>Cannot create the lock file &apos;%1&apos;: %2</source>
        <translation>Die Sperrdatei &apos;%1&apos; kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; is opened by another application.</source>
        <translation>Das Netzwerk &apos;%1&apos; ist von einer anderen Anwendung geöffnet.</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; is opened by another application. It is held by %2.</source>
        <translation>Das Netzwerk &apos;%1&apos; ist von einer anderen Anwendung geöffnet. Es wird von %2 gehalten.</translation>
    </message>
    <message>
        <source>Cannot lock the network &apos;%1&apos;: %2</source>
        <translation>Das Netzwerk &apos;%1&apos; kann nicht gesperrt werden: %2</translation>
    </message>
    <message>
        <source>This program reaches no site database server.</source>
        <translation>Dieses Programm erreicht keinen Standort-Datenbankserver.</translation>
    </message>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1 (Prozess %2)</translation>
    </message>
</context>
<context>
    <name>pageserver</name>
    <message>
        <source>warning: listening on %1, not on the loopback address: anyone who can reach this machine there can read the served files and write the simulated values</source>
        <translation>Warnung: es wird auf %1 gelauscht, nicht auf der Loopback-Adresse: jeder, der diesen Rechner dort erreicht, kann die bereitgestellten Dateien lesen und die simulierten Werte schreiben</translation>
    </message>
</context>
<context>
    <name>pagetemplate</name>
    <message>
        <source>the template with its partials is larger than %1 MiB, the most read</source>
        <translation>die Vorlage mit ihren Teilvorlagen ist größer als %1 MiB, das Höchste, was gelesen wird</translation>
    </message>
    <message>
        <source>the template is not UTF-8: the byte 0x%1 begins no UTF-8 character</source>
        <translation>die Vorlage ist nicht in UTF-8: das Byte 0x%1 beginnt kein UTF-8-Zeichen</translation>
    </message>
    <message>
        <source>the template declares the character set &quot;%1&quot;, but the page is written in ISO-8859-1 (characters outside it as numeric references): declare charset=iso-8859-1</source>
        <translation>die Vorlage gibt den Zeichensatz „%1“ an, aber die Seite wird in ISO-8859-1 geschrieben (Zeichen außerhalb davon als numerische Referenzen): geben Sie charset=iso-8859-1 an</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; is no plain name: a partial is named by letters, digits, - and _ only, and read from the template&apos;s own folder</source>
        <translation>die Teilvorlage „%1“ hat keinen einfachen Namen: eine Teilvorlage wird nur mit Buchstaben, Ziffern, - und _ benannt und aus dem Ordner der Vorlage gelesen</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; cannot be read: the template has no folder</source>
        <translation>die Teilvorlage „%1“ kann nicht gelesen werden: die Vorlage hat keinen Ordner</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; includes itself</source>
        <translation>die Teilvorlage „%1“ bindet sich selbst ein</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; was not found: it is read from &quot;%2&quot;</source>
        <translation>die Teilvorlage „%1“ wurde nicht gefunden: sie wird aus „%2“ gelesen</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; cannot be read: %2</source>
        <translation>die Teilvorlage „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>the tag is not closed: no &quot;%1&quot; after it</source>
        <translation>das Tag ist nicht geschlossen: kein „%1“ danach</translation>
    </message>
    <message>
        <source>changing the delimiters ({{=...=}}) is not supported: the tags are {{ and }}</source>
        <translation>das Ändern der Begrenzer ({{=...=}}) wird nicht unterstützt: die Tags sind {{ und }}</translation>
    </message>
    <message>
        <source>the tag names nothing</source>
        <translation>das Tag nennt nichts</translation>
    </message>
    <message>
        <source>the template is a folder</source>
        <translation>die Vorlage ist ein Ordner</translation>
    </message>
    <message>
        <source>the template cannot be read: %1</source>
        <translation>die Vorlage kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>&quot;{{/%1}}&quot; closes no section</source>
        <translation>„{{/%1}}“ schließt keinen Abschnitt</translation>
    </message>
    <message>
        <source>&quot;{{/%1}}&quot; does not close the section &quot;%2&quot; opened at line %3, column %4</source>
        <translation>„{{/%1}}“ schließt nicht den Abschnitt „%2“, der in Zeile %3, Spalte %4 geöffnet wurde</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a list: repeat a part of the page for each NV with {{#%1}}...{{/%1}}</source>
        <translation>„%1“ ist eine Liste: wiederholen Sie einen Teil der Seite für jede NV mit {{#%1}}...{{/%1}}</translation>
    </message>
    <message>
        <source>the list &quot;%1&quot; stands inside the section &quot;%2&quot; opened at line %3, column %4: a list section stands at the top of the template</source>
        <translation>die Liste „%1“ steht im Abschnitt „%2“, der in Zeile %3, Spalte %4 geöffnet wurde: ein Listenabschnitt steht auf der obersten Ebene der Vorlage</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a name of an NV, known only inside {{#inputs}}, {{#outputs}} or {{#nvs}}</source>
        <translation>„%1“ ist ein Name einer NV, bekannt nur innerhalb von {{#inputs}}, {{#outputs}} oder {{#nvs}}</translation>
    </message>
    <message>
        <source>unknown name &quot;%1&quot;</source>
        <translation>unbekannter Name „%1“</translation>
    </message>
    <message>
        <source>unknown name &quot;%1&quot; (did you mean &quot;%2&quot;?)</source>
        <translation>unbekannter Name „%1“ (meinten Sie „%2“?)</translation>
    </message>
    <message>
        <source>the section &quot;%1&quot; is not closed: no {{/%1}} after it</source>
        <translation>der Abschnitt „%1“ ist nicht geschlossen: kein {{/%1}} danach</translation>
    </message>
    <message>
        <source>the page grows past %1 here, the most written for a page</source>
        <translation>die Seite wächst hier über %1 hinaus, das Höchste, was für eine Seite geschrieben wird</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%L1 Bytes</translation>
    </message>
</context>
<context>
    <name>registry</name>
    <message>
        <source>%1: not a registry hive</source>
        <translation>%1: keine Registry-Hive-Datei</translation>
    </message>
    <message>
        <source>%1: a damaged registry hive (%2)</source>
        <translation>%1: eine beschädigte Registry-Hive-Datei (%2)</translation>
    </message>
    <message>
        <source>%1: the hive is busy in another process (%2)</source>
        <translation>%1: die Hive-Datei ist in einem anderen Prozess belegt (%2)</translation>
    </message>
    <message>
        <source>%1: the hive cannot be written (%2)</source>
        <translation>%1: die Hive-Datei kann nicht geschrieben werden (%2)</translation>
    </message>
    <message>
        <source>%1: a registry hive of version %2; this program reads version %3</source>
        <translation>%1: eine Registry-Hive-Datei der Version %2; dieses Programm liest Version %3</translation>
    </message>
    <message>
        <source>%1: the hive is opened read-only (ZERVO_REGISTRY_READONLY)</source>
        <translation>%1: die Hive-Datei ist schreibgeschützt geöffnet (ZERVO_REGISTRY_READONLY)</translation>
    </message>
    <message>
        <source>%1: the hive&apos;s folder cannot be created</source>
        <translation>%1: der Ordner der Hive-Datei kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1: the batch of writes was ended by an earlier failure</source>
        <translation>%1: der Schreibstapel wurde durch einen früheren Fehler beendet</translation>
    </message>
    <message>
        <source>a batch of registry writes is open already</source>
        <translation>ein Stapel von Registry-Schreibvorgängen ist bereits offen</translation>
    </message>
    <message>
        <source>%1: a write of the batch failed</source>
        <translation>%1: ein Schreibvorgang des Stapels ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1: a write of the batch failed; nothing of it was written</source>
        <translation>%1: ein Schreibvorgang des Stapels ist fehlgeschlagen; nichts davon wurde geschrieben</translation>
    </message>
    <message>
        <source>0x%1 is not an open key handle</source>
        <translation>0x%1 ist kein offenes Schlüssel-Handle</translation>
    </message>
    <message>
        <source>%1: a key name in the path is empty</source>
        <translation>%1: ein Schlüsselname im Pfad ist leer</translation>
    </message>
    <message>
        <source>the default value</source>
        <translation>der Standardwert</translation>
    </message>
    <message>
        <source>the value &apos;%1&apos;</source>
        <translation>der Wert &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the key of this handle has been deleted</source>
        <translation>der Schlüssel dieses Handles wurde gelöscht</translation>
    </message>
    <message>
        <source>%1: the key is protected</source>
        <translation>%1: der Schlüssel ist geschützt</translation>
    </message>
    <message>
        <source>%1: no such key</source>
        <translation>%1: kein solcher Schlüssel</translation>
    </message>
    <message>
        <source>%1: no item at index %2</source>
        <translation>%1: kein Eintrag bei Index %2</translation>
    </message>
    <message>
        <source>%1: the handle was not opened to create subkeys</source>
        <translation>%1: das Handle wurde nicht zum Anlegen von Unterschlüsseln geöffnet</translation>
    </message>
    <message>
        <source>%1: %2 does not exist</source>
        <translation>%1: %2 existiert nicht</translation>
    </message>
    <message>
        <source>%1: %2 takes %3 bytes, the buffer holds %4</source>
        <translation>%1: %2 belegt %3 Bytes, der Puffer fasst %4</translation>
    </message>
    <message>
        <source>%1: the handle was not opened to set values</source>
        <translation>%1: das Handle wurde nicht zum Setzen von Werten geöffnet</translation>
    </message>
    <message>
        <source>the key name &apos;%1&apos; needs %2 bytes, the buffer holds %3</source>
        <translation>der Schlüsselname &apos;%1&apos; braucht %2 Bytes, der Puffer fasst %3</translation>
    </message>
    <message>
        <source>HKEY_LOCAL_MACHINE cannot be deleted</source>
        <translation>HKEY_LOCAL_MACHINE kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>the transaction is not open</source>
        <translation>die Transaktion ist nicht offen</translation>
    </message>
    <message>
        <source>%1: the key has subkeys</source>
        <translation>%1: der Schlüssel hat Unterschlüssel</translation>
    </message>
</context>
<context>
    <name>sketra-director</name>
    <message>
        <source>Usage: sketra-director [STEP...]
Drives the plug-in over the session bus on one connection. Steps are run in order; without
steps, or after the step &apos;wait&apos;, they are read from standard input, one a line.

  create                 create a plug-in object (the bus starts the program when needed)
  get NAME               read a property (Visible, networkname, Left, Version, ...)
  set NAME VALUE         write a property through its Set method (SetVisible true, ...)
  command N [CLASS [NAME]]
                         SendCommand N (23 shows the wizard, 50 registers the plug-in) with
                         the object class CLASS (0) and object name NAME (empty); prints the
                         reply: the three values as they came back, separated by tabs
  release                release the object
  wait                   go on reading steps from standard input
  quit                   leave (the objects go with this connection)

  -h, --help             show this text
  --version              show the version
</source>
        <translation>Aufruf: sketra-director [STEP...]
Steuert das Plug-in über den Sitzungsbus auf einer Verbindung. Die Schritte laufen der Reihe
nach; ohne Schritte oder nach dem Schritt &apos;wait&apos; werden sie von der Standardeingabe gelesen,
einer pro Zeile.

  create                 ein Plug-in-Objekt anlegen (der Bus startet das Programm bei Bedarf)
  get NAME               eine Eigenschaft lesen (Visible, networkname, Left, Version, ...)
  set NAME VALUE         eine Eigenschaft über ihre Set-Methode schreiben (SetVisible true, ...)
  command N [CLASS [NAME]]
                         SendCommand N (23 zeigt den Assistenten, 50 registriert das Plug-in)
                         mit der Objektklasse CLASS (0) und dem Objektnamen NAME (leer); gibt
                         die Antwort aus: die drei Werte, wie sie zurückkamen, durch
                         Tabulatoren getrennt
  release                das Objekt freigeben
  wait                   weiter Schritte von der Standardeingabe lesen
  quit                   beenden (die Objekte gehen mit dieser Verbindung)

  -h, --help             diesen Text anzeigen
  --version              die Version anzeigen
</translation>
    </message>
    <message>
        <source>no object: &apos;create&apos; first</source>
        <translation>kein Objekt: zuerst &apos;create&apos;</translation>
    </message>
    <message>
        <source>unknown step: %1</source>
        <translation>unbekannter Schritt: %1</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unbekannte Option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>no session bus: %1</source>
        <translation>kein Sitzungsbus: %1</translation>
    </message>
</context>
<context>
    <name>sketra-page</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB, the most read %3</source>
        <translation>%1 ist größer als %2 MiB, das Höchste, was %3 gelesen wird</translation>
    </message>
    <message>
        <source>%1: not written: today&apos;s tag holds &quot;%2&quot;, which ISO-8859-1 cannot carry</source>
        <translation>%1: nicht geschrieben: das heutige Tag enthält „%2“, das ISO-8859-1 nicht darstellen kann</translation>
    </message>
    <message>
        <source>%1: not written: %2</source>
        <translation>%1: nicht geschrieben: %2</translation>
    </message>
    <message>
        <source>Checks every &lt;OrvaneWeb&gt; tag of a saved page against the network as it is now.

  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]
                    [--update OUT.html] PAGE.html

Each tag is found by the name the page shows beside it, else by its address (subnet, node,
NV index) or, for the Tavik block, by its NV name, and reported in page order as ok,
changed (with each field that differs and today&apos;s tag), missing (with the nearest names)
or ambiguous. --update writes a copy in which only the changed tags are replaced.

Exit status: 0 when every tag is ok, 1 when any is not or the check failed, 2 for a wrong
command line.</source>
        <translation>Prüft jedes &lt;OrvaneWeb&gt;-Tag einer gespeicherten Seite gegen das Netzwerk, wie es jetzt ist.

  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]
                    [--update OUT.html] PAGE.html

Jedes Tag wird über den Namen gefunden, den die Seite daneben zeigt, sonst über seine Adresse
(Subnetz, Knoten, NV-Index) oder, im Tavik-Block, über seinen NV-Namen, und in Seitenreihenfolge
als ok, changed (mit jedem abweichenden Feld und dem heutigen Tag), missing (mit den nächsten
Namen) oder ambiguous gemeldet. --update schreibt eine Kopie, in der nur die geänderten Tags
ersetzt sind.

Exit-Status: 0, wenn jedes Tag ok ist, 1, wenn eines es nicht ist oder die Prüfung
fehlschlug, 2 bei einer falschen Befehlszeile.</translation>
    </message>
    <message>
        <source>The network database (default: the global one).</source>
        <translation>Die Netzwerkdatenbank (Standard: die globale).</translation>
    </message>
    <message>
        <source>The site database server: a libpq connection string or service=NAME
(default: $ZERVO_SERVER unless --database is given).</source>
        <translation>Der Standort-Datenbankserver: eine libpq-Verbindungszeichenfolge oder service=NAME
(Standard: $ZERVO_SERVER, sofern --database nicht angegeben ist).</translation>
    </message>
    <message>
        <source>The network to check against.</source>
        <translation>Das Netzwerk, gegen das geprüft wird.</translation>
    </message>
    <message>
        <source>Print the report as JSON.</source>
        <translation>Den Bericht als JSON ausgeben.</translation>
    </message>
    <message>
        <source>Write a copy with every changed tag replaced by today&apos;s.</source>
        <translation>Eine Kopie schreiben, in der jedes geänderte Tag durch das heutige ersetzt ist.</translation>
    </message>
    <message>
        <source>The page to check.</source>
        <translation>Die zu prüfende Seite.</translation>
    </message>
    <message>
        <source>check takes one page</source>
        <translation>check nimmt genau eine Seite</translation>
    </message>
    <message>
        <source>--server and --database name two databases; give one of them</source>
        <translation>--server und --database nennen zwei Datenbanken; geben Sie nur eine davon an</translation>
    </message>
    <message>
        <source>--network is required</source>
        <translation>--network ist erforderlich</translation>
    </message>
    <message>
        <source>for a page</source>
        <translation>für eine Seite</translation>
    </message>
    <message>
        <source>%1 holds no &lt;OrvaneWeb&gt; tag</source>
        <translation>%1 enthält kein &lt;OrvaneWeb&gt;-Tag</translation>
    </message>
    <message>
        <source>warning: %1: line %2 repeats the input field %3 of line %4; a browser sends both and the device keeps the last, so what is typed into the first is lost</source>
        <translation>Warnung: %1: Zeile %2 wiederholt das Eingabefeld %3 aus Zeile %4; ein Browser sendet beide, und das Gerät behält das letzte, daher geht verloren, was in das erste eingegeben wird</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; holds no file to send</source>
        <translation>der Ordner „%1“ enthält keine zu sendende Datei</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a file name on a device</source>
        <translation>„%1“ kann kein Dateiname auf einem Gerät sein</translation>
    </message>
    <message>
        <source>two files would go to the device as &quot;%1&quot;</source>
        <translation>zwei Dateien würden als „%1“ auf das Gerät gehen</translation>
    </message>
    <message>
        <source>%1 of %2 tags do not check against the network &quot;%3&quot; (sketra-page check shows them; --force sends the page anyway)</source>
        <translation>%L1 von %L2 Tags bestehen die Prüfung gegen das Netzwerk „%3“ nicht (sketra-page check zeigt sie; --force sendet die Seite trotzdem)</translation>
    </message>
    <message>
        <source>[%1/%2 devices] %3 ...</source>
        <translation>[%L1/%L2 Geräte] %3 ...</translation>
    </message>
    <message>
        <source>Puts back the page a deploy replaced (kept on the device as PAGE.html.bak).

  sketra-page rollback [--dry-run] (--device URL | --devices FILE) PAGE.html

The page it replaces becomes PAGE.html.bak, so a second rollback undoes the first.

Exit status: 0 when every device was restored (dry run: could be), 1 when any
failed or has no backup, 2 for a wrong command line.</source>
        <translation>Stellt die Seite wieder her, die ein deploy ersetzt hat (auf dem Gerät als PAGE.html.bak
aufbewahrt).

  sketra-page rollback [--dry-run] (--device URL | --devices FILE) PAGE.html

Die ersetzte Seite wird zu PAGE.html.bak, sodass ein zweites rollback das erste
rückgängig macht.

Exit-Status: 0, wenn jedes Gerät wiederhergestellt wurde (Probelauf: werden könnte), 1, wenn
eines fehlschlug oder keine Sicherung hat, 2 bei einer falschen Befehlszeile.</translation>
    </message>
    <message>
        <source>Sends pages to the devices&apos; web servers: only new and changed files, each through a
temporary name renamed into place, the replaced page kept as NAME.bak.

  sketra-page deploy [--dry-run] [--jobs N] [--timeout S] [--netrc-file F] [--insecure]
                     [--network NAME [--database FILE | --server CONNINFO]] [--force]
                     (--device URL | --devices FILE) PAGE.html|FOLDER...

A device is a folder URL: ftp://[USER@]HOST[:PORT]/FOLDER/, ftpes:// (FTP with explicit
TLS), ftps:// (implicit TLS), sftp://, http(s):// (WebDAV). Passwords come from ~/.netrc
or --netrc-file only. A devices file holds one device a line:
  URL [name=NAME] [budget=BYTES]
Each file is reported per device as new, changed, unchanged, too large or failed.

Exit status: 0 when every device succeeded (dry run: nothing would change), 1 when
any failed (dry run: also when something would change), 2 for a wrong command line.</source>
        <translation>Sendet Seiten an die Webserver der Geräte: nur neue und geänderte Dateien, jede unter einem
temporären Namen, der an ihren Platz umbenannt wird; die ersetzte Seite bleibt als NAME.bak.

  sketra-page deploy [--dry-run] [--jobs N] [--timeout S] [--netrc-file F] [--insecure]
                     [--network NAME [--database FILE | --server CONNINFO]] [--force]
                     (--device URL | --devices FILE) PAGE.html|FOLDER...

Ein Gerät ist eine Ordner-URL: ftp://[USER@]HOST[:PORT]/FOLDER/, ftpes:// (FTP mit
explizitem TLS), ftps:// (implizites TLS), sftp://, http(s):// (WebDAV). Passwörter kommen
nur aus ~/.netrc oder --netrc-file. Eine Gerätedatei enthält ein Gerät pro Zeile:
  URL [name=NAME] [budget=BYTES]
Jede Datei wird je Gerät als new, changed, unchanged, too large oder failed gemeldet.

Exit-Status: 0, wenn jedes Gerät erfolgreich war (Probelauf: nichts würde sich ändern), 1,
wenn eines fehlschlug (Probelauf: auch, wenn sich etwas ändern würde), 2 bei einer falschen
Befehlszeile.</translation>
    </message>
    <message>
        <source>Report what would happen; change nothing.</source>
        <translation>Melden, was geschehen würde; nichts ändern.</translation>
    </message>
    <message>
        <source>A device&apos;s folder URL (repeatable).</source>
        <translation>Die Ordner-URL eines Geräts (wiederholbar).</translation>
    </message>
    <message>
        <source>A devices file.</source>
        <translation>Eine Gerätedatei.</translation>
    </message>
    <message>
        <source>Devices worked on at once (default 4).</source>
        <translation>Gleichzeitig bearbeitete Geräte (Standard 4).</translation>
    </message>
    <message>
        <source>Seconds a device may take in all (default 30).</source>
        <translation>Sekunden, die ein Gerät insgesamt brauchen darf (Standard 30).</translation>
    </message>
    <message>
        <source>The .netrc file with the passwords (default ~/.netrc).</source>
        <translation>Die .netrc-Datei mit den Passwörtern (Standard ~/.netrc).</translation>
    </message>
    <message>
        <source>Do not check TLS certificates or SSH host keys.</source>
        <translation>TLS-Zertifikate und SSH-Host-Schlüssel nicht prüfen.</translation>
    </message>
    <message>
        <source>Send pages whose tags do not check.</source>
        <translation>Seiten senden, deren Tags die Prüfung nicht bestehen.</translation>
    </message>
    <message>
        <source>Check the pages&apos; tags against this network first.</source>
        <translation>Die Tags der Seiten zuerst gegen dieses Netzwerk prüfen.</translation>
    </message>
    <message>
        <source>The network database.</source>
        <translation>Die Netzwerkdatenbank.</translation>
    </message>
    <message>
        <source>The site database server.</source>
        <translation>Der Standort-Datenbankserver.</translation>
    </message>
    <message>
        <source>The page to restore.</source>
        <translation>Die wiederherzustellende Seite.</translation>
    </message>
    <message>
        <source>The pages, or folders of them, to send.</source>
        <translation>Die zu sendenden Seiten oder Ordner mit Seiten.</translation>
    </message>
    <message>
        <source>%1 (see %2 --help)</source>
        <translation>%1 (siehe %2 --help)</translation>
    </message>
    <message>
        <source>give the devices by --device URL or by --devices FILE</source>
        <translation>geben Sie die Geräte mit --device URL oder mit --devices FILE an</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 64</source>
        <translation>--jobs nimmt eine Zahl von 1 bis 64</translation>
    </message>
    <message>
        <source>--timeout takes seconds from 1 to 3600</source>
        <translation>--timeout nimmt Sekunden von 1 bis 3600</translation>
    </message>
    <message>
        <source>rollback takes one page</source>
        <translation>rollback nimmt genau eine Seite</translation>
    </message>
    <message>
        <source>no page or folder given</source>
        <translation>keine Seite und kein Ordner angegeben</translation>
    </message>
    <message>
        <source>--database and --server go with --network</source>
        <translation>--database und --server gehören zu --network</translation>
    </message>
    <message>
        <source>for a devices file</source>
        <translation>für eine Gerätedatei</translation>
    </message>
    <message>
        <source>cannot read the .netrc file &quot;%1&quot;</source>
        <translation>die .netrc-Datei „%1“ kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>cannot open the network database &quot;%1&quot;: %2 (#%3)</source>
        <translation>die Netzwerkdatenbank „%1“ kann nicht geöffnet werden: %2 (#%3)</translation>
    </message>
    <message>
        <source>no network named &quot;%1&quot; in &quot;%2&quot;</source>
        <translation>kein Netzwerk namens „%1“ in „%2“</translation>
    </message>
    <message>
        <source>the network &quot;%1&quot; could not be opened</source>
        <translation>das Netzwerk „%1“ konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>cannot read standard input: it is closed</source>
        <translation>die Standardeingabe kann nicht gelesen werden: sie ist geschlossen</translation>
    </message>
    <message>
        <source>line %1 of %2 is longer than %3 KiB, the most read for an NV path</source>
        <translation>Zeile %1 von %2 ist länger als %3 KiB, das Höchste, was für einen NV-Pfad gelesen wird</translation>
    </message>
    <message>
        <source>the NV paths reach past %1 MiB at line %2 of %3, the most kept for a page</source>
        <translation>die NV-Pfade überschreiten %1 MiB in Zeile %2 von %3, das Höchste, was für eine Seite behalten wird</translation>
    </message>
    <message>
        <source>Serves a page, or the pages of a folder, as the device&apos;s web server would, for a look in a
browser before they go out.

  sketra-page serve [--port N] [--once SECONDS] [--values FILE.json] [--listen ADDRESS]
                    [PAGE.html | FOLDER]

A page named is served alone; a folder&apos;s web files are served (pages, style sheets, scripts,
images), never its dot-files or what a link outside it leads to.
Every ShowValue tag shows its NV&apos;s simulated value and every TextField tag is an input field;
a submitted form writes the simulated NVs. Values start at zero, or as FILE.json gives them:
an object whose keys are NV names, the names the page shows beside the tags, or symbols, and
whose values are texts or numbers, or lists of them that change with every request.
Only the loopback address is served unless --listen names another. Ctrl+C stops.</source>
        <translation>Stellt eine Seite oder die Seiten eines Ordners so bereit, wie es der Webserver des Geräts
täte, um sie vor dem Versand im Browser anzusehen.

  sketra-page serve [--port N] [--once SECONDS] [--values FILE.json] [--listen ADDRESS]
                    [PAGE.html | FOLDER]

Eine genannte Seite wird allein bereitgestellt; von einem Ordner werden die Webdateien
bereitgestellt (Seiten, Stylesheets, Skripte, Bilder), nie seine Punktdateien oder das, wohin
ein Link nach außerhalb führt.
Jedes ShowValue-Tag zeigt den simulierten Wert seiner NV, und jedes TextField-Tag ist ein
Eingabefeld; ein abgeschicktes Formular schreibt die simulierten NVs. Die Werte beginnen bei
null oder wie FILE.json sie angibt: ein Objekt, dessen Schlüssel NV-Namen, die Namen, die die
Seite neben den Tags zeigt, oder Symbole sind und dessen Werte Texte oder Zahlen sind oder
Listen davon, die sich mit jeder Anfrage ändern.
Nur die Loopback-Adresse wird bedient, sofern --listen keine andere nennt. Strg+C beendet.</translation>
    </message>
    <message>
        <source>The port (default: a free one).</source>
        <translation>Der Port (Standard: ein freier).</translation>
    </message>
    <message>
        <source>Answer requests for SECONDS, then stop.</source>
        <translation>Anfragen SECONDS Sekunden lang beantworten, dann beenden.</translation>
    </message>
    <message>
        <source>The NVs&apos; simulated values.</source>
        <translation>Die simulierten Werte der NVs.</translation>
    </message>
    <message>
        <source>The address to listen on (default 127.0.0.1).</source>
        <translation>Die Adresse, auf der gelauscht wird (Standard 127.0.0.1).</translation>
    </message>
    <message>
        <source>What to serve (default: the current folder).</source>
        <translation>Was bereitgestellt wird (Standard: der aktuelle Ordner).</translation>
    </message>
    <message>
        <source>serve takes one page or folder</source>
        <translation>serve nimmt eine Seite oder einen Ordner</translation>
    </message>
    <message>
        <source>--port must be a number from 0 to 65535</source>
        <translation>--port muss eine Zahl von 0 bis 65535 sein</translation>
    </message>
    <message>
        <source>--once must be a number of seconds above 0</source>
        <translation>--once muss eine Anzahl Sekunden über 0 sein</translation>
    </message>
    <message>
        <source>--listen must be an IP address</source>
        <translation>--listen muss eine IP-Adresse sein</translation>
    </message>
    <message>
        <source>%1 is no page (.html or .htm); serve takes a page or a folder</source>
        <translation>%1 ist keine Seite (.html oder .htm); serve nimmt eine Seite oder einen Ordner</translation>
    </message>
    <message>
        <source>%1: no such page or folder</source>
        <translation>%1: keine solche Seite und kein solcher Ordner</translation>
    </message>
    <message>
        <source>for values</source>
        <translation>für Werte</translation>
    </message>
    <message>
        <source>cannot listen on %1 port %2: %3</source>
        <translation>auf %1 Port %2 kann nicht gelauscht werden: %3</translation>
    </message>
    <message>
        <source>Generates the Orvane web page for NVs of a Zervo network, as the wizard does, without a window.

  sketra-page [--database FILE | --server CONNINFO] --network NAME --list-paths
              [--location tavik|elsewhere]
      prints the NV paths of the network&apos;s tree, one a line, in tree order.
  sketra-page [--database FILE | --server CONNINFO] --network NAME [--location tavik|elsewhere]
              [--kind raw|formatted | --template FILE|NAME] (--nv PATH)... (--nv-file FILE)...
              [--output FILE]
      writes the page for the given NV paths (sorted and without duplicates, as the
      verified list holds them) to standard output in ISO-8859-1, or saves it to FILE
      as the output window&apos;s Save As does. --nv-file - reads the paths from standard
      input, so that a whole network&apos;s list can come from --list-paths through a pipe.
      With --template the page is the template rendered for those NVs (see
      docs/templates.md and the manual page).
  sketra-page templates
      lists the shipped and the user&apos;s templates with their descriptions.

  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]
                    [--update OUT.html] PAGE.html
      checks the tags of a saved page against the network as it is now.
  sketra-page serve [PAGE.html | FOLDER]
      serves a page, or the pages of a folder, as the device&apos;s web server would.
  sketra-page deploy [--dry-run] (--device URL | --devices FILE) PAGE.html|FOLDER...
  sketra-page rollback (--device URL | --devices FILE) PAGE.html
      send pages to the devices, or put back the page a deploy replaced.
  sketra-page check --help, sketra-page serve --help
      describe those two commands.

Without --database, a site database server named by --server or ZERVO_SERVER is read.

Exit status: 0 on success, 1 when the network or the page fails (the reason is printed
on standard error and nothing is written), 2 for a wrong command line.</source>
        <translation>Erzeugt die Orvane-Webseite für NVs eines Zervo-Netzwerks wie der Assistent, ohne Fenster.

  sketra-page [--database FILE | --server CONNINFO] --network NAME --list-paths
              [--location tavik|elsewhere]
      gibt die NV-Pfade des Netzwerkbaums aus, einen pro Zeile, in Baumreihenfolge.
  sketra-page [--database FILE | --server CONNINFO] --network NAME [--location tavik|elsewhere]
              [--kind raw|formatted | --template FILE|NAME] (--nv PATH)... (--nv-file FILE)...
              [--output FILE]
      schreibt die Seite für die angegebenen NV-Pfade (sortiert und ohne Duplikate, wie die
      geprüfte Liste sie hält) in ISO-8859-1 auf die Standardausgabe oder speichert sie in
      FILE, wie es „Speichern unter“ im Ausgabefenster tut. --nv-file - liest die Pfade von
      der Standardeingabe, sodass die Liste eines ganzen Netzwerks über eine Pipe von
      --list-paths kommen kann. Mit --template ist die Seite die für diese NVs gerenderte
      Vorlage (siehe docs/templates.md und die Handbuchseite).
  sketra-page templates
      listet die mitgelieferten und die eigenen Vorlagen mit ihren Beschreibungen auf.

  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]
                    [--update OUT.html] PAGE.html
      prüft die Tags einer gespeicherten Seite gegen das Netzwerk, wie es jetzt ist.
  sketra-page serve [PAGE.html | FOLDER]
      stellt eine Seite oder die Seiten eines Ordners bereit, wie es der Webserver des
      Geräts täte.
  sketra-page deploy [--dry-run] (--device URL | --devices FILE) PAGE.html|FOLDER...
  sketra-page rollback (--device URL | --devices FILE) PAGE.html
      senden Seiten an die Geräte oder stellen die Seite wieder her, die ein deploy ersetzt hat.
  sketra-page check --help, sketra-page serve --help
      beschreiben diese beiden Befehle.

Ohne --database wird ein Standort-Datenbankserver gelesen, den --server oder ZERVO_SERVER
nennt.

Exit-Status: 0 bei Erfolg, 1, wenn das Netzwerk oder die Seite fehlschlägt (der Grund wird
auf der Standardfehlerausgabe ausgegeben und nichts geschrieben), 2 bei einer falschen
Befehlszeile.</translation>
    </message>
    <message>
        <source>The network to open.</source>
        <translation>Das zu öffnende Netzwerk.</translation>
    </message>
    <message>
        <source>Print the NV paths of the network&apos;s tree.</source>
        <translation>Die NV-Pfade des Netzwerkbaums ausgeben.</translation>
    </message>
    <message>
        <source>Where the target NVs live: tavik or elsewhere (default).</source>
        <translation>Wo die Ziel-NVs liegen: tavik oder elsewhere (Standard).</translation>
    </message>
    <message>
        <source>The kind of page: raw or formatted (default).</source>
        <translation>Die Art der Seite: raw oder formatted (Standard).</translation>
    </message>
    <message>
        <source>Make the page from a template: a file (with a / or ending in .html) or the
name of a shipped or user template (see sketra-page templates).</source>
        <translation>Die Seite aus einer Vorlage erzeugen: eine Datei (mit einem / oder auf .html endend) oder
der Name einer mitgelieferten oder eigenen Vorlage (siehe sketra-page templates).</translation>
    </message>
    <message>
        <source>An NV path for the page (repeatable).</source>
        <translation>Ein NV-Pfad für die Seite (wiederholbar).</translation>
    </message>
    <message>
        <source>A UTF-8 file of NV paths, one a line, each at most 1 MiB (repeatable; - for standard input).</source>
        <translation>Eine UTF-8-Datei mit NV-Pfaden, einer pro Zeile, jeder höchstens 1 MiB (wiederholbar; - für die Standardeingabe).</translation>
    </message>
    <message>
        <source>Save the page to FILE instead of writing it out (- for standard output).</source>
        <translation>Die Seite in FILE speichern, statt sie auszugeben (- für die Standardausgabe).</translation>
    </message>
    <message>
        <source>The site database server: a libpq connection string or service=NAME
(default: $ZERVO_SERVER).</source>
        <translation>Der Standort-Datenbankserver: eine libpq-Verbindungszeichenfolge oder service=NAME
(Standard: $ZERVO_SERVER).</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>--location must be tavik or elsewhere</source>
        <translation>--location muss tavik oder elsewhere sein</translation>
    </message>
    <message>
        <source>--kind must be raw or formatted</source>
        <translation>--kind muss raw oder formatted sein</translation>
    </message>
    <message>
        <source>--kind and --template name two kinds of page; give one of them</source>
        <translation>--kind und --template nennen zwei Arten von Seiten; geben Sie nur eine davon an</translation>
    </message>
    <message>
        <source>--list-paths takes no --template</source>
        <translation>--list-paths nimmt kein --template</translation>
    </message>
    <message>
        <source>--list-paths takes no --nv, --nv-file, --kind or --output</source>
        <translation>--list-paths nimmt kein --nv, --nv-file, --kind oder --output</translation>
    </message>
    <message>
        <source>no NV path given (--nv or --nv-file)</source>
        <translation>kein NV-Pfad angegeben (--nv oder --nv-file)</translation>
    </message>
    <message>
        <source>the network holds an NV path of %1 bytes, longer than the %2 KiB --nv-file reads; nothing was listed</source>
        <translation>das Netzwerk enthält einen NV-Pfad von %L1 Bytes, länger als die %2 KiB, die --nv-file liest; nichts wurde aufgelistet</translation>
    </message>
    <message>
        <source>&quot;templates&quot; takes no arguments (see --help)</source>
        <translation>„templates“ nimmt keine Argumente (siehe --help)</translation>
    </message>
    <message>
        <source>no template is named &quot;%1&quot; (sketra-page templates lists them; a file is given with a &quot;/&quot; or as NAME.html)</source>
        <translation>keine Vorlage heißt „%1“ (sketra-page templates listet sie auf; eine Datei wird mit einem „/“ oder als NAME.html angegeben)</translation>
    </message>
    <message>
        <source>%1 (nothing was written)</source>
        <translation>%1 (nichts wurde geschrieben)</translation>
    </message>
</context>
<context>
    <name>toolio</name>
    <message>
        <source>write error</source>
        <translation>Schreibfehler</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>in die Standardausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>„%1 --help“ liefert weitere Informationen.</translation>
    </message>
</context>
<context>
    <name>webpage</name>
    <message>
        <source>Error in %1: %2 (#%3)   Exiting...</source>
        <translation>Fehler in %1: %2 (#%3)   Wird beendet...</translation>
    </message>
    <message>
        <source>The page could not be saved to %1:
%2

%3</source>
        <translation>Die Seite konnte nicht unter %1 gespeichert werden:
%2

%3</translation>
    </message>
    <message>
        <source>Any earlier file of that name is unchanged.</source>
        <translation>Eine frühere Datei dieses Namens ist unverändert.</translation>
    </message>
    <message>
        <source>Nothing was written.</source>
        <translation>Nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>It is no regular file, so it was written directly; what it received may be incomplete.</source>
        <translation>Sie ist keine reguläre Datei und wurde daher direkt beschrieben; was sie erhalten hat, ist möglicherweise unvollständig.</translation>
    </message>
    <message>
        <source>Its folder does not allow a new file beside it, so the file was written in place; it is now incomplete.</source>
        <translation>Ihr Ordner erlaubt keine neue Datei daneben, daher wurde die Datei an Ort und Stelle geschrieben; sie ist jetzt unvollständig.</translation>
    </message>
    <message>
        <source>The NV &quot;%1&quot; holds the character %2, which the page&apos;s character set (ISO-8859-1) cannot hold. Nothing was written.</source>
        <translation>Die NV „%1“ enthält das Zeichen %2, das der Zeichensatz der Seite (ISO-8859-1) nicht darstellen kann. Nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>The page holds the character %1, which the page&apos;s character set (ISO-8859-1) cannot hold. Nothing was written.</source>
        <translation>Die Seite enthält das Zeichen %1, das der Zeichensatz der Seite (ISO-8859-1) nicht darstellen kann. Nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>The file name %1 holds the character %2, which the page&apos;s character set (ISO-8859-1) cannot hold. Nothing was written.</source>
        <translation>Der Dateiname %1 enthält das Zeichen %2, das der Zeichensatz der Seite (ISO-8859-1) nicht darstellen kann. Nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>The page was not saved to %1.

%2</source>
        <translation>Die Seite wurde nicht unter %1 gespeichert.

%2</translation>
    </message>
    <message>
        <source>not JSON: %1 at offset %2</source>
        <translation>kein JSON: %1 bei Position %2</translation>
    </message>
    <message>
        <source>must be a JSON object of NV names or symbols and their values</source>
        <translation>muss ein JSON-Objekt aus NV-Namen oder Symbolen und ihren Werten sein</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the list may hold only texts and numbers</source>
        <translation>„%1“: die Liste darf nur Texte und Zahlen enthalten</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the list is empty</source>
        <translation>„%1“: die Liste ist leer</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: must be a text, a number or a list of them</source>
        <translation>„%1“: muss ein Text, eine Zahl oder eine Liste davon sein</translation>
    </message>
</context>
<context>
    <name>zervo-netdb</name>
    <message>
        <source>standard input</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>%1: the description is larger than %2 MiB, the most an import reads</source>
        <translation>%1: die Beschreibung ist größer als %2 MiB, das Höchste, was ein Import liest</translation>
    </message>
    <message>
        <source>%1: missing argument</source>
        <translation>%1: fehlendes Argument</translation>
    </message>
    <message>
        <source>%1: too many arguments</source>
        <translation>%1: zu viele Argumente</translation>
    </message>
    <message>
        <source>Adds the networks of a JSON network description to the database. A network whose name the
database holds already is refused. All or nothing: on any error the database is unchanged.
A description may be at most 256 MiB and nest subsystems at most 100 deep.</source>
        <translation>Fügt der Datenbank die Netzwerke einer JSON-Netzwerkbeschreibung hinzu. Ein Netzwerk, dessen
Namen die Datenbank bereits enthält, wird abgelehnt. Alles oder nichts: bei jedem Fehler bleibt
die Datenbank unverändert. Eine Beschreibung darf höchstens 256 MiB groß sein und Subsysteme
höchstens 100 Ebenen tief verschachteln.</translation>
    </message>
    <message>
        <source>The network description; - reads standard input.</source>
        <translation>Die Netzwerkbeschreibung; - liest die Standardeingabe.</translation>
    </message>
    <message>
        <source>Prints the description of one network, with the database&apos;s network interfaces.</source>
        <translation>Gibt die Beschreibung eines Netzwerks mit den Netzwerkschnittstellen der Datenbank aus.</translation>
    </message>
    <message>
        <source>The network&apos;s name (exact).</source>
        <translation>Der Name des Netzwerks (exakt).</translation>
    </message>
    <message>
        <source>Prints the network names in the object server&apos;s order, one a line.</source>
        <translation>Gibt die Netzwerknamen in der Reihenfolge des Objektservers aus, einen pro Zeile.</translation>
    </message>
    <message>
        <source>Adds a synthetic network: S top-level subsystems, each with a chain of L nested ones, D devices in
every subsystem, each device with N NVs shared out among O Corlex objects, and every K-th device
a Tavik device.</source>
        <translation>Fügt ein synthetisches Netzwerk hinzu: S Subsysteme der obersten Ebene, jedes mit einer Kette
von L verschachtelten, D Geräte in jedem Subsystem, jedes Gerät mit N NVs, verteilt auf O
Corlex-Objekte, und jedes K-te Gerät ein Tavik-Gerät.</translation>
    </message>
    <message>
        <source>The new network&apos;s name.</source>
        <translation>Der Name des neuen Netzwerks.</translation>
    </message>
    <message>
        <source>Top-level subsystems.</source>
        <translation>Subsysteme der obersten Ebene.</translation>
    </message>
    <message>
        <source>Devices in each subsystem.</source>
        <translation>Geräte in jedem Subsystem.</translation>
    </message>
    <message>
        <source>Corlex objects per device.</source>
        <translation>Corlex-Objekte je Gerät.</translation>
    </message>
    <message>
        <source>NVs per device.</source>
        <translation>NVs je Gerät.</translation>
    </message>
    <message>
        <source>Every K-th device is a Tavik device (default: none).</source>
        <translation>Jedes K-te Gerät ist ein Tavik-Gerät (Standard: keines).</translation>
    </message>
    <message>
        <source>Nested subsystems below each top-level one (default: 0, at most 99).</source>
        <translation>Verschachtelte Subsysteme unter jedem der obersten Ebene (Standard: 0, höchstens 99).</translation>
    </message>
    <message>
        <source>generate: --%1 is required</source>
        <translation>generate: --%1 ist erforderlich</translation>
    </message>
    <message>
        <source>generate: --%1 needs a whole number of 0 or more, not &apos;%2&apos;</source>
        <translation>generate: --%1 braucht eine ganze Zahl von 0 oder mehr, nicht &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1: works on a site server only; give --server or set ZERVO_SERVER</source>
        <translation>%1: funktioniert nur mit einem Standortserver; geben Sie --server an oder setzen Sie ZERVO_SERVER</translation>
    </message>
    <message>
        <source>Creates the network database&apos;s tables on the server&apos;s database. A database that holds
any other table is refused and left as it is.</source>
        <translation>Legt die Tabellen der Netzwerkdatenbank in der Datenbank des Servers an. Eine Datenbank, die
irgendeine andere Tabelle enthält, wird abgelehnt und bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>Copies every network of a network database file up to the server. All or
nothing: a network name the server holds already refuses the whole copy.</source>
        <translation>Kopiert jedes Netzwerk einer Netzwerkdatenbankdatei auf den Server. Alles oder
nichts: ein Netzwerkname, den der Server bereits enthält, lehnt die ganze Kopie ab.</translation>
    </message>
    <message>
        <source>Copies every network of the server down into a network database file
(created when missing). All or nothing: a network name the file holds already
refuses the whole copy.</source>
        <translation>Kopiert jedes Netzwerk des Servers in eine Netzwerkdatenbankdatei
(wird angelegt, wenn sie fehlt). Alles oder nichts: ein Netzwerkname, den die Datei
bereits enthält, lehnt die ganze Kopie ab.</translation>
    </message>
    <message>
        <source>The network database file.</source>
        <translation>Die Netzwerkdatenbankdatei.</translation>
    </message>
    <message>
        <source>Manages a network database.

Commands:
  import FILE.json   add the networks of a description
  export NAME        print a network&apos;s description
  list               print the network names
  generate NAME ...  add a synthetic network
  init               create the tables on a site server (--server)
  push FILE.db       copy every network of a file up to the site server
  pull FILE.db       copy every network of the site server down into a file

&apos;zervo-netdb COMMAND --help&apos; describes a command. With --server (or $ZERVO_SERVER) the
commands work on a site database server; otherwise on the file --database names, else the
global network database: $ZERVO_DATABASE, else network.db in the per-user data folder.</source>
        <translation>Verwaltet eine Netzwerkdatenbank.

Befehle:
  import FILE.json   die Netzwerke einer Beschreibung hinzufügen
  export NAME        die Beschreibung eines Netzwerks ausgeben
  list               die Netzwerknamen ausgeben
  generate NAME ...  ein synthetisches Netzwerk hinzufügen
  init               die Tabellen auf einem Standortserver anlegen (--server)
  push FILE.db       jedes Netzwerk einer Datei auf den Standortserver kopieren
  pull FILE.db       jedes Netzwerk des Standortservers in eine Datei kopieren

&apos;zervo-netdb COMMAND --help&apos; beschreibt einen Befehl. Mit --server (oder $ZERVO_SERVER)
arbeiten die Befehle auf einem Standort-Datenbankserver; sonst auf der Datei, die --database
nennt, sonst auf der globalen Netzwerkdatenbank: $ZERVO_DATABASE, sonst network.db im
benutzereigenen Datenordner.</translation>
    </message>
    <message>
        <source>The site database server: a libpq connection string or service=NAME. Passwords
come from ~/.pgpass, PGPASSFILE or the server&apos;s own authentication.</source>
        <translation>Der Standort-Datenbankserver: eine libpq-Verbindungszeichenfolge oder service=NAME. Passwörter
kommen aus ~/.pgpass, PGPASSFILE oder der eigenen Authentifizierung des Servers.</translation>
    </message>
    <message>
        <source>import, export, list, generate, init, push or pull.</source>
        <translation>import, export, list, generate, init, push oder pull.</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>--server and --database name two databases; give one of them</source>
        <translation>--server und --database nennen zwei Datenbanken; geben Sie nur eine davon an</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unbekannter Befehl &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>zervo-reg</name>
    <message>
        <source>A backslash path below HKEY_LOCAL_MACHINE (&quot;&quot; for itself).</source>
        <translation>Ein Pfad mit Backslashes unter HKEY_LOCAL_MACHINE (&quot;&quot; für ihn selbst).</translation>
    </message>
    <message>
        <source>The value&apos;s name (&quot;&quot; for the default value).</source>
        <translation>Der Name des Werts (&quot;&quot; für den Standardwert).</translation>
    </message>
    <message>
        <source>missing argument</source>
        <translation>fehlendes Argument</translation>
    </message>
    <message>
        <source>too many arguments</source>
        <translation>zu viele Argumente</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has characters outside ISO-8859-1</source>
        <translation>&apos;%1&apos; enthält Zeichen außerhalb von ISO-8859-1</translation>
    </message>
    <message>
        <source>Prints the key&apos;s subkeys, one line &apos;key NAME&apos; each in the order they were created,
then its values, one line &apos;value&lt;TAB&gt;NAME&lt;TAB&gt;TYPE&lt;TAB&gt;HEX&apos; each in the order they
were first written: TYPE is the type number, HEX the data in lower-case hexadecimal.
A NAME that holds a control character (a line break, a tab, ...) or begins with a
double quote is printed between double quotes, with \n, \r, \t, \\, \&quot; and \xHH
(two hexadecimal digits) for the bytes that need it; every other NAME as it is.</source>
        <translation>Gibt die Unterschlüssel des Schlüssels aus, je eine Zeile &apos;key NAME&apos; in der Reihenfolge ihrer
Erstellung, dann seine Werte, je eine Zeile &apos;value&lt;TAB&gt;NAME&lt;TAB&gt;TYPE&lt;TAB&gt;HEX&apos; in der Reihenfolge
ihres ersten Schreibens: TYPE ist die Typnummer, HEX die Daten in hexadezimalen Kleinbuchstaben.
Ein NAME, der ein Steuerzeichen enthält (einen Zeilenumbruch, einen Tabulator, ...) oder mit
einem doppelten Anführungszeichen beginnt, wird in doppelten Anführungszeichen ausgegeben, mit
\n, \r, \t, \\, \&quot; und \xHH (zwei Hexadezimalziffern) für die Bytes, die es brauchen; jeder
andere NAME, wie er ist.</translation>
    </message>
    <message>
        <source>Prints a value&apos;s data and a line end: a dword (type 4) or qword (type 11) as a
decimal number, any other value as text: its bytes up to the first zero byte, as
they are (ISO-8859-1).</source>
        <translation>Gibt die Daten eines Werts und ein Zeilenende aus: ein dword (Typ 4) oder qword (Typ 11) als
Dezimalzahl, jeden anderen Wert als Text: seine Bytes bis zum ersten Nullbyte, wie sie sind
(ISO-8859-1).</translation>
    </message>
    <message>
        <source>binary data must be pairs of hexadecimal digits, not &apos;%1&apos;</source>
        <translation>Binärdaten müssen Paare von Hexadezimalziffern sein, nicht &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a dword must be a whole number from 0 to 4294967295, not &apos;%1&apos;</source>
        <translation>ein dword muss eine ganze Zahl von 0 bis 4294967295 sein, nicht &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown type &apos;%1&apos; (sz, expand_sz, binary or dword)</source>
        <translation>unbekannter Typ &apos;%1&apos; (sz, expand_sz, binary oder dword)</translation>
    </message>
    <message>
        <source>Writes a value, creating the key and every key above it that is missing. Text
(sz, expand_sz) is stored as its ISO-8859-1 bytes without a terminating zero, binary
data is given in hexadecimal, a dword in decimal (stored as 4 little-endian bytes).
Put -- before a DATA that starts with &apos;-&apos;.</source>
        <translation>Schreibt einen Wert und legt dabei den Schlüssel und jeden fehlenden Schlüssel darüber an. Text
(sz, expand_sz) wird als seine ISO-8859-1-Bytes ohne abschließende Null gespeichert,
Binärdaten werden hexadezimal angegeben, ein dword dezimal (gespeichert als 4 Bytes
Little-Endian). Setzen Sie -- vor DATA, das mit &apos;-&apos; beginnt.</translation>
    </message>
    <message>
        <source>The value&apos;s data.</source>
        <translation>Die Daten des Werts.</translation>
    </message>
    <message>
        <source>sz, expand_sz, binary or dword (default: sz).</source>
        <translation>sz, expand_sz, binary oder dword (Standard: sz).</translation>
    </message>
    <message>
        <source>Deletes the key with its values and everything below it, all at once: when a part
of the tree is protected, or anything else fails, nothing is deleted.</source>
        <translation>Löscht den Schlüssel mit seinen Werten und allem darunter auf einmal: ist ein Teil des
Baums geschützt oder schlägt sonst etwas fehl, wird nichts gelöscht.</translation>
    </message>
    <message>
        <source>A backslash path below HKEY_LOCAL_MACHINE.</source>
        <translation>Ein Pfad mit Backslashes unter HKEY_LOCAL_MACHINE.</translation>
    </message>
    <message>
        <source>HKEY_LOCAL_MACHINE itself cannot be deleted</source>
        <translation>HKEY_LOCAL_MACHINE selbst kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Protects the key and everything below it: no subkey can be created there, no
value written and no key deleted. Reading still works.</source>
        <translation>Schützt den Schlüssel und alles darunter: dort kann kein Unterschlüssel angelegt, kein
Wert geschrieben und kein Schlüssel gelöscht werden. Lesen funktioniert weiterhin.</translation>
    </message>
    <message>
        <source>Lifts the key&apos;s protection. A key below a protected key stays protected.</source>
        <translation>Hebt den Schutz des Schlüssels auf. Ein Schlüssel unter einem geschützten Schlüssel bleibt geschützt.</translation>
    </message>
    <message>
        <source>Reads and changes the registry hive: the keys below HKEY_LOCAL_MACHINE and their values.

Commands:
  list KEY             print the key&apos;s subkeys and values
  query KEY NAME       print a value&apos;s data (a number for a dword or qword, else text)
  set KEY NAME DATA    write a value, creating the keys on the way (--type for others than text)
  delete KEY           delete the key and everything below it, all or nothing
  protect KEY          refuse every change to the key and below it
  unprotect KEY        lift that protection

KEY is a backslash path below HKEY_LOCAL_MACHINE (&quot;&quot; for itself); NAME &quot;&quot; is the key&apos;s default
value. &apos;list&apos; prints a name holding a line break or another control character between
double quotes, escaped (&apos;zervo-reg list --help&apos; says how). &apos;zervo-reg COMMAND --help&apos;
describes a command. Without --registry the hive is $ZERVO_REGISTRY, else
/var/lib/zervo/registry.db (only root can write there). A file that is not a sound hive is
refused (status 1) and never changed.
ZERVO_REGISTRY_READONLY=1 opens the hive read-only: inspect a hive without any risk of
changing it.</source>
        <translation>Liest und ändert die Registry-Hive-Datei: die Schlüssel unter HKEY_LOCAL_MACHINE und ihre Werte.

Befehle:
  list KEY             die Unterschlüssel und Werte des Schlüssels ausgeben
  query KEY NAME       die Daten eines Werts ausgeben (Zahl bei dword oder qword, sonst Text)
  set KEY NAME DATA    einen Wert schreiben und die Schlüssel auf dem Weg anlegen
                       (--type für andere als Text)
  delete KEY           den Schlüssel und alles darunter löschen, alles oder nichts
  protect KEY          jede Änderung am Schlüssel und darunter ablehnen
  unprotect KEY        diesen Schutz aufheben

KEY ist ein Pfad mit Backslashes unter HKEY_LOCAL_MACHINE (&quot;&quot; für ihn selbst); NAME &quot;&quot; ist der
Standardwert des Schlüssels. &apos;list&apos; gibt einen Namen mit Zeilenumbruch oder anderem
Steuerzeichen in doppelten Anführungszeichen und maskiert aus (&apos;zervo-reg list --help&apos; sagt, wie).
&apos;zervo-reg COMMAND --help&apos; beschreibt einen Befehl. Ohne --registry ist die Hive-Datei
$ZERVO_REGISTRY, sonst /var/lib/zervo/registry.db (nur root kann dort schreiben). Eine Datei,
die keine intakte Hive-Datei ist, wird abgelehnt (Status 1) und nie verändert.
ZERVO_REGISTRY_READONLY=1 öffnet die Hive-Datei schreibgeschützt: so lässt sie sich ohne jedes
Risiko einer Änderung untersuchen.</translation>
    </message>
    <message>
        <source>The hive file (instead of $ZERVO_REGISTRY).</source>
        <translation>Die Hive-Datei (statt $ZERVO_REGISTRY).</translation>
    </message>
    <message>
        <source>list, query, set, delete, protect or unprotect.</source>
        <translation>list, query, set, delete, protect oder unprotect.</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>--registry needs a file name</source>
        <translation>--registry braucht einen Dateinamen</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unbekannter Befehl &apos;%1&apos;</translation>
    </message>
</context>
</TS>
