<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>NetworkOpener</name>
    <message>
        <source>Orvane Sketra Utility</source>
        <translation>Orvane Sketra Utility</translation>
    </message>
    <message>
        <source>No Zervo networks were found. Please make sure you have at least one network in the global Zervo database.</source>
        <translation>Aucun réseau Zervo n&apos;a été trouvé. Vérifiez que la base de données Zervo globale contient au moins un réseau.</translation>
    </message>
    <message>
        <source>Unable to open the global Zervo database. Please make sure it exists and is a Zervo network database.</source>
        <translation>Impossible d&apos;ouvrir la base de données Zervo globale. Vérifiez qu&apos;elle existe et qu&apos;il s&apos;agit bien d&apos;une base de données de réseaux Zervo.</translation>
    </message>
    <message>
        <source>Unable to open network. Please make sure it is not opened by another Zervo application and that the Zervo database exists.</source>
        <translation>Impossible d&apos;ouvrir le réseau. Vérifiez qu&apos;il n&apos;est pas ouvert par une autre application Zervo et que la base de données Zervo existe.</translation>
    </message>
    <message>
        <source>No Orvane Taviks were found in this network. Please select a network containing an Orvane Tavik and try again.</source>
        <translation>Aucun Orvane Tavik n&apos;a été trouvé dans ce réseau. Choisissez un réseau qui contient un Orvane Tavik et réessayez.</translation>
    </message>
    <message>
        <source>%1 holds no network; to import the sample network, run (CONNECTION being the server&apos;s connection string):
  %2</source>
        <translation>%1 ne contient aucun réseau ; pour importer le réseau d&apos;exemple, exécutez (CONNECTION étant la chaîne de connexion du serveur) :
  %2</translation>
    </message>
    <message>
        <source>%1 holds no network; to import the sample network, run:
  %2</source>
        <translation>%1 ne contient aucun réseau ; pour importer le réseau d&apos;exemple, exécutez :
  %2</translation>
    </message>
    <message>
        <source>Opening network list...</source>
        <translation>Ouverture de la liste des réseaux...</translation>
    </message>
    <message>
        <source>Opening network list... Unable to open the global Zervo database.</source>
        <translation>Ouverture de la liste des réseaux... Impossible d&apos;ouvrir la base de données Zervo globale.</translation>
    </message>
    <message>
        <source>Opening in network list... No Zervo networks found in global database.</source>
        <translation>Ouverture de la liste des réseaux... Aucun réseau Zervo dans la base de données globale.</translation>
    </message>
    <message>
        <source>Opening network list... Done.</source>
        <translation>Ouverture de la liste des réseaux... Terminé.</translation>
    </message>
    <message>
        <source>Opening %1 network...</source>
        <translation>Ouverture du réseau %1...</translation>
    </message>
    <message>
        <source>Opening %1 network... Done.</source>
        <translation>Ouverture du réseau %1... Terminé.</translation>
    </message>
    <message>
        <source>Opening %1 system...</source>
        <translation>Ouverture du système %1...</translation>
    </message>
    <message>
        <source>Zervo Error: %1</source>
        <translation>Erreur Zervo : %1</translation>
    </message>
    <message>
        <source>Opening %1 system... Unable to open.</source>
        <translation>Ouverture du système %1... Impossible de l&apos;ouvrir.</translation>
    </message>
    <message>
        <source>Unable to open network. %1</source>
        <translation>Impossible d&apos;ouvrir le réseau. %1</translation>
    </message>
    <message>
        <source>Opening %1 system... Done.</source>
        <translation>Ouverture du système %1... Terminé.</translation>
    </message>
    <message>
        <source>Scanning %1 database...</source>
        <translation>Analyse de la base de données %1...</translation>
    </message>
    <message>
        <source>Scanning %1 database... Done.</source>
        <translation>Analyse de la base de données %1... Terminé.</translation>
    </message>
    <message>
        <source>The network database failed while the network was read, so the tree may be incomplete.

%1</source>
        <translation>La base de données de réseaux a échoué pendant la lecture du réseau ; l&apos;arborescence est donc peut-être incomplète.

%1</translation>
    </message>
</context>
<context>
    <name>NetworkTreeScan</name>
    <message>
        <source>Processing subsystem: %1</source>
        <translation>Traitement du sous-système : %1</translation>
    </message>
    <message>
        <source>Processing device: %1</source>
        <translation>Traitement de l&apos;appareil : %1</translation>
    </message>
</context>
<context>
    <name>deploy</name>
    <message>
        <source>upload failed, the device&apos;s page is unchanged: %1</source>
        <translation>échec de l&apos;envoi, la page de l&apos;appareil est inchangée : %1</translation>
    </message>
    <message>
        <source>cannot read the upload back, the device&apos;s page is unchanged: %1</source>
        <translation>impossible de relire le fichier envoyé, la page de l&apos;appareil est inchangée : %1</translation>
    </message>
    <message>
        <source>the upload arrived with %1 of %2 bytes or altered; the device&apos;s page is unchanged</source>
        <translation>le fichier envoyé est arrivé avec %L1 octets sur %L2 ou altéré ; la page de l&apos;appareil est inchangée</translation>
    </message>
    <message>
        <source>cannot keep the old page as %1, the device&apos;s page is unchanged: %2</source>
        <translation>impossible de conserver l&apos;ancienne page sous %1, la page de l&apos;appareil est inchangée : %2</translation>
    </message>
    <message>
        <source>cannot rename the upload into place (%1), and the old page could not be put back: it is on the device as %2</source>
        <translation>impossible de renommer le fichier envoyé à sa place (%1), et l&apos;ancienne page n&apos;a pas pu être remise : elle est sur l&apos;appareil sous %2</translation>
    </message>
    <message>
        <source>cannot rename the upload into place, the device&apos;s page is unchanged: %1</source>
        <translation>impossible de renommer le fichier envoyé à sa place, la page de l&apos;appareil est inchangée : %1</translation>
    </message>
    <message>
        <source>the folder does not exist on the device</source>
        <translation>le dossier n&apos;existe pas sur l&apos;appareil</translation>
    </message>
    <message>
        <source>cannot list the folder: %1</source>
        <translation>impossible de lister le dossier : %1</translation>
    </message>
    <message>
        <source>the folder would hold %1 bytes, over its budget of %2</source>
        <translation>le dossier contiendrait %L1 octets, au-delà de son budget de %L2</translation>
    </message>
    <message>
        <source>not sent: %1</source>
        <translation>non envoyé : %1</translation>
    </message>
    <message>
        <source>not sent after the failure of %1</source>
        <translation>non envoyé après l&apos;échec de %1</translation>
    </message>
    <message>
        <source>no backup %1 on the device</source>
        <translation>aucune sauvegarde %1 sur l&apos;appareil</translation>
    </message>
    <message>
        <source>cannot move the page aside, nothing changed: %1</source>
        <translation>impossible de mettre la page de côté, rien n&apos;a changé : %1</translation>
    </message>
    <message>
        <source>cannot rename %1 into place: %2</source>
        <translation>impossible de renommer %1 à sa place : %2</translation>
    </message>
    <message>
        <source>; the page is on the device as %1</source>
        <translation>; la page est sur l&apos;appareil sous %1</translation>
    </message>
    <message>
        <source>restored, but the replaced page stays as %1: %2</source>
        <translation>restaurée, mais la page remplacée reste sous %1 : %2</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire épuisée</translation>
    </message>
    <message>
        <source>%1 is not a device URL such as ftp://10.0.0.5/web/</source>
        <translation>%1 n&apos;est pas une URL d&apos;appareil comme ftp://10.0.0.5/web/</translation>
    </message>
    <message>
        <source>%1 carries a password; a password is read from ~/.netrc (or --netrc-file) only, never from the command line</source>
        <translation>%1 contient un mot de passe ; un mot de passe n&apos;est lu que dans ~/.netrc (ou --netrc-file), jamais sur la ligne de commande</translation>
    </message>
    <message>
        <source>%1: unknown scheme &quot;%2&quot;; a device is reached by %3</source>
        <translation>%1 : schéma « %2 » inconnu ; un appareil se joint par %3</translation>
    </message>
    <message>
        <source>%1 names no host</source>
        <translation>%1 ne désigne aucun hôte</translation>
    </message>
    <message>
        <source>%1: a device URL names a folder; it takes no ?query or #fragment</source>
        <translation>%1 : une URL d&apos;appareil désigne un dossier ; elle n&apos;accepte ni ?query ni #fragment</translation>
    </message>
    <message>
        <source>name= given twice</source>
        <translation>name= donné deux fois</translation>
    </message>
    <message>
        <source>budget= given twice</source>
        <translation>budget= donné deux fois</translation>
    </message>
    <message>
        <source>name= needs a name</source>
        <translation>name= demande un nom</translation>
    </message>
    <message>
        <source>budget= takes a number of bytes, not &quot;%1&quot;</source>
        <translation>budget= prend un nombre d&apos;octets, pas « %1 »</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not name=NAME or budget=BYTES</source>
        <translation>« %1 » n&apos;est ni name=NAME ni budget=BYTES</translation>
    </message>
    <message>
        <source>the file names no device</source>
        <translation>le fichier ne désigne aucun appareil</translation>
    </message>
    <message>
        <source>no answer within %1 s (--timeout)</source>
        <translation>aucune réponse en %1 s (--timeout)</translation>
    </message>
    <message>
        <source>no %1 to check the server&apos;s host key against (ssh to it once, or --insecure connects without the check)</source>
        <translation>aucun %1 pour vérifier la clé d&apos;hôte du serveur (connectez-vous une fois par ssh, ou --insecure se connecte sans vérification)</translation>
    </message>
    <message>
        <source>login refused (check the user and the .netrc password): %1</source>
        <translation>connexion refusée (vérifiez l&apos;utilisateur et le mot de passe du .netrc) : %1</translation>
    </message>
    <message>
        <source>the server refuses it (no write permission?): %1</source>
        <translation>le serveur refuse (pas de droit d&apos;écriture ?) : %1</translation>
    </message>
    <message>
        <source>the folder does not exist on the server: %1</source>
        <translation>le dossier n&apos;existe pas sur le serveur : %1</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>le serveur a répondu %1</translation>
    </message>
    <message>
        <source>cannot connect: %1</source>
        <translation>connexion impossible : %1</translation>
    </message>
    <message>
        <source>no permission: %1</source>
        <translation>pas de permission : %1</translation>
    </message>
    <message>
        <source>cannot enter the folder (it does not exist or is closed to this user): %1</source>
        <translation>impossible d&apos;entrer dans le dossier (il n&apos;existe pas ou est fermé à cet utilisateur) : %1</translation>
    </message>
    <message>
        <source>the server&apos;s host key is not the one in ~/.ssh/known_hosts (%1)</source>
        <translation>la clé d&apos;hôte du serveur n&apos;est pas celle de ~/.ssh/known_hosts (%1)</translation>
    </message>
    <message>
        <source>the server&apos;s certificate does not verify (%1); --insecure sends without the check</source>
        <translation>le certificat du serveur ne se vérifie pas (%1) ; --insecure envoie sans vérification</translation>
    </message>
    <message>
        <source>the server offers no TLS: %1</source>
        <translation>le serveur ne propose pas TLS : %1</translation>
    </message>
    <message>
        <source>the server&apos;s folder listing is not readable: %1</source>
        <translation>la liste du dossier renvoyée par le serveur est illisible : %1</translation>
    </message>
    <message>
        <source>cancelled, the device&apos;s page is unchanged</source>
        <translation>annulé, la page de l&apos;appareil est inchangée</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
</context>
<context>
    <name>objectserver</name>
    <message>
        <source>must be an object</source>
        <translation>doit être un objet</translation>
    </message>
    <message>
        <source>unknown field</source>
        <translation>champ inconnu</translation>
    </message>
    <message>
        <source>must be an array</source>
        <translation>doit être un tableau</translation>
    </message>
    <message>
        <source>must be a string</source>
        <translation>doit être une chaîne</translation>
    </message>
    <message>
        <source>must not hold the character U+0000 (at character %1)</source>
        <translation>ne doit pas contenir le caractère U+0000 (au caractère %1)</translation>
    </message>
    <message>
        <source>must not hold a control character (U+%1 at character %2)</source>
        <translation>ne doit pas contenir de caractère de contrôle (U+%1 au caractère %2)</translation>
    </message>
    <message>
        <source>must not be empty</source>
        <translation>ne doit pas être vide</translation>
    </message>
    <message>
        <source>must be an integer</source>
        <translation>doit être un entier</translation>
    </message>
    <message>
        <source>must be an integer from -2147483648 to 2147483647</source>
        <translation>doit être un entier de -2147483648 à 2147483647</translation>
    </message>
    <message>
        <source>must be a boolean, a string or a number</source>
        <translation>doit être un booléen, une chaîne ou un nombre</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; is missing</source>
        <translation>le champ « %1 » manque</translation>
    </message>
    <message>
        <source>the device has no NV named &quot;%1&quot;</source>
        <translation>l&apos;appareil n&apos;a aucune NV nommée « %1 »</translation>
    </message>
    <message>
        <source>subsystems may be nested at most %1 deep</source>
        <translation>les sous-systèmes peuvent être imbriqués sur %1 niveaux au plus</translation>
    </message>
    <message>
        <source>the description is larger than %1 MiB, the most an import reads</source>
        <translation>la description dépasse %1 Mio, le maximum qu&apos;une importation lit</translation>
    </message>
    <message>
        <source>the description must be a JSON object</source>
        <translation>la description doit être un objet JSON</translation>
    </message>
    <message>
        <source>the network interface &quot;%1&quot; is listed twice</source>
        <translation>l&apos;interface réseau « %1 » figure deux fois</translation>
    </message>
    <message>
        <source>the network &quot;%1&quot; is described twice</source>
        <translation>le réseau « %1 » est décrit deux fois</translation>
    </message>
    <message>
        <source>must be true or false</source>
        <translation>doit être true ou false</translation>
    </message>
    <message>
        <source>the database already holds a network named &quot;%1&quot;</source>
        <translation>la base de données contient déjà un réseau nommé « %1 »</translation>
    </message>
    <message>
        <source>The database holds no network named &apos;%1&apos;.</source>
        <translation>La base de données ne contient aucun réseau nommé &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>generate: the name must not be empty and every count must be 0 or more</source>
        <translation>generate : le nom ne doit pas être vide et chaque nombre doit valoir 0 ou plus</translation>
    </message>
    <message>
        <source>generate: --depth %1 would nest subsystems %2 deep; at most %3 levels are allowed (--depth %4)</source>
        <translation>generate : --depth %1 imbriquerait les sous-systèmes sur %2 niveaux ; %3 niveaux au plus sont permis (--depth %4)</translation>
    </message>
    <message>
        <source>generate: the network would hold %1 subsystems, devices, NVs and objects; at most %2 are generated</source>
        <translation>generate : le réseau contiendrait %1 sous-systèmes, appareils, NV et objets ; %2 au plus sont générés</translation>
    </message>
    <message>
        <source>The Network Interface, database directory, or NSS type, conflicts with the already active network. (Subsystem:  NS, #149)</source>
        <translation>L&apos;interface réseau, le répertoire de la base de données ou le type NSS est en conflit avec le réseau déjà actif. (Subsystem:  NS, #149)</translation>
    </message>
    <message>
        <source>The index %1 is out of range; the collection holds %2 items.</source>
        <translation>L&apos;indice %1 est hors limites ; la collection contient %2 éléments.</translation>
    </message>
    <message>
        <source>The collection holds no item named &apos;%1&apos;.</source>
        <translation>La collection ne contient aucun élément nommé &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The network database holds no %1 for &apos;%2&apos;.</source>
        <translation>La base de données de réseaux ne contient pas de %1 pour &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>The subsystem &apos;%1&apos; has no enclosing subsystem.</source>
        <translation>Le sous-système &apos;%1&apos; n&apos;a pas de sous-système parent.</translation>
    </message>
    <message>
        <source>The component application no longer exists.</source>
        <translation>L&apos;application composant n&apos;existe plus.</translation>
    </message>
    <message>
        <source>The network database counted no component applications.</source>
        <translation>La base de données de réseaux n&apos;a compté aucune application composant.</translation>
    </message>
    <message>
        <source>The index %1 is out of range.</source>
        <translation>L&apos;indice %1 est hors limites.</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; holds the component application &apos;%2&apos; already.</source>
        <translation>Le réseau &apos;%1&apos; contient déjà l&apos;application composant &apos;%2&apos;.</translation>
    </message>
    <message>
        <source>Remote access needs a site database server, and ZERVO_SERVER names none.</source>
        <translation>L&apos;accès distant demande un serveur de base de données de site, et ZERVO_SERVER n&apos;en désigne aucun.</translation>
    </message>
    <message>
        <source>The network interface &apos;%1&apos; is not listed in the network database.</source>
        <translation>L&apos;interface réseau &apos;%1&apos; ne figure pas dans la base de données de réseaux.</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire épuisée</translation>
    </message>
    <message>
        <source>the server of the connection string</source>
        <translation>le serveur de la chaîne de connexion</translation>
    </message>
    <message>
        <source>the service &apos;%1&apos;</source>
        <translation>le service &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the service &apos;%1&apos; (%2)</source>
        <translation>le service &apos;%1&apos; (%2)</translation>
    </message>
    <message>
        <source>the server %1</source>
        <translation>le serveur %1</translation>
    </message>
    <message>
        <source>the server of a connection string that cannot be read</source>
        <translation>le serveur d&apos;une chaîne de connexion illisible</translation>
    </message>
    <message>
        <source>The connection string cannot be read: %1.</source>
        <translation>La chaîne de connexion est illisible : %1.</translation>
    </message>
    <message>
        <source>The connection string cannot be read: its host, port or database name holds &apos;@&apos; or &apos;://&apos;; a password holding &apos;/&apos;, &apos;@&apos; or &apos;:&apos; is written percent-encoded (%2F, %40, %3A).</source>
        <translation>La chaîne de connexion est illisible : son hôte, son port ou son nom de base contient &apos;@&apos; ou &apos;://&apos; ; un mot de passe contenant &apos;/&apos;, &apos;@&apos; ou &apos;:&apos; s&apos;écrit en encodage pourcent (%2F, %40, %3A).</translation>
    </message>
    <message>
        <source>Cannot connect to the network database server: out of memory.</source>
        <translation>Connexion au serveur de base de données de réseaux impossible : mémoire épuisée.</translation>
    </message>
    <message>
        <source>Cannot use %1: %2</source>
        <translation>Impossible d&apos;utiliser %1 : %2</translation>
    </message>
    <message>
        <source>Cannot connect to %1: %2</source>
        <translation>Connexion à %1 impossible : %2</translation>
    </message>
    <message>
        <source>%1 holds no network database (run &apos;zervo-netdb init&apos; on it first).</source>
        <translation>%1 ne contient aucune base de données de réseaux (exécutez d&apos;abord &apos;zervo-netdb init&apos; dessus).</translation>
    </message>
    <message>
        <source>%1 holds a network database of schema version %2; this program reads version 1.</source>
        <translation>%1 contient une base de données de réseaux de version de schéma %2 ; ce programme lit la version 1.</translation>
    </message>
    <message>
        <source>%1 did not answer for %2 s, so the connection was closed%3</source>
        <translation>%1 n&apos;a pas répondu pendant %2 s, la connexion a donc été fermée%3</translation>
    </message>
    <message>
        <source>; nothing was changed.</source>
        <translation> ; rien n&apos;a été modifié.</translation>
    </message>
    <message>
        <source>The connection to %1 was lost: %2%3</source>
        <translation>La connexion à %1 a été perdue : %2%3</translation>
    </message>
    <message>
        <source>%1 is not a network database: %2.</source>
        <translation>%1 n&apos;est pas une base de données de réseaux : %2.</translation>
    </message>
    <message>
        <source>%1 is in use by another program and stayed busy for %2 s (%3)%4</source>
        <translation>%1 est utilisé par un autre programme et est resté occupé pendant %2 s (%3)%4</translation>
    </message>
    <message>
        <source>%1 is in use by another program: %2%3</source>
        <translation>%1 est utilisé par un autre programme : %2%3</translation>
    </message>
    <message>
        <source>%1 reported an error: %2.</source>
        <translation>%1 a signalé une erreur : %2.</translation>
    </message>
    <message>
        <source>%1 holds other tables (%2); nothing was changed.</source>
        <translation>%1 contient d&apos;autres tables (%2) ; rien n&apos;a été modifié.</translation>
    </message>
    <message>
        <source>%1 holds a network database already; nothing was changed.</source>
        <translation>%1 contient déjà une base de données de réseaux ; rien n&apos;a été modifié.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos;</source>
        <translation>La base de données de réseaux &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 is inconsistent (%2 row %3).</source>
        <translation>%1 est incohérente (%2 ligne %3).</translation>
    </message>
    <message>
        <source>%1 nests subsystems more than %2 deep.</source>
        <translation>%1 imbrique des sous-systèmes sur plus de %2 niveaux.</translation>
    </message>
    <message>
        <source>is not a network database (%1).</source>
        <translation>n&apos;est pas une base de données de réseaux (%1).</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>processus %1</translation>
    </message>
    <message>
        <source>%1, process %2</source>
        <translation>%1, processus %2</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; is in use by another program%2 and stayed busy for %3 s; nothing was changed.</source>
        <translation>La base de données de réseaux &apos;%1&apos; est utilisée par un autre programme%2 et est restée occupée pendant %3 s ; rien n&apos;a été modifié.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be written: the disk is full (%2).</source>
        <translation>La base de données de réseaux &apos;%1&apos; ne peut pas être écrite : le disque est plein (%2).</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be written: the file or its folder is read-only (%2).</source>
        <translation>La base de données de réseaux &apos;%1&apos; ne peut pas être écrite : le fichier ou son dossier est en lecture seule (%2).</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be read or written: %2.</source>
        <translation>La base de données de réseaux &apos;%1&apos; ne peut être ni lue ni écrite : %2.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; is damaged: %2.</source>
        <translation>La base de données de réseaux &apos;%1&apos; est endommagée : %2.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; cannot be opened: %2.</source>
        <translation>La base de données de réseaux &apos;%1&apos; ne peut pas être ouverte : %2.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; reported an error: %2.</source>
        <translation>La base de données de réseaux &apos;%1&apos; a signalé une erreur : %2.</translation>
    </message>
    <message>
        <source>does not exist.</source>
        <translation>n&apos;existe pas.</translation>
    </message>
    <message>
        <source>is not a file.</source>
        <translation>n&apos;est pas un fichier.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be opened: %2</source>
        <translation>&apos;%1&apos; ne peut pas être ouvert : %2</translation>
    </message>
    <message>
        <source>is not a network database.</source>
        <translation>n&apos;est pas une base de données de réseaux.</translation>
    </message>
    <message>
        <source>is an empty file, not a network database.</source>
        <translation>est un fichier vide, pas une base de données de réseaux.</translation>
    </message>
    <message>
        <source>is a network database of schema version %1; this program reads version %2.</source>
        <translation>est une base de données de réseaux de version de schéma %1 ; ce programme lit la version %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is damaged: a row names network %2, which it does not hold.</source>
        <translation>&apos;%1&apos; est endommagé : une ligne désigne le réseau %2, qu&apos;il ne contient pas.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is damaged: a row names %2 %3, which it does not hold.</source>
        <translation>&apos;%1&apos; est endommagé : une ligne désigne %2 %3, qu&apos;il ne contient pas.</translation>
    </message>
    <message>
        <source>The object server is not open.</source>
        <translation>Le serveur d&apos;objets n&apos;est pas ouvert.</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; is not open.</source>
        <translation>Le réseau &apos;%1&apos; n&apos;est pas ouvert.</translation>
    </message>
    <message>
        <source>The system of the network &apos;%1&apos; is not open.</source>
        <translation>Le système du réseau &apos;%1&apos; n&apos;est pas ouvert.</translation>
    </message>
    <message>
        <source>The network database &apos;%1&apos; is not open.</source>
        <translation>La base de données de réseaux &apos;%1&apos; n&apos;est pas ouverte.</translation>
    </message>
    <message>
        <source>%1 is still being read.</source>
        <translation>%1 est encore en cours de lecture.</translation>
    </message>
    <message>
        <source>line %1, column %2</source>
        <translation>ligne %1, colonne %2</translation>
    </message>
    <message>
        <source>a text holds a raw control character; JSON allows them only as escapes</source>
        <translation>un texte contient un caractère de contrôle brut ; JSON ne les permet qu&apos;en séquences d&apos;échappement</translation>
    </message>
    <message>
        <source>a text holds a lone surrogate (a \ud800 to \udfff escape without its pair), which is no character</source>
        <translation>un texte contient un demi-codet isolé (un échappement \ud800 à \udfff sans sa paire), qui n&apos;est pas un caractère</translation>
    </message>
    <message>
        <source>the text is not valid UTF-8</source>
        <translation>le texte n&apos;est pas de l&apos;UTF-8 valide</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; appears twice in one object</source>
        <translation>le champ « %1 » apparaît deux fois dans un même objet</translation>
    </message>
    <message>
        <source>nested more than %1 levels deep</source>
        <translation>imbriqué sur plus de %1 niveaux</translation>
    </message>
    <message>
        <source>the description is not valid JSON</source>
        <translation>la description n&apos;est pas du JSON valide</translation>
    </message>
    <message>
        <source>Cannot create the lock file &apos;%1&apos;: %2</source>
        <translation>Impossible de créer le fichier de verrou &apos;%1&apos; : %2</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; is opened by another application.</source>
        <translation>Le réseau &apos;%1&apos; est ouvert par une autre application.</translation>
    </message>
    <message>
        <source>The network &apos;%1&apos; is opened by another application. It is held by %2.</source>
        <translation>Le réseau &apos;%1&apos; est ouvert par une autre application. Il est détenu par %2.</translation>
    </message>
    <message>
        <source>Cannot lock the network &apos;%1&apos;: %2</source>
        <translation>Impossible de verrouiller le réseau &apos;%1&apos; : %2</translation>
    </message>
    <message>
        <source>This program reaches no site database server.</source>
        <translation>Ce programme n&apos;atteint aucun serveur de base de données de site.</translation>
    </message>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1 (processus %2)</translation>
    </message>
</context>
<context>
    <name>pageserver</name>
    <message>
        <source>warning: listening on %1, not on the loopback address: anyone who can reach this machine there can read the served files and write the simulated values</source>
        <translation>avertissement : écoute sur %1 et non sur l&apos;adresse de bouclage : quiconque peut joindre cette machine à cette adresse peut lire les fichiers servis et écrire les valeurs simulées</translation>
    </message>
</context>
<context>
    <name>pagetemplate</name>
    <message>
        <source>the template with its partials is larger than %1 MiB, the most read</source>
        <translation>le modèle avec ses fragments dépasse %1 Mio, le maximum lu</translation>
    </message>
    <message>
        <source>the template is not UTF-8: the byte 0x%1 begins no UTF-8 character</source>
        <translation>le modèle n&apos;est pas en UTF-8 : l&apos;octet 0x%1 ne commence aucun caractère UTF-8</translation>
    </message>
    <message>
        <source>the template declares the character set &quot;%1&quot;, but the page is written in ISO-8859-1 (characters outside it as numeric references): declare charset=iso-8859-1</source>
        <translation>le modèle déclare le jeu de caractères « %1 », mais la page est écrite en ISO-8859-1 (les caractères hors de celui-ci en références numériques) : déclarez charset=iso-8859-1</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; is no plain name: a partial is named by letters, digits, - and _ only, and read from the template&apos;s own folder</source>
        <translation>le fragment « %1 » n&apos;a pas un nom simple : un fragment ne se nomme qu&apos;avec des lettres, des chiffres, - et _, et se lit dans le dossier du modèle</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; cannot be read: the template has no folder</source>
        <translation>le fragment « %1 » ne peut pas être lu : le modèle n&apos;a pas de dossier</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; includes itself</source>
        <translation>le fragment « %1 » s&apos;inclut lui-même</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; was not found: it is read from &quot;%2&quot;</source>
        <translation>le fragment « %1 » est introuvable : il est lu depuis « %2 »</translation>
    </message>
    <message>
        <source>the partial &quot;%1&quot; cannot be read: %2</source>
        <translation>le fragment « %1 » ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>the tag is not closed: no &quot;%1&quot; after it</source>
        <translation>la balise n&apos;est pas fermée : aucun « %1 » après elle</translation>
    </message>
    <message>
        <source>changing the delimiters ({{=...=}}) is not supported: the tags are {{ and }}</source>
        <translation>le changement des délimiteurs ({{=...=}}) n&apos;est pas pris en charge : les balises sont {{ et }}</translation>
    </message>
    <message>
        <source>the tag names nothing</source>
        <translation>la balise ne nomme rien</translation>
    </message>
    <message>
        <source>the template is a folder</source>
        <translation>le modèle est un dossier</translation>
    </message>
    <message>
        <source>the template cannot be read: %1</source>
        <translation>le modèle ne peut pas être lu : %1</translation>
    </message>
    <message>
        <source>&quot;{{/%1}}&quot; closes no section</source>
        <translation>« {{/%1}} » ne ferme aucune section</translation>
    </message>
    <message>
        <source>&quot;{{/%1}}&quot; does not close the section &quot;%2&quot; opened at line %3, column %4</source>
        <translation>« {{/%1}} » ne ferme pas la section « %2 » ouverte ligne %3, colonne %4</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a list: repeat a part of the page for each NV with {{#%1}}...{{/%1}}</source>
        <translation>« %1 » est une liste : répétez une partie de la page pour chaque NV avec {{#%1}}...{{/%1}}</translation>
    </message>
    <message>
        <source>the list &quot;%1&quot; stands inside the section &quot;%2&quot; opened at line %3, column %4: a list section stands at the top of the template</source>
        <translation>la liste « %1 » se trouve dans la section « %2 » ouverte ligne %3, colonne %4 : une section de liste se place au niveau supérieur du modèle</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a name of an NV, known only inside {{#inputs}}, {{#outputs}} or {{#nvs}}</source>
        <translation>« %1 » est un nom de NV, connu seulement à l&apos;intérieur de {{#inputs}}, {{#outputs}} ou {{#nvs}}</translation>
    </message>
    <message>
        <source>unknown name &quot;%1&quot;</source>
        <translation>nom « %1 » inconnu</translation>
    </message>
    <message>
        <source>unknown name &quot;%1&quot; (did you mean &quot;%2&quot;?)</source>
        <translation>nom « %1 » inconnu (vouliez-vous dire « %2 » ?)</translation>
    </message>
    <message>
        <source>the section &quot;%1&quot; is not closed: no {{/%1}} after it</source>
        <translation>la section « %1 » n&apos;est pas fermée : aucun {{/%1}} après elle</translation>
    </message>
    <message>
        <source>the page grows past %1 here, the most written for a page</source>
        <translation>la page dépasse ici %1, le maximum écrit pour une page</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 Mio</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%L1 octets</translation>
    </message>
</context>
<context>
    <name>registry</name>
    <message>
        <source>%1: not a registry hive</source>
        <translation>%1 : ce n&apos;est pas une ruche de registre</translation>
    </message>
    <message>
        <source>%1: a damaged registry hive (%2)</source>
        <translation>%1 : une ruche de registre endommagée (%2)</translation>
    </message>
    <message>
        <source>%1: the hive is busy in another process (%2)</source>
        <translation>%1 : la ruche est occupée par un autre processus (%2)</translation>
    </message>
    <message>
        <source>%1: the hive cannot be written (%2)</source>
        <translation>%1 : la ruche ne peut pas être écrite (%2)</translation>
    </message>
    <message>
        <source>%1: a registry hive of version %2; this program reads version %3</source>
        <translation>%1 : une ruche de registre de version %2 ; ce programme lit la version %3</translation>
    </message>
    <message>
        <source>%1: the hive is opened read-only (ZERVO_REGISTRY_READONLY)</source>
        <translation>%1 : la ruche est ouverte en lecture seule (ZERVO_REGISTRY_READONLY)</translation>
    </message>
    <message>
        <source>%1: the hive&apos;s folder cannot be created</source>
        <translation>%1 : le dossier de la ruche ne peut pas être créé</translation>
    </message>
    <message>
        <source>%1: the batch of writes was ended by an earlier failure</source>
        <translation>%1 : le lot d&apos;écritures a été interrompu par un échec antérieur</translation>
    </message>
    <message>
        <source>a batch of registry writes is open already</source>
        <translation>un lot d&apos;écritures dans le registre est déjà ouvert</translation>
    </message>
    <message>
        <source>%1: a write of the batch failed</source>
        <translation>%1 : une écriture du lot a échoué</translation>
    </message>
    <message>
        <source>%1: a write of the batch failed; nothing of it was written</source>
        <translation>%1 : une écriture du lot a échoué ; rien du lot n&apos;a été écrit</translation>
    </message>
    <message>
        <source>0x%1 is not an open key handle</source>
        <translation>0x%1 n&apos;est pas un descripteur de clé ouvert</translation>
    </message>
    <message>
        <source>%1: a key name in the path is empty</source>
        <translation>%1 : un nom de clé du chemin est vide</translation>
    </message>
    <message>
        <source>the default value</source>
        <translation>la valeur par défaut</translation>
    </message>
    <message>
        <source>the value &apos;%1&apos;</source>
        <translation>la valeur &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the key of this handle has been deleted</source>
        <translation>la clé de ce descripteur a été supprimée</translation>
    </message>
    <message>
        <source>%1: the key is protected</source>
        <translation>%1 : la clé est protégée</translation>
    </message>
    <message>
        <source>%1: no such key</source>
        <translation>%1 : clé inexistante</translation>
    </message>
    <message>
        <source>%1: no item at index %2</source>
        <translation>%1 : aucun élément à l&apos;indice %2</translation>
    </message>
    <message>
        <source>%1: the handle was not opened to create subkeys</source>
        <translation>%1 : le descripteur n&apos;a pas été ouvert pour créer des sous-clés</translation>
    </message>
    <message>
        <source>%1: %2 does not exist</source>
        <translation>%1 : %2 n&apos;existe pas</translation>
    </message>
    <message>
        <source>%1: %2 takes %3 bytes, the buffer holds %4</source>
        <translation>%1 : %2 occupe %3 octets, le tampon en contient %4</translation>
    </message>
    <message>
        <source>%1: the handle was not opened to set values</source>
        <translation>%1 : le descripteur n&apos;a pas été ouvert pour écrire des valeurs</translation>
    </message>
    <message>
        <source>the key name &apos;%1&apos; needs %2 bytes, the buffer holds %3</source>
        <translation>le nom de clé &apos;%1&apos; demande %2 octets, le tampon en contient %3</translation>
    </message>
    <message>
        <source>HKEY_LOCAL_MACHINE cannot be deleted</source>
        <translation>HKEY_LOCAL_MACHINE ne peut pas être supprimée</translation>
    </message>
    <message>
        <source>the transaction is not open</source>
        <translation>la transaction n&apos;est pas ouverte</translation>
    </message>
    <message>
        <source>%1: the key has subkeys</source>
        <translation>%1 : la clé a des sous-clés</translation>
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
        <translation>Utilisation : sketra-director [STEP...]
Pilote le plug-in par le bus de session sur une seule connexion. Les étapes s&apos;exécutent dans
l&apos;ordre ; sans étapes, ou après l&apos;étape &apos;wait&apos;, elles sont lues sur l&apos;entrée standard, une par
ligne.

  create                 créer un objet plug-in (le bus lance le programme si besoin)
  get NAME               lire une propriété (Visible, networkname, Left, Version, ...)
  set NAME VALUE         écrire une propriété par sa méthode Set (SetVisible true, ...)
  command N [CLASS [NAME]]
                         SendCommand N (23 affiche l&apos;assistant, 50 enregistre le plug-in) avec
                         la classe d&apos;objet CLASS (0) et le nom d&apos;objet NAME (vide) ; affiche la
                         réponse : les trois valeurs telles qu&apos;elles sont revenues, séparées
                         par des tabulations
  release                libérer l&apos;objet
  wait                   continuer à lire des étapes sur l&apos;entrée standard
  quit                   quitter (les objets partent avec cette connexion)

  -h, --help             afficher ce texte
  --version              afficher la version
</translation>
    </message>
    <message>
        <source>no object: &apos;create&apos; first</source>
        <translation>aucun objet : d&apos;abord &apos;create&apos;</translation>
    </message>
    <message>
        <source>unknown step: %1</source>
        <translation>étape inconnue : %1</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Option inconnue &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>no session bus: %1</source>
        <translation>pas de bus de session : %1</translation>
    </message>
</context>
<context>
    <name>sketra-page</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB, the most read %3</source>
        <translation>%1 dépasse %2 Mio, le maximum lu %3</translation>
    </message>
    <message>
        <source>%1: not written: today&apos;s tag holds &quot;%2&quot;, which ISO-8859-1 cannot carry</source>
        <translation>%1 : non écrit : la balise actuelle contient « %2 », que ISO-8859-1 ne peut pas représenter</translation>
    </message>
    <message>
        <source>%1: not written: %2</source>
        <translation>%1 : non écrit : %2</translation>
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
        <translation>Vérifie chaque balise &lt;OrvaneWeb&gt; d&apos;une page enregistrée par rapport au réseau tel qu&apos;il est.

  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]
                    [--update OUT.html] PAGE.html

Chaque balise est retrouvée par le nom que la page affiche à côté, sinon par son adresse
(sous-réseau, nœud, indice de NV) ou, pour le bloc Tavik, par son nom de NV, et signalée dans
l&apos;ordre de la page comme ok, changed (avec chaque champ qui diffère et la balise actuelle),
missing (avec les noms les plus proches) ou ambiguous. --update écrit une copie dans laquelle
seules les balises modifiées sont remplacées.

Code de sortie : 0 si chaque balise est ok, 1 si l&apos;une ne l&apos;est pas ou si la vérification a
échoué, 2 pour une ligne de commande erronée.</translation>
    </message>
    <message>
        <source>The network database (default: the global one).</source>
        <translation>La base de données de réseaux (par défaut : la globale).</translation>
    </message>
    <message>
        <source>The site database server: a libpq connection string or service=NAME
(default: $ZERVO_SERVER unless --database is given).</source>
        <translation>Le serveur de base de données de site : une chaîne de connexion libpq ou service=NAME
(par défaut : $ZERVO_SERVER, sauf si --database est donné).</translation>
    </message>
    <message>
        <source>The network to check against.</source>
        <translation>Le réseau de référence pour la vérification.</translation>
    </message>
    <message>
        <source>Print the report as JSON.</source>
        <translation>Afficher le rapport en JSON.</translation>
    </message>
    <message>
        <source>Write a copy with every changed tag replaced by today&apos;s.</source>
        <translation>Écrire une copie où chaque balise modifiée est remplacée par la balise actuelle.</translation>
    </message>
    <message>
        <source>The page to check.</source>
        <translation>La page à vérifier.</translation>
    </message>
    <message>
        <source>check takes one page</source>
        <translation>check prend une seule page</translation>
    </message>
    <message>
        <source>--server and --database name two databases; give one of them</source>
        <translation>--server et --database désignent deux bases de données ; donnez-en une seule</translation>
    </message>
    <message>
        <source>--network is required</source>
        <translation>--network est obligatoire</translation>
    </message>
    <message>
        <source>for a page</source>
        <translation>pour une page</translation>
    </message>
    <message>
        <source>%1 holds no &lt;OrvaneWeb&gt; tag</source>
        <translation>%1 ne contient aucune balise &lt;OrvaneWeb&gt;</translation>
    </message>
    <message>
        <source>warning: %1: line %2 repeats the input field %3 of line %4; a browser sends both and the device keeps the last, so what is typed into the first is lost</source>
        <translation>avertissement : %1 : la ligne %2 répète le champ de saisie %3 de la ligne %4 ; un navigateur envoie les deux et l&apos;appareil garde le dernier, donc ce qui est saisi dans le premier est perdu</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; holds no file to send</source>
        <translation>le dossier « %1 » ne contient aucun fichier à envoyer</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a file name on a device</source>
        <translation>« %1 » ne peut pas être un nom de fichier sur un appareil</translation>
    </message>
    <message>
        <source>two files would go to the device as &quot;%1&quot;</source>
        <translation>deux fichiers iraient sur l&apos;appareil sous « %1 »</translation>
    </message>
    <message>
        <source>%1 of %2 tags do not check against the network &quot;%3&quot; (sketra-page check shows them; --force sends the page anyway)</source>
        <translation>%L1 balises sur %L2 ne concordent pas avec le réseau « %3 » (sketra-page check les affiche ; --force envoie la page malgré tout)</translation>
    </message>
    <message>
        <source>[%1/%2 devices] %3 ...</source>
        <translation>[%L1/%L2 appareils] %3 ...</translation>
    </message>
    <message>
        <source>Puts back the page a deploy replaced (kept on the device as PAGE.html.bak).

  sketra-page rollback [--dry-run] (--device URL | --devices FILE) PAGE.html

The page it replaces becomes PAGE.html.bak, so a second rollback undoes the first.

Exit status: 0 when every device was restored (dry run: could be), 1 when any
failed or has no backup, 2 for a wrong command line.</source>
        <translation>Remet la page qu&apos;un deploy a remplacée (conservée sur l&apos;appareil sous PAGE.html.bak).

  sketra-page rollback [--dry-run] (--device URL | --devices FILE) PAGE.html

La page qu&apos;il remplace devient PAGE.html.bak, si bien qu&apos;un second rollback annule le premier.

Code de sortie : 0 si chaque appareil a été restauré (essai à blanc : pourrait l&apos;être), 1 si
l&apos;un a échoué ou n&apos;a pas de sauvegarde, 2 pour une ligne de commande erronée.</translation>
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
        <translation>Envoie des pages aux serveurs web des appareils : seulement les fichiers nouveaux et modifiés,
chacun sous un nom temporaire renommé à sa place, la page remplacée conservée sous NAME.bak.

  sketra-page deploy [--dry-run] [--jobs N] [--timeout S] [--netrc-file F] [--insecure]
                     [--network NAME [--database FILE | --server CONNINFO]] [--force]
                     (--device URL | --devices FILE) PAGE.html|FOLDER...

Un appareil est une URL de dossier : ftp://[USER@]HOST[:PORT]/FOLDER/, ftpes:// (FTP avec TLS
explicite), ftps:// (TLS implicite), sftp://, http(s):// (WebDAV). Les mots de passe viennent
uniquement de ~/.netrc ou de --netrc-file. Un fichier d&apos;appareils contient un appareil par
ligne :
  URL [name=NAME] [budget=BYTES]
Chaque fichier est signalé par appareil comme new, changed, unchanged, too large ou failed.

Code de sortie : 0 si chaque appareil a réussi (essai à blanc : rien ne changerait), 1 si l&apos;un
a échoué (essai à blanc : aussi si quelque chose changerait), 2 pour une ligne de commande
erronée.</translation>
    </message>
    <message>
        <source>Report what would happen; change nothing.</source>
        <translation>Indiquer ce qui se passerait ; ne rien modifier.</translation>
    </message>
    <message>
        <source>A device&apos;s folder URL (repeatable).</source>
        <translation>L&apos;URL du dossier d&apos;un appareil (répétable).</translation>
    </message>
    <message>
        <source>A devices file.</source>
        <translation>Un fichier d&apos;appareils.</translation>
    </message>
    <message>
        <source>Devices worked on at once (default 4).</source>
        <translation>Appareils traités en même temps (4 par défaut).</translation>
    </message>
    <message>
        <source>Seconds a device may take in all (default 30).</source>
        <translation>Secondes qu&apos;un appareil peut prendre en tout (30 par défaut).</translation>
    </message>
    <message>
        <source>The .netrc file with the passwords (default ~/.netrc).</source>
        <translation>Le fichier .netrc avec les mots de passe (~/.netrc par défaut).</translation>
    </message>
    <message>
        <source>Do not check TLS certificates or SSH host keys.</source>
        <translation>Ne pas vérifier les certificats TLS ni les clés d&apos;hôte SSH.</translation>
    </message>
    <message>
        <source>Send pages whose tags do not check.</source>
        <translation>Envoyer les pages dont les balises ne concordent pas.</translation>
    </message>
    <message>
        <source>Check the pages&apos; tags against this network first.</source>
        <translation>Vérifier d&apos;abord les balises des pages par rapport à ce réseau.</translation>
    </message>
    <message>
        <source>The network database.</source>
        <translation>La base de données de réseaux.</translation>
    </message>
    <message>
        <source>The site database server.</source>
        <translation>Le serveur de base de données de site.</translation>
    </message>
    <message>
        <source>The page to restore.</source>
        <translation>La page à restaurer.</translation>
    </message>
    <message>
        <source>The pages, or folders of them, to send.</source>
        <translation>Les pages, ou dossiers de pages, à envoyer.</translation>
    </message>
    <message>
        <source>%1 (see %2 --help)</source>
        <translation>%1 (voir %2 --help)</translation>
    </message>
    <message>
        <source>give the devices by --device URL or by --devices FILE</source>
        <translation>donnez les appareils par --device URL ou par --devices FILE</translation>
    </message>
    <message>
        <source>--jobs takes a number from 1 to 64</source>
        <translation>--jobs prend un nombre de 1 à 64</translation>
    </message>
    <message>
        <source>--timeout takes seconds from 1 to 3600</source>
        <translation>--timeout prend des secondes de 1 à 3600</translation>
    </message>
    <message>
        <source>rollback takes one page</source>
        <translation>rollback prend une seule page</translation>
    </message>
    <message>
        <source>no page or folder given</source>
        <translation>aucune page ni aucun dossier donné</translation>
    </message>
    <message>
        <source>--database and --server go with --network</source>
        <translation>--database et --server vont avec --network</translation>
    </message>
    <message>
        <source>for a devices file</source>
        <translation>pour un fichier d&apos;appareils</translation>
    </message>
    <message>
        <source>cannot read the .netrc file &quot;%1&quot;</source>
        <translation>impossible de lire le fichier .netrc « %1 »</translation>
    </message>
    <message>
        <source>cannot open the network database &quot;%1&quot;: %2 (#%3)</source>
        <translation>impossible d&apos;ouvrir la base de données de réseaux « %1 » : %2 (#%3)</translation>
    </message>
    <message>
        <source>no network named &quot;%1&quot; in &quot;%2&quot;</source>
        <translation>aucun réseau nommé « %1 » dans « %2 »</translation>
    </message>
    <message>
        <source>the network &quot;%1&quot; could not be opened</source>
        <translation>le réseau « %1 » n&apos;a pas pu être ouvert</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>entrée standard</translation>
    </message>
    <message>
        <source>cannot read standard input: it is closed</source>
        <translation>impossible de lire l&apos;entrée standard : elle est fermée</translation>
    </message>
    <message>
        <source>line %1 of %2 is longer than %3 KiB, the most read for an NV path</source>
        <translation>la ligne %1 de %2 dépasse %3 Kio, le maximum lu pour un chemin de NV</translation>
    </message>
    <message>
        <source>the NV paths reach past %1 MiB at line %2 of %3, the most kept for a page</source>
        <translation>les chemins de NV dépassent %1 Mio à la ligne %2 de %3, le maximum gardé pour une page</translation>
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
        <translation>Sert une page, ou les pages d&apos;un dossier, comme le ferait le serveur web de l&apos;appareil, pour
les regarder dans un navigateur avant leur envoi.

  sketra-page serve [--port N] [--once SECONDS] [--values FILE.json] [--listen ADDRESS]
                    [PAGE.html | FOLDER]

Une page nommée est servie seule ; d&apos;un dossier sont servis les fichiers web (pages, feuilles
de style, scripts, images), jamais ses fichiers cachés ni ce vers quoi mène un lien extérieur.
Chaque balise ShowValue affiche la valeur simulée de sa NV et chaque balise TextField est un
champ de saisie ; un formulaire soumis écrit les NV simulées. Les valeurs partent de zéro, ou
de ce que donne FILE.json : un objet dont les clés sont des noms de NV, les noms que la page
affiche à côté des balises, ou des symboles, et dont les valeurs sont des textes ou des
nombres, ou des listes de ceux-ci qui changent à chaque requête.
Seule l&apos;adresse de bouclage est servie, sauf si --listen en désigne une autre. Ctrl+C arrête.</translation>
    </message>
    <message>
        <source>The port (default: a free one).</source>
        <translation>Le port (par défaut : un port libre).</translation>
    </message>
    <message>
        <source>Answer requests for SECONDS, then stop.</source>
        <translation>Répondre aux requêtes pendant SECONDS secondes, puis arrêter.</translation>
    </message>
    <message>
        <source>The NVs&apos; simulated values.</source>
        <translation>Les valeurs simulées des NV.</translation>
    </message>
    <message>
        <source>The address to listen on (default 127.0.0.1).</source>
        <translation>L&apos;adresse d&apos;écoute (127.0.0.1 par défaut).</translation>
    </message>
    <message>
        <source>What to serve (default: the current folder).</source>
        <translation>Ce qui est servi (par défaut : le dossier courant).</translation>
    </message>
    <message>
        <source>serve takes one page or folder</source>
        <translation>serve prend une page ou un dossier</translation>
    </message>
    <message>
        <source>--port must be a number from 0 to 65535</source>
        <translation>--port doit être un nombre de 0 à 65535</translation>
    </message>
    <message>
        <source>--once must be a number of seconds above 0</source>
        <translation>--once doit être un nombre de secondes supérieur à 0</translation>
    </message>
    <message>
        <source>--listen must be an IP address</source>
        <translation>--listen doit être une adresse IP</translation>
    </message>
    <message>
        <source>%1 is no page (.html or .htm); serve takes a page or a folder</source>
        <translation>%1 n&apos;est pas une page (.html ou .htm) ; serve prend une page ou un dossier</translation>
    </message>
    <message>
        <source>%1: no such page or folder</source>
        <translation>%1 : page ou dossier inexistant</translation>
    </message>
    <message>
        <source>for values</source>
        <translation>pour des valeurs</translation>
    </message>
    <message>
        <source>cannot listen on %1 port %2: %3</source>
        <translation>impossible d&apos;écouter sur %1 port %2 : %3</translation>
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
        <translation>Génère la page web Orvane de NV d&apos;un réseau Zervo, comme l&apos;assistant, sans fenêtre.

  sketra-page [--database FILE | --server CONNINFO] --network NAME --list-paths
              [--location tavik|elsewhere]
      affiche les chemins de NV de l&apos;arborescence du réseau, un par ligne, dans l&apos;ordre de
      l&apos;arborescence.
  sketra-page [--database FILE | --server CONNINFO] --network NAME [--location tavik|elsewhere]
              [--kind raw|formatted | --template FILE|NAME] (--nv PATH)... (--nv-file FILE)...
              [--output FILE]
      écrit la page pour les chemins de NV donnés (triés et sans doublons, comme la liste
      vérifiée les contient) sur la sortie standard en ISO-8859-1, ou l&apos;enregistre dans FILE
      comme le fait « Enregistrer sous » de la fenêtre de sortie. --nv-file - lit les chemins
      sur l&apos;entrée standard, de sorte que la liste de tout un réseau peut venir de
      --list-paths par un tube. Avec --template, la page est le modèle rendu pour ces NV
      (voir docs/templates.md et la page de manuel).
  sketra-page templates
      liste les modèles fournis et ceux de l&apos;utilisateur avec leurs descriptions.

  sketra-page check [--database FILE | --server CONNINFO] --network NAME [--json]
                    [--update OUT.html] PAGE.html
      vérifie les balises d&apos;une page enregistrée par rapport au réseau tel qu&apos;il est.
  sketra-page serve [PAGE.html | FOLDER]
      sert une page, ou les pages d&apos;un dossier, comme le ferait le serveur web de l&apos;appareil.
  sketra-page deploy [--dry-run] (--device URL | --devices FILE) PAGE.html|FOLDER...
  sketra-page rollback (--device URL | --devices FILE) PAGE.html
      envoient des pages aux appareils, ou remettent la page qu&apos;un deploy a remplacée.
  sketra-page check --help, sketra-page serve --help
      décrivent ces deux commandes.

Sans --database, c&apos;est un serveur de base de données de site désigné par --server ou
ZERVO_SERVER qui est lu.

Code de sortie : 0 en cas de succès, 1 si le réseau ou la page échoue (la raison est affichée
sur la sortie d&apos;erreur et rien n&apos;est écrit), 2 pour une ligne de commande erronée.</translation>
    </message>
    <message>
        <source>The network to open.</source>
        <translation>Le réseau à ouvrir.</translation>
    </message>
    <message>
        <source>Print the NV paths of the network&apos;s tree.</source>
        <translation>Afficher les chemins de NV de l&apos;arborescence du réseau.</translation>
    </message>
    <message>
        <source>Where the target NVs live: tavik or elsewhere (default).</source>
        <translation>Où se trouvent les NV cibles : tavik ou elsewhere (par défaut).</translation>
    </message>
    <message>
        <source>The kind of page: raw or formatted (default).</source>
        <translation>Le type de page : raw ou formatted (par défaut).</translation>
    </message>
    <message>
        <source>Make the page from a template: a file (with a / or ending in .html) or the
name of a shipped or user template (see sketra-page templates).</source>
        <translation>Faire la page à partir d&apos;un modèle : un fichier (avec un / ou finissant par .html) ou le
nom d&apos;un modèle fourni ou de l&apos;utilisateur (voir sketra-page templates).</translation>
    </message>
    <message>
        <source>An NV path for the page (repeatable).</source>
        <translation>Un chemin de NV pour la page (répétable).</translation>
    </message>
    <message>
        <source>A UTF-8 file of NV paths, one a line, each at most 1 MiB (repeatable; - for standard input).</source>
        <translation>Un fichier UTF-8 de chemins de NV, un par ligne, chacun d&apos;au plus 1 Mio (répétable ; - pour l&apos;entrée standard).</translation>
    </message>
    <message>
        <source>Save the page to FILE instead of writing it out (- for standard output).</source>
        <translation>Enregistrer la page dans FILE au lieu de l&apos;écrire (- pour la sortie standard).</translation>
    </message>
    <message>
        <source>The site database server: a libpq connection string or service=NAME
(default: $ZERVO_SERVER).</source>
        <translation>Le serveur de base de données de site : une chaîne de connexion libpq ou service=NAME
(par défaut : $ZERVO_SERVER).</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>argument inattendu « %1 »</translation>
    </message>
    <message>
        <source>--location must be tavik or elsewhere</source>
        <translation>--location doit valoir tavik ou elsewhere</translation>
    </message>
    <message>
        <source>--kind must be raw or formatted</source>
        <translation>--kind doit valoir raw ou formatted</translation>
    </message>
    <message>
        <source>--kind and --template name two kinds of page; give one of them</source>
        <translation>--kind et --template désignent deux types de page ; donnez-en un seul</translation>
    </message>
    <message>
        <source>--list-paths takes no --template</source>
        <translation>--list-paths n&apos;accepte pas --template</translation>
    </message>
    <message>
        <source>--list-paths takes no --nv, --nv-file, --kind or --output</source>
        <translation>--list-paths n&apos;accepte ni --nv, ni --nv-file, ni --kind, ni --output</translation>
    </message>
    <message>
        <source>no NV path given (--nv or --nv-file)</source>
        <translation>aucun chemin de NV donné (--nv ou --nv-file)</translation>
    </message>
    <message>
        <source>the network holds an NV path of %1 bytes, longer than the %2 KiB --nv-file reads; nothing was listed</source>
        <translation>le réseau contient un chemin de NV de %L1 octets, plus long que les %2 Kio que lit --nv-file ; rien n&apos;a été listé</translation>
    </message>
    <message>
        <source>&quot;templates&quot; takes no arguments (see --help)</source>
        <translation>« templates » ne prend pas d&apos;arguments (voir --help)</translation>
    </message>
    <message>
        <source>no template is named &quot;%1&quot; (sketra-page templates lists them; a file is given with a &quot;/&quot; or as NAME.html)</source>
        <translation>aucun modèle ne se nomme « %1 » (sketra-page templates les liste ; un fichier se donne avec un « / » ou sous la forme NAME.html)</translation>
    </message>
    <message>
        <source>%1 (nothing was written)</source>
        <translation>%1 (rien n&apos;a été écrit)</translation>
    </message>
</context>
<context>
    <name>toolio</name>
    <message>
        <source>write error</source>
        <translation>erreur d&apos;écriture</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>impossible d&apos;écrire sur la sortie standard : %1</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Essayez « %1 --help » pour plus d&apos;informations.</translation>
    </message>
</context>
<context>
    <name>webpage</name>
    <message>
        <source>Error in %1: %2 (#%3)   Exiting...</source>
        <translation>Erreur dans %1 : %2 (#%3)   Fin du programme...</translation>
    </message>
    <message>
        <source>The page could not be saved to %1:
%2

%3</source>
        <translation>La page n&apos;a pas pu être enregistrée dans %1 :
%2

%3</translation>
    </message>
    <message>
        <source>Any earlier file of that name is unchanged.</source>
        <translation>Tout fichier antérieur de ce nom est inchangé.</translation>
    </message>
    <message>
        <source>Nothing was written.</source>
        <translation>Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>It is no regular file, so it was written directly; what it received may be incomplete.</source>
        <translation>Ce n&apos;est pas un fichier ordinaire, il a donc été écrit directement ; ce qu&apos;il a reçu est peut-être incomplet.</translation>
    </message>
    <message>
        <source>Its folder does not allow a new file beside it, so the file was written in place; it is now incomplete.</source>
        <translation>Son dossier ne permet pas de nouveau fichier à côté, le fichier a donc été écrit sur place ; il est maintenant incomplet.</translation>
    </message>
    <message>
        <source>The NV &quot;%1&quot; holds the character %2, which the page&apos;s character set (ISO-8859-1) cannot hold. Nothing was written.</source>
        <translation>La NV « %1 » contient le caractère %2, que le jeu de caractères de la page (ISO-8859-1) ne peut pas représenter. Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>The page holds the character %1, which the page&apos;s character set (ISO-8859-1) cannot hold. Nothing was written.</source>
        <translation>La page contient le caractère %1, que le jeu de caractères de la page (ISO-8859-1) ne peut pas représenter. Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>The file name %1 holds the character %2, which the page&apos;s character set (ISO-8859-1) cannot hold. Nothing was written.</source>
        <translation>Le nom de fichier %1 contient le caractère %2, que le jeu de caractères de la page (ISO-8859-1) ne peut pas représenter. Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>The page was not saved to %1.

%2</source>
        <translation>La page n&apos;a pas été enregistrée dans %1.

%2</translation>
    </message>
    <message>
        <source>not JSON: %1 at offset %2</source>
        <translation>pas du JSON : %1 à la position %2</translation>
    </message>
    <message>
        <source>must be a JSON object of NV names or symbols and their values</source>
        <translation>doit être un objet JSON de noms de NV ou de symboles et de leurs valeurs</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the list may hold only texts and numbers</source>
        <translation>« %1 » : la liste ne peut contenir que des textes et des nombres</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the list is empty</source>
        <translation>« %1 » : la liste est vide</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: must be a text, a number or a list of them</source>
        <translation>« %1 » : doit être un texte, un nombre ou une liste de ceux-ci</translation>
    </message>
</context>
<context>
    <name>zervo-netdb</name>
    <message>
        <source>standard input</source>
        <translation>entrée standard</translation>
    </message>
    <message>
        <source>%1: the description is larger than %2 MiB, the most an import reads</source>
        <translation>%1 : la description dépasse %2 Mio, le maximum qu&apos;une importation lit</translation>
    </message>
    <message>
        <source>%1: missing argument</source>
        <translation>%1 : argument manquant</translation>
    </message>
    <message>
        <source>%1: too many arguments</source>
        <translation>%1 : trop d&apos;arguments</translation>
    </message>
    <message>
        <source>Adds the networks of a JSON network description to the database. A network whose name the
database holds already is refused. All or nothing: on any error the database is unchanged.
A description may be at most 256 MiB and nest subsystems at most 100 deep.</source>
        <translation>Ajoute à la base de données les réseaux d&apos;une description de réseaux JSON. Un réseau dont la
base contient déjà le nom est refusé. Tout ou rien : à la moindre erreur, la base reste
inchangée. Une description fait au plus 256 Mio et imbrique les sous-systèmes sur 100 niveaux
au plus.</translation>
    </message>
    <message>
        <source>The network description; - reads standard input.</source>
        <translation>La description de réseaux ; - lit l&apos;entrée standard.</translation>
    </message>
    <message>
        <source>Prints the description of one network, with the database&apos;s network interfaces.</source>
        <translation>Affiche la description d&apos;un réseau, avec les interfaces réseau de la base de données.</translation>
    </message>
    <message>
        <source>The network&apos;s name (exact).</source>
        <translation>Le nom du réseau (exact).</translation>
    </message>
    <message>
        <source>Prints the network names in the object server&apos;s order, one a line.</source>
        <translation>Affiche les noms des réseaux dans l&apos;ordre du serveur d&apos;objets, un par ligne.</translation>
    </message>
    <message>
        <source>Adds a synthetic network: S top-level subsystems, each with a chain of L nested ones, D devices in
every subsystem, each device with N NVs shared out among O Corlex objects, and every K-th device
a Tavik device.</source>
        <translation>Ajoute un réseau synthétique : S sous-systèmes de premier niveau, chacun avec une chaîne de L
sous-systèmes imbriqués, D appareils dans chaque sous-système, chaque appareil avec N NV
réparties entre O objets Corlex, et un appareil sur K qui est un appareil Tavik.</translation>
    </message>
    <message>
        <source>The new network&apos;s name.</source>
        <translation>Le nom du nouveau réseau.</translation>
    </message>
    <message>
        <source>Top-level subsystems.</source>
        <translation>Sous-systèmes de premier niveau.</translation>
    </message>
    <message>
        <source>Devices in each subsystem.</source>
        <translation>Appareils dans chaque sous-système.</translation>
    </message>
    <message>
        <source>Corlex objects per device.</source>
        <translation>Objets Corlex par appareil.</translation>
    </message>
    <message>
        <source>NVs per device.</source>
        <translation>NV par appareil.</translation>
    </message>
    <message>
        <source>Every K-th device is a Tavik device (default: none).</source>
        <translation>Un appareil sur K est un appareil Tavik (par défaut : aucun).</translation>
    </message>
    <message>
        <source>Nested subsystems below each top-level one (default: 0, at most 99).</source>
        <translation>Sous-systèmes imbriqués sous chaque sous-système de premier niveau (par défaut : 0, au plus 99).</translation>
    </message>
    <message>
        <source>generate: --%1 is required</source>
        <translation>generate : --%1 est obligatoire</translation>
    </message>
    <message>
        <source>generate: --%1 needs a whole number of 0 or more, not &apos;%2&apos;</source>
        <translation>generate : --%1 demande un entier de 0 ou plus, pas &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1: works on a site server only; give --server or set ZERVO_SERVER</source>
        <translation>%1 : ne fonctionne que sur un serveur de site ; donnez --server ou définissez ZERVO_SERVER</translation>
    </message>
    <message>
        <source>Creates the network database&apos;s tables on the server&apos;s database. A database that holds
any other table is refused and left as it is.</source>
        <translation>Crée les tables de la base de données de réseaux dans la base du serveur. Une base qui
contient une autre table est refusée et laissée telle quelle.</translation>
    </message>
    <message>
        <source>Copies every network of a network database file up to the server. All or
nothing: a network name the server holds already refuses the whole copy.</source>
        <translation>Copie chaque réseau d&apos;un fichier de base de données de réseaux vers le serveur. Tout ou
rien : un nom de réseau que le serveur contient déjà fait refuser toute la copie.</translation>
    </message>
    <message>
        <source>Copies every network of the server down into a network database file
(created when missing). All or nothing: a network name the file holds already
refuses the whole copy.</source>
        <translation>Copie chaque réseau du serveur dans un fichier de base de données de réseaux
(créé s&apos;il manque). Tout ou rien : un nom de réseau que le fichier contient déjà
fait refuser toute la copie.</translation>
    </message>
    <message>
        <source>The network database file.</source>
        <translation>Le fichier de base de données de réseaux.</translation>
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
        <translation>Gère une base de données de réseaux.

Commandes :
  import FILE.json   ajouter les réseaux d&apos;une description
  export NAME        afficher la description d&apos;un réseau
  list               afficher les noms des réseaux
  generate NAME ...  ajouter un réseau synthétique
  init               créer les tables sur un serveur de site (--server)
  push FILE.db       copier chaque réseau d&apos;un fichier vers le serveur de site
  pull FILE.db       copier chaque réseau du serveur de site dans un fichier

&apos;zervo-netdb COMMAND --help&apos; décrit une commande. Avec --server (ou $ZERVO_SERVER), les
commandes travaillent sur un serveur de base de données de site ; sinon sur le fichier que
désigne --database, sinon sur la base de données de réseaux globale : $ZERVO_DATABASE, sinon
network.db dans le dossier de données de l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>The site database server: a libpq connection string or service=NAME. Passwords
come from ~/.pgpass, PGPASSFILE or the server&apos;s own authentication.</source>
        <translation>Le serveur de base de données de site : une chaîne de connexion libpq ou service=NAME. Les mots
de passe viennent de ~/.pgpass, de PGPASSFILE ou de l&apos;authentification propre du serveur.</translation>
    </message>
    <message>
        <source>import, export, list, generate, init, push or pull.</source>
        <translation>import, export, list, generate, init, push ou pull.</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>aucune commande donnée</translation>
    </message>
    <message>
        <source>--server and --database name two databases; give one of them</source>
        <translation>--server et --database désignent deux bases de données ; donnez-en une seule</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>commande inconnue &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>zervo-reg</name>
    <message>
        <source>A backslash path below HKEY_LOCAL_MACHINE (&quot;&quot; for itself).</source>
        <translation>Un chemin à barres obliques inverses sous HKEY_LOCAL_MACHINE (&quot;&quot; pour elle-même).</translation>
    </message>
    <message>
        <source>The value&apos;s name (&quot;&quot; for the default value).</source>
        <translation>Le nom de la valeur (&quot;&quot; pour la valeur par défaut).</translation>
    </message>
    <message>
        <source>missing argument</source>
        <translation>argument manquant</translation>
    </message>
    <message>
        <source>too many arguments</source>
        <translation>trop d&apos;arguments</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has characters outside ISO-8859-1</source>
        <translation>&apos;%1&apos; contient des caractères hors ISO-8859-1</translation>
    </message>
    <message>
        <source>Prints the key&apos;s subkeys, one line &apos;key NAME&apos; each in the order they were created,
then its values, one line &apos;value&lt;TAB&gt;NAME&lt;TAB&gt;TYPE&lt;TAB&gt;HEX&apos; each in the order they
were first written: TYPE is the type number, HEX the data in lower-case hexadecimal.
A NAME that holds a control character (a line break, a tab, ...) or begins with a
double quote is printed between double quotes, with \n, \r, \t, \\, \&quot; and \xHH
(two hexadecimal digits) for the bytes that need it; every other NAME as it is.</source>
        <translation>Affiche les sous-clés de la clé, une ligne &apos;key NAME&apos; chacune dans l&apos;ordre de leur création,
puis ses valeurs, une ligne &apos;value&lt;TAB&gt;NAME&lt;TAB&gt;TYPE&lt;TAB&gt;HEX&apos; chacune dans l&apos;ordre de leur
première écriture : TYPE est le numéro du type, HEX les données en hexadécimal minuscule.
Un NAME qui contient un caractère de contrôle (un saut de ligne, une tabulation, ...) ou qui
commence par un guillemet double est affiché entre guillemets doubles, avec \n, \r, \t, \\, \&quot;
et \xHH (deux chiffres hexadécimaux) pour les octets qui le demandent ; tout autre NAME
tel quel.</translation>
    </message>
    <message>
        <source>Prints a value&apos;s data and a line end: a dword (type 4) or qword (type 11) as a
decimal number, any other value as text: its bytes up to the first zero byte, as
they are (ISO-8859-1).</source>
        <translation>Affiche les données d&apos;une valeur et une fin de ligne : un dword (type 4) ou un qword (type 11)
en nombre décimal, toute autre valeur en texte : ses octets jusqu&apos;au premier octet nul, tels
quels (ISO-8859-1).</translation>
    </message>
    <message>
        <source>binary data must be pairs of hexadecimal digits, not &apos;%1&apos;</source>
        <translation>les données binaires doivent être des paires de chiffres hexadécimaux, pas &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a dword must be a whole number from 0 to 4294967295, not &apos;%1&apos;</source>
        <translation>un dword doit être un entier de 0 à 4294967295, pas &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown type &apos;%1&apos; (sz, expand_sz, binary or dword)</source>
        <translation>type inconnu &apos;%1&apos; (sz, expand_sz, binary ou dword)</translation>
    </message>
    <message>
        <source>Writes a value, creating the key and every key above it that is missing. Text
(sz, expand_sz) is stored as its ISO-8859-1 bytes without a terminating zero, binary
data is given in hexadecimal, a dword in decimal (stored as 4 little-endian bytes).
Put -- before a DATA that starts with &apos;-&apos;.</source>
        <translation>Écrit une valeur, en créant la clé et chaque clé manquante au-dessus d&apos;elle. Le texte
(sz, expand_sz) est stocké sous forme de ses octets ISO-8859-1 sans zéro final, les données
binaires se donnent en hexadécimal, un dword en décimal (stocké sur 4 octets petit-boutistes).
Mettez -- devant un DATA qui commence par &apos;-&apos;.</translation>
    </message>
    <message>
        <source>The value&apos;s data.</source>
        <translation>Les données de la valeur.</translation>
    </message>
    <message>
        <source>sz, expand_sz, binary or dword (default: sz).</source>
        <translation>sz, expand_sz, binary ou dword (par défaut : sz).</translation>
    </message>
    <message>
        <source>Deletes the key with its values and everything below it, all at once: when a part
of the tree is protected, or anything else fails, nothing is deleted.</source>
        <translation>Supprime la clé avec ses valeurs et tout ce qui est en dessous, d&apos;un seul coup : si une partie
de l&apos;arborescence est protégée, ou si quoi que ce soit d&apos;autre échoue, rien n&apos;est supprimé.</translation>
    </message>
    <message>
        <source>A backslash path below HKEY_LOCAL_MACHINE.</source>
        <translation>Un chemin à barres obliques inverses sous HKEY_LOCAL_MACHINE.</translation>
    </message>
    <message>
        <source>HKEY_LOCAL_MACHINE itself cannot be deleted</source>
        <translation>HKEY_LOCAL_MACHINE elle-même ne peut pas être supprimée</translation>
    </message>
    <message>
        <source>Protects the key and everything below it: no subkey can be created there, no
value written and no key deleted. Reading still works.</source>
        <translation>Protège la clé et tout ce qui est en dessous : aucune sous-clé ne peut y être créée, aucune
valeur écrite ni aucune clé supprimée. La lecture reste possible.</translation>
    </message>
    <message>
        <source>Lifts the key&apos;s protection. A key below a protected key stays protected.</source>
        <translation>Lève la protection de la clé. Une clé sous une clé protégée reste protégée.</translation>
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
        <translation>Lit et modifie la ruche du registre : les clés sous HKEY_LOCAL_MACHINE et leurs valeurs.

Commandes :
  list KEY             afficher les sous-clés et les valeurs de la clé
  query KEY NAME       afficher les données d&apos;une valeur (un nombre pour un dword ou un qword,
                       sinon du texte)
  set KEY NAME DATA    écrire une valeur, en créant les clés au passage (--type pour autre chose
                       que du texte)
  delete KEY           supprimer la clé et tout ce qui est en dessous, tout ou rien
  protect KEY          refuser toute modification de la clé et de ce qui est en dessous
  unprotect KEY        lever cette protection

KEY est un chemin à barres obliques inverses sous HKEY_LOCAL_MACHINE (&quot;&quot; pour elle-même) ;
NAME &quot;&quot; est la valeur par défaut de la clé. &apos;list&apos; affiche un nom contenant un saut de ligne ou
un autre caractère de contrôle entre guillemets doubles, échappé (&apos;zervo-reg list --help&apos; dit
comment). &apos;zervo-reg COMMAND --help&apos; décrit une commande. Sans --registry, la ruche est
$ZERVO_REGISTRY, sinon /var/lib/zervo/registry.db (seul root peut y écrire). Un fichier qui
n&apos;est pas une ruche saine est refusé (code 1) et jamais modifié.
ZERVO_REGISTRY_READONLY=1 ouvre la ruche en lecture seule : pour examiner une ruche sans aucun
risque de la modifier.</translation>
    </message>
    <message>
        <source>The hive file (instead of $ZERVO_REGISTRY).</source>
        <translation>Le fichier de ruche (au lieu de $ZERVO_REGISTRY).</translation>
    </message>
    <message>
        <source>list, query, set, delete, protect or unprotect.</source>
        <translation>list, query, set, delete, protect ou unprotect.</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>aucune commande donnée</translation>
    </message>
    <message>
        <source>--registry needs a file name</source>
        <translation>--registry demande un nom de fichier</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>commande inconnue &apos;%1&apos;</translation>
    </message>
</context>
</TS>
