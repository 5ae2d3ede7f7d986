<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>CheckTreeView</name>
    <message>
        <source>Ticks or unticks the node</source>
        <translation>Coche ou décoche le nœud</translation>
    </message>
    <message>
        <source>Shows the node&apos;s children</source>
        <translation>Affiche les enfants du nœud</translation>
    </message>
    <message>
        <source>Hides the node&apos;s children</source>
        <translation>Masque les enfants du nœud</translation>
    </message>
    <message>
        <source>Nodes</source>
        <translation>Nœuds</translation>
    </message>
</context>
<context>
    <name>FrmTreeFloat</name>
    <message>
        <source>Un-float</source>
        <translation>Rattacher</translation>
    </message>
    <message>
        <source>Network variables to include in HTML webpage creation</source>
        <translation>Variables réseau à inclure dans la page web HTML</translation>
    </message>
</context>
<context>
    <name>SendToDevice</name>
    <message>
        <source>1 device</source>
        <translation>1 appareil</translation>
    </message>
    <message numerus="yes">
        <source>%n devices</source>
        <translation>
            <numerusform>%Ln appareil</numerusform>
            <numerusform>%Ln appareils</numerusform>
        </translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouveau</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>modifié</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>inchangé</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>trop grand</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>échec</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>échec : %1</translation>
    </message>
    <message>
        <source>would send (%1 new, %2 changed, %3 unchanged)</source>
        <translation>enverrait (%L1 nouveau(x), %L2 modifié(s), %L3 inchangé(s))</translation>
    </message>
    <message>
        <source>sent (%1 new, %2 changed, %3 unchanged)</source>
        <translation>envoyé (%L1 nouveau(x), %L2 modifié(s), %L3 inchangé(s))</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>en attente</translation>
    </message>
    <message>
        <source>Send to Device - %1</source>
        <translation>Envoyer à l&apos;appareil - %1</translation>
    </message>
    <message>
        <source>De&amp;vices (tick those to send to):</source>
        <translation>&amp;Appareils (cochez ceux qui recevront la page) :</translation>
    </message>
    <message>
        <source>&amp;New device:</source>
        <translation>&amp;Nouvel appareil :</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>A&amp;jouter</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Retirer</translation>
    </message>
    <message>
        <source>Res&amp;ults:</source>
        <translation>Résul&amp;tats :</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>A dry run shows what a send would do; nothing is sent before it.</source>
        <translation>Un essai à blanc montre ce que ferait un envoi ; rien n&apos;est envoyé avant.</translation>
    </message>
    <message>
        <source>&amp;Dry Run</source>
        <translation>&amp;Essai à blanc</translation>
    </message>
    <message>
        <source>&amp;Send...</source>
        <translation>En&amp;voyer...</translation>
    </message>
    <message>
        <source>Send &amp;Anyway...</source>
        <translation>Envoyer &amp;quand même...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>This device cannot be added:
%1</source>
        <translation>Cet appareil ne peut pas être ajouté :
%1</translation>
    </message>
    <message>
        <source>Send &quot;%1&quot; to %2?

The page each device has now is kept on it as %3.</source>
        <translation>Envoyer « %1 » à %2 ?

La page que chaque appareil a maintenant y est conservée sous %3.</translation>
    </message>
    <message>
        <source>%1

Send &quot;%2&quot; to %3 anyway?</source>
        <translation>%1

Envoyer quand même « %2 » à %3 ?</translation>
    </message>
    <message>
        <source>Cancelling: what was begun is put straight on the devices...</source>
        <translation>Annulation : ce qui a été commencé est remis en ordre sur les appareils...</translation>
    </message>
    <message>
        <source>Tick the devices to send to, or add one.</source>
        <translation>Cochez les appareils qui doivent recevoir la page, ou ajoutez-en un.</translation>
    </message>
    <message>
        <source>The device &quot;%1&quot; cannot be used:
%2</source>
        <translation>L&apos;appareil « %1 » ne peut pas être utilisé :
%2</translation>
    </message>
    <message>
        <source>Dry run: reading the devices...</source>
        <translation>Essai à blanc : lecture des appareils...</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Envoi...</translation>
    </message>
    <message>
        <source>reading...</source>
        <translation>lecture...</translation>
    </message>
    <message>
        <source>sending...</source>
        <translation>envoi...</translation>
    </message>
    <message>
        <source>Dry run: nothing was sent. %1 of %2 would get the page, %3 unchanged, %4 failed.</source>
        <translation>Essai à blanc : rien n&apos;a été envoyé. %L1 sur %2 recevraient la page, %L3 inchangé(s), %L4 en échec.</translation>
    </message>
    <message>
        <source>%1 of %2 sent, %3 unchanged, %4 failed.</source>
        <translation>%L1 sur %2 envoyé(s), %L3 inchangé(s), %L4 en échec.</translation>
    </message>
    <message>
        <source>Cancelled. %1</source>
        <translation>Annulé. %1</translation>
    </message>
</context>
<context>
    <name>TreeFindBar</name>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Résultat précédent (Maj+Entrée)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Résultat suivant (Entrée)</translation>
    </message>
    <message>
        <source>Tick all matches</source>
        <translation>Cocher tous les résultats</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Fermer (Échap)</translation>
    </message>
    <message>
        <source>Find NV, device or subsystem</source>
        <translation>Rechercher une NV, un appareil ou un sous-système</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Aucun résultat</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%L1 sur %L2</translation>
    </message>
</context>
<context>
    <name>WizardSteps</name>
    <message>
        <source>Please select a subsystem, device, or Corlex object with at least one network variable.</source>
        <translation>Veuillez sélectionner un sous-système, un appareil ou un objet Corlex ayant au moins une variable réseau.</translation>
    </message>
    <message>
        <source>Generating HTML for webpage...</source>
        <translation>Génération du HTML de la page web...</translation>
    </message>
    <message>
        <source>Generating HTML for webpage... Unable to generate.</source>
        <translation>Génération du HTML de la page web... Génération impossible.</translation>
    </message>
    <message>
        <source>Generating HTML for webpage... Done.</source>
        <translation>Génération du HTML de la page web... Terminé.</translation>
    </message>
</context>
<context>
    <name>accessiblenames</name>
    <message>
        <source>Wizard steps</source>
        <translation>Étapes de l&apos;assistant</translation>
    </message>
    <message>
        <source>Networks</source>
        <translation>Réseaux</translation>
    </message>
    <message>
        <source>The Zervo networks of the database; Next opens the selected one</source>
        <translation>Les réseaux Zervo de la base de données ; Suivant ouvre celui qui est sélectionné</translation>
    </message>
    <message>
        <source>Opening system</source>
        <translation>Ouverture du système</translation>
    </message>
    <message>
        <source>Processing subsystems</source>
        <translation>Traitement des sous-systèmes</translation>
    </message>
    <message>
        <source>Processing devices</source>
        <translation>Traitement des appareils</translation>
    </message>
    <message>
        <source>Processing NVs</source>
        <translation>Traitement des NV</translation>
    </message>
    <message>
        <source>Network variables</source>
        <translation>Variables réseau</translation>
    </message>
    <message>
        <source>Network variables to include in HTML webpage creation: Space ticks the current node and the three levels below it, Ctrl+F finds</source>
        <translation>Variables réseau à inclure dans la page web HTML : Espace coche le nœud courant et les trois niveaux en dessous, Ctrl+F recherche</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Détacher</translation>
    </message>
    <message>
        <source>Shows the tree in a window of its own</source>
        <translation>Affiche l&apos;arborescence dans sa propre fenêtre</translation>
    </message>
    <message>
        <source>Verified NVs</source>
        <translation>NV vérifiées</translation>
    </message>
    <message>
        <source>The ticked NVs; the selected one&apos;s Orvane WebTag shows below</source>
        <translation>Les NV cochées ; le WebTag Orvane de celle qui est sélectionnée s&apos;affiche en dessous</translation>
    </message>
    <message>
        <source>Current WebTag</source>
        <translation>WebTag courant</translation>
    </message>
    <message>
        <source>The Orvane WebTag of the selected NV</source>
        <translation>Le WebTag Orvane de la NV sélectionnée</translation>
    </message>
    <message>
        <source>Gathering information</source>
        <translation>Collecte des informations</translation>
    </message>
    <message>
        <source>Generating HTML for INPUT NVs</source>
        <translation>Génération du HTML des NV d&apos;ENTRÉE</translation>
    </message>
    <message>
        <source>Generating HTML for OUTPUT NVs</source>
        <translation>Génération du HTML des NV de SORTIE</translation>
    </message>
    <message>
        <source>Building strings</source>
        <translation>Construction des chaînes</translation>
    </message>
    <message>
        <source>Plugin...</source>
        <translation>Plug-in...</translation>
    </message>
    <message>
        <source>The plug-in&apos;s registration</source>
        <translation>L&apos;enregistrement du plug-in</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Sketra</source>
        <translation>Sketra</translation>
    </message>
    <message>
        <source>Un-float</source>
        <translation>Rattacher</translation>
    </message>
    <message>
        <source>Puts the tree back into the wizard</source>
        <translation>Remet l&apos;arborescence dans l&apos;assistant</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Find NV, device or subsystem</source>
        <translation>Rechercher une NV, un appareil ou un sous-système</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Résultats</translation>
    </message>
    <message>
        <source>Tick all matches</source>
        <translation>Cocher tous les résultats</translation>
    </message>
    <message>
        <source>Ticks every match as a tick of each would</source>
        <translation>Coche chaque résultat comme le ferait une coche de chacun</translation>
    </message>
    <message>
        <source>HTML output</source>
        <translation>Sortie HTML</translation>
    </message>
    <message>
        <source>The generated webpage, line by line</source>
        <translation>La page web générée, ligne par ligne</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Preview address</source>
        <translation>Adresse de l&apos;aperçu</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Copier l&apos;adresse</translation>
    </message>
    <message>
        <source>Copies the preview&apos;s address</source>
        <translation>Copie l&apos;adresse de l&apos;aperçu</translation>
    </message>
    <message>
        <source>Copy to Clipboard</source>
        <translation>Copier dans le presse-papiers</translation>
    </message>
    <message>
        <source>Copies the webpage</source>
        <translation>Copie la page web</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Enregistrer sous...</translation>
    </message>
    <message>
        <source>Saves the webpage to a file</source>
        <translation>Enregistre la page web dans un fichier</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Ends the program</source>
        <translation>Termine le programme</translation>
    </message>
    <message>
        <source>Register Plug-in</source>
        <translation>Enregistrer le plug-in</translation>
    </message>
    <message>
        <source>Registers the plug-in for the directors</source>
        <translation>Enregistre le plug-in pour les directors</translation>
    </message>
    <message>
        <source>Deregister Plug-in</source>
        <translation>Désenregistrer le plug-in</translation>
    </message>
    <message>
        <source>Takes the plug-in&apos;s registration away</source>
        <translation>Annule l&apos;enregistrement du plug-in</translation>
    </message>
    <message>
        <source>Back to Wizard Interface</source>
        <translation>Retour à l&apos;assistant</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>The remembered devices; ticked ones get the page. Space ticks the current one</source>
        <translation>Les appareils mémorisés ; ceux qui sont cochés reçoivent la page. Espace coche l&apos;appareil courant</translation>
    </message>
    <message>
        <source>New device</source>
        <translation>Nouvel appareil</translation>
    </message>
    <message>
        <source>A device as a line of a devices file: URL, then name= and budget= if wanted; Enter adds it</source>
        <translation>Un appareil comme une ligne d&apos;un fichier d&apos;appareils : l&apos;URL, puis name= et budget= au besoin ; Entrée l&apos;ajoute</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Adds the typed device to the list</source>
        <translation>Ajoute l&apos;appareil saisi à la liste</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Takes the current device off the list</source>
        <translation>Retire l&apos;appareil courant de la liste</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Résultats</translation>
    </message>
    <message>
        <source>Each device and what happens to each file: new, changed, unchanged, too large or failed</source>
        <translation>Chaque appareil et ce qu&apos;il advient de chaque fichier : nouveau, modifié, inchangé, trop grand ou échec</translation>
    </message>
    <message>
        <source>Page check</source>
        <translation>Vérification de la page</translation>
    </message>
    <message>
        <source>The tags that do not check against the network</source>
        <translation>Les balises qui ne se vérifient pas dans le réseau</translation>
    </message>
    <message>
        <source>Dry Run</source>
        <translation>Essai à blanc</translation>
    </message>
    <message>
        <source>Reads the devices and shows what a send would do; sends nothing</source>
        <translation>Lit les appareils et montre ce que ferait un envoi ; n&apos;envoie rien</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Sends the page to the ticked devices, after a question</source>
        <translation>Envoie la page aux appareils cochés, après une question</translation>
    </message>
    <message>
        <source>Send Anyway</source>
        <translation>Envoyer quand même</translation>
    </message>
    <message>
        <source>Sends the page although its tags do not check</source>
        <translation>Envoie la page bien que ses balises ne se vérifient pas</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Stops the transfers; the devices keep their pages</source>
        <translation>Arrête les transferts ; les appareils gardent leurs pages</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>busactivation</name>
    <message>
        <source>%1: the folder cannot be created</source>
        <translation>%1 : le dossier ne peut pas être créé</translation>
    </message>
</context>
<context>
    <name>fHTMLOutput</name>
    <message>
        <source>Blank line</source>
        <translation>Ligne vide</translation>
    </message>
    <message>
        <source>Orvane Sketra Utility - HTML WebPage Output</source>
        <translation>Orvane Sketra Utility - Sortie de la page web HTML</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Copier l&apos;adresse</translation>
    </message>
    <message>
        <source>&lt; &amp;Back</source>
        <translation>&lt; &amp;Retour</translation>
    </message>
    <message>
        <source>&amp;Copy to Clipboard</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Enregistrer sous...</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>%1

The page was not generated; the verified list is kept. Press Next to try again once the server is back.</source>
        <translation>%1

La page n&apos;a pas été générée ; la liste vérifiée est conservée. Cliquez sur Suivant pour réessayer une fois le serveur revenu.</translation>
    </message>
    <message>
        <source>No template is named &quot;%1&quot;.</source>
        <translation>Aucun modèle ne s&apos;appelle « %1 ».</translation>
    </message>
    <message>
        <source>The template cannot be used:
%1</source>
        <translation>Le modèle ne peut pas être utilisé :
%1</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Enregistrer sous...</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;</source>
        <translation>Enregistrement de « %1 »</translation>
    </message>
    <message>
        <source>%1: %2%</source>
        <translation>%1 : %2 %</translation>
    </message>
    <message>
        <source>Send to &amp;Device…</source>
        <translation>Envoyer à l&apos;&amp;appareil…</translation>
    </message>
    <message>
        <source>Sends the webpage to the devices&apos; own web servers</source>
        <translation>Envoie la page web aux serveurs web des appareils</translation>
    </message>
    <message>
        <source>No temporary folder can be made for the page.</source>
        <translation>Aucun dossier temporaire ne peut être créé pour la page.</translation>
    </message>
    <message>
        <source>The tags cannot be checked: the network &quot;%1&quot; could not be read.</source>
        <translation>Les balises ne peuvent pas être vérifiées : le réseau « %1 » n&apos;a pas pu être lu.</translation>
    </message>
    <message>
        <source>%1 of %2 tags do not check against the network &quot;%3&quot;.</source>
        <translation>%1 balises sur %2 ne se vérifient pas dans le réseau « %3 ».</translation>
    </message>
</context>
<context>
    <name>fMain</name>
    <message>
        <source>Verified list: 1 NV</source>
        <translation>Liste vérifiée : 1 NV</translation>
    </message>
    <message numerus="yes">
        <source>Verified list: %Ln NVs</source>
        <translation>
            <numerusform>Liste vérifiée : %Ln NV</numerusform>
            <numerusform>Liste vérifiée : %Ln NV</numerusform>
        </translation>
    </message>
    <message>
        <source>Step 0</source>
        <translation>Étape 0</translation>
    </message>
    <message>
        <source>Step 1</source>
        <translation>Étape 1</translation>
    </message>
    <message>
        <source>Step 2</source>
        <translation>Étape 2</translation>
    </message>
    <message>
        <source>Step 3</source>
        <translation>Étape 3</translation>
    </message>
    <message>
        <source>Step 4</source>
        <translation>Étape 4</translation>
    </message>
    <message>
        <source>Tab 5</source>
        <translation>Étape 5</translation>
    </message>
    <message>
        <source>&amp;Plugin...</source>
        <translation>&amp;Plug-in...</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>&lt; &amp;Back</source>
        <translation>&lt; &amp;Retour</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Suivant &gt;</translation>
    </message>
    <message>
        <source>&amp;Finish</source>
        <translation>&amp;Terminer</translation>
    </message>
    <message>
        <source>Dummy Focus</source>
        <translation>Focus fictif</translation>
    </message>
    <message>
        <source>NV Location/Browsing Options</source>
        <translation>Emplacement des NV/Options de parcours</translation>
    </message>
    <message>
        <source>Where are the target NVs located?</source>
        <translation>Où se trouvent les NV cibles ?</translation>
    </message>
    <message>
        <source>On the Orvane&apos;s Tavik Virtual Function block</source>
        <translation>Sur le bloc fonctionnel virtuel Tavik de l&apos;Orvane</translation>
    </message>
    <message>
        <source>Elsewhere on the network</source>
        <translation>Ailleurs sur le réseau</translation>
    </message>
    <message>
        <source>What type of webpage would you like to generate?</source>
        <translation>Quel type de page web voulez-vous générer ?</translation>
    </message>
    <message>
        <source>A raw webpage with only &lt;OrvaneWeb&gt; tags</source>
        <translation>Page web brute (balises &lt;OrvaneWeb&gt; seules)</translation>
    </message>
    <message>
        <source>A formatted webpage with extra NV information</source>
        <translation>Page web mise en forme avec détails des NV</translation>
    </message>
    <message>
        <source>A page from a template:</source>
        <translation>Page d&apos;un modèle :</translation>
    </message>
    <message>
        <source>Page template</source>
        <translation>Modèle de page</translation>
    </message>
    <message>
        <source>A shipped or user template by name, or the path of a template file</source>
        <translation>Un modèle fourni ou personnel désigné par son nom, ou le chemin d&apos;un fichier modèle</translation>
    </message>
    <message>
        <source> (yours)</source>
        <translation> (personnel)</translation>
    </message>
    <message>
        <source>Select Zervo Database </source>
        <translation>Sélectionner la base de données Zervo </translation>
    </message>
    <message>
        <source>Opening Zervo Network Database</source>
        <translation>Ouverture de la base de données de réseau Zervo</translation>
    </message>
    <message>
        <source>Opening system...</source>
        <translation>Ouverture du système...</translation>
    </message>
    <message>
        <source>Processing subsystem: </source>
        <translation>Traitement du sous-système : </translation>
    </message>
    <message>
        <source>Processing device: </source>
        <translation>Traitement de l&apos;appareil : </translation>
    </message>
    <message>
        <source>Processing NVs...</source>
        <translation>Traitement des NV...</translation>
    </message>
    <message>
        <source>Network variables to include in HTML webpage creation</source>
        <translation>Variables réseau à inclure dans la page web HTML</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Détacher</translation>
    </message>
    <message>
        <source>Verify NV Selection/Preview Orvane WebTags</source>
        <translation>Vérifier la sélection de NV/Aperçu des WebTags Orvane</translation>
    </message>
    <message numerus="yes">
        <source>Verified list: adding %Ln NVs...</source>
        <translation>
            <numerusform>Liste vérifiée : ajout de %Ln NV...</numerusform>
            <numerusform>Liste vérifiée : ajout de %Ln NV...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Verified list: removing %Ln NVs...</source>
        <translation>
            <numerusform>Liste vérifiée : retrait de %Ln NV...</numerusform>
            <numerusform>Liste vérifiée : retrait de %Ln NV...</numerusform>
        </translation>
    </message>
    <message>
        <source>Webpage Creation</source>
        <translation>Création de la page web</translation>
    </message>
    <message>
        <source>Gathering information from OMBRIX ObjectServer...</source>
        <translation>Collecte des informations auprès de l&apos;ObjectServer OMBRIX...</translation>
    </message>
    <message>
        <source>Generating HTML for INPUT NVs...</source>
        <translation>Génération du HTML des NV d&apos;ENTRÉE...</translation>
    </message>
    <message>
        <source>Generating HTML for OUTPUT NVs...</source>
        <translation>Génération du HTML des NV de SORTIE...</translation>
    </message>
    <message>
        <source>Building strings...</source>
        <translation>Construction des chaînes...</translation>
    </message>
    <message>
        <source>A director is using this plug-in.  Exiting may cause the director to experience errors.  Are you sure that you want to exit?</source>
        <translation>Un director utilise ce plug-in. Quitter peut provoquer des erreurs dans le director. Voulez-vous vraiment quitter ?</translation>
    </message>
    <message numerus="yes">
        <source>There are %n directors using this plug-in.  Exiting may cause the directors to experience errors.  Are you sure that you want to exit?</source>
        <translation>
            <numerusform>%Ln director utilise ce plug-in. Quitter peut provoquer des erreurs dans le director. Voulez-vous vraiment quitter ?</numerusform>
            <numerusform>%Ln directors utilisent ce plug-in. Quitter peut provoquer des erreurs dans les directors. Voulez-vous vraiment quitter ?</numerusform>
        </translation>
    </message>
    <message>
        <source>Ticking the matches: %1%</source>
        <translation>Cochage des résultats : %1 %</translation>
    </message>
</context>
<context>
    <name>fProgress</name>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Initializating plug-in . . .</source>
        <translation>Initialisation du plug-in . . .</translation>
    </message>
</context>
<context>
    <name>fRegisterPlugIn</name>
    <message>
        <source>Windows Registry Keys</source>
        <translation>Clés du registre Windows</translation>
    </message>
    <message>
        <source>&amp;Register Plug-in</source>
        <translation>&amp;Enregistrer le plug-in</translation>
    </message>
    <message>
        <source>&amp;Deregister Plug-in</source>
        <translation>&amp;Désenregistrer le plug-in</translation>
    </message>
    <message>
        <source>&amp;Back to Wizard Interface</source>
        <translation>&amp;Retour à l&apos;assistant</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>About Sketra</source>
        <translation>À propos de Sketra</translation>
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
        <translation>Le plug-in a bien été enregistré.</translation>
    </message>
    <message>
        <source>Plugin is already registered.</source>
        <translation>Le plug-in est déjà enregistré.</translation>
    </message>
    <message>
        <source>Registering plug-in . . .</source>
        <translation>Enregistrement du plug-in . . .</translation>
    </message>
    <message>
        <source>Sketra Error: director sent unknown command.</source>
        <translation>Erreur Sketra : le director a envoyé une commande inconnue.</translation>
    </message>
</context>
<context>
    <name>plugin::BusService</name>
    <message>
        <source>no session bus</source>
        <translation>pas de bus de session</translation>
    </message>
    <message>
        <source>%1 is taken on this connection</source>
        <translation>%1 est déjà pris sur cette connexion</translation>
    </message>
    <message>
        <source>the bus name %1 is held by another program</source>
        <translation>le nom de bus %1 est détenu par un autre programme</translation>
    </message>
</context>
<context>
    <name>registration</name>
    <message>
        <source>(default)</source>
        <translation>(par défaut)</translation>
    </message>
    <message>
        <source>the value %1 could not be written to the Windows registry</source>
        <translation>la valeur %1 n&apos;a pas pu être écrite dans le registre Windows</translation>
    </message>
    <message>
        <source>the values %1 could not be written to the Windows registry</source>
        <translation>les valeurs %1 n&apos;ont pas pu être écrites dans le registre Windows</translation>
    </message>
    <message>
        <source>A newer version of this plug-in is already registered</source>
        <translation>Une version plus récente de ce plug-in est déjà enregistrée</translation>
    </message>
    <message>
        <source>This plug-in is already registered</source>
        <translation>Ce plug-in est déjà enregistré</translation>
    </message>
    <message>
        <source>Plug-in %1 could not be registered: %2</source>
        <translation>Le plug-in %1 n&apos;a pas pu être enregistré : %2</translation>
    </message>
    <message>
        <source>Updated version of plug-in registered as %1</source>
        <translation>Version mise à jour du plug-in enregistrée sous %1</translation>
    </message>
    <message>
        <source>Plug-in registered as %1</source>
        <translation>Plug-in enregistré sous %1</translation>
    </message>
    <message>
        <source>Plug-in %1 deregistered</source>
        <translation>Enregistrement du plug-in %1 annulé</translation>
    </message>
    <message>
        <source>Plug-in %1 does not exisit in the Windows registry</source>
        <translation>Le plug-in %1 n&apos;existe pas dans le registre Windows</translation>
    </message>
    <message>
        <source>Plug-in %1 could not be deregistered: %2</source>
        <translation>L&apos;enregistrement du plug-in %1 n&apos;a pas pu être annulé : %2</translation>
    </message>
    <message>
        <source>the program could not be started to change its bus activation</source>
        <translation>le programme n&apos;a pas pu être démarré pour modifier son activation par le bus</translation>
    </message>
    <message>
        <source>plug-in key %1: %2</source>
        <translation>clé du plug-in %1 : %2</translation>
    </message>
    <message>
        <source>plug-in key %1 could not be deleted</source>
        <translation>la clé du plug-in %1 n&apos;a pas pu être supprimée</translation>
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
        <translation>Usage : sketra [COMMUTATEUR]
L&apos;Orvane Sketra Utility 7.0 : un assistant qui écrit des pages HTML pour le serveur web
Orvane à partir des NV d&apos;une base de données de réseau Zervo.

Sans commutateur, l&apos;assistant démarre. Un commutateur doit constituer toute la ligne de
commande (la casse et les blancs autour ne comptent pas) ; tout ajout démarre l&apos;assistant.
  /regplugin     enregistrer le plug-in pour les directors (et son activation par le bus)
  /deregplugin   annuler cet enregistrement
  /regserver     écrire le fichier d&apos;activation du plug-in pour le bus de session
  /unregserver   supprimer ce fichier
  --help         afficher ce texte
  --version      afficher la version
  --server CONNINFO  démarrer l&apos;assistant sur un serveur de base de données de site (une
                 chaîne de connexion PostgreSQL ou service=NOM) au lieu du fichier

Environnement : ZERVO_DATABASE (la base de données de réseau), ZERVO_SERVER (un serveur de
base de données de site), ZERVO_REGISTRY (la ruche du registre), BROWSER (le navigateur que
« Aperçu dans le navigateur » démarre).
</translation>
    </message>
    <message>
        <source>cannot serve directors: %1</source>
        <translation>impossible de servir les directors : %1</translation>
    </message>
    <message>
        <source>%1; going on as a plain wizard</source>
        <translation>%1 ; poursuite comme simple assistant</translation>
    </message>
</context>
<context>
    <name>webpage::BrowserPreview</name>
    <message>
        <source>Preview in browser</source>
        <translation>Aperçu dans le navigateur</translation>
    </message>
    <message>
        <source>The page could not be served for the preview:
%1</source>
        <translation>La page n&apos;a pas pu être servie pour l&apos;aperçu :
%1</translation>
    </message>
    <message>
        <source>starting the browser...</source>
        <translation>démarrage du navigateur...</translation>
    </message>
    <message>
        <source>it could not be run</source>
        <translation>il n&apos;a pas pu être exécuté</translation>
    </message>
    <message>
        <source>the browser could not be started: open the address by hand.</source>
        <translation>le navigateur n&apos;a pas pu être démarré : ouvrez l&apos;adresse à la main.</translation>
    </message>
    <message>
        <source>The browser could not be started.</source>
        <translation>Le navigateur n&apos;a pas pu être démarré.</translation>
    </message>
    <message>
        <source>the browser did not open it: open the address by hand.</source>
        <translation>le navigateur ne l&apos;a pas ouverte : ouvrez l&apos;adresse à la main.</translation>
    </message>
    <message>
        <source>The browser ended without opening the page.</source>
        <translation>Le navigateur s&apos;est terminé sans ouvrir la page.</translation>
    </message>
    <message>
        <source>
It said:
</source>
        <translation>
Il a indiqué :
</translation>
    </message>
    <message>
        <source>the browser has not asked for it yet.</source>
        <translation>le navigateur ne l&apos;a pas encore demandée.</translation>
    </message>
    <message>
        <source>The browser has not asked for the page after %1 second.</source>
        <translation>Le navigateur n&apos;a pas demandé la page au bout de %1 seconde.</translation>
    </message>
    <message>
        <source>The browser has not asked for the page after %1 seconds.</source>
        <translation>Le navigateur n&apos;a pas demandé la page au bout de %1 secondes.</translation>
    </message>
    <message>
        <source>the page is open in the browser.</source>
        <translation>la page est ouverte dans le navigateur.</translation>
    </message>
    <message>
        <source>Preview at %1: %2</source>
        <translation>Aperçu à %1 : %2</translation>
    </message>
    <message>
        <source>

Open this address in a browser by hand:
</source>
        <translation>

Ouvrez cette adresse à la main dans un navigateur :
</translation>
    </message>
    <message>
        <source>

Chromium does not start for root without --no-sandbox: start the wizard with BROWSER=&quot;chromium --no-sandbox&quot;, or as another user.</source>
        <translation>

Chromium ne démarre pas pour root sans --no-sandbox : démarrez l&apos;assistant avec BROWSER=&quot;chromium --no-sandbox&quot;, ou sous un autre utilisateur.</translation>
    </message>
</context>
</TS>
