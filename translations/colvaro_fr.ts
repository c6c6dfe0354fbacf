<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>ConfirmationTexts</name>
    <message>
        <source>Confirm account before export</source>
        <translation>Confirmer le compte avant l’export</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Mapping profile</source>
        <translation>Profil de correspondance</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Dates</translation>
    </message>
    <message>
        <source>Transactions</source>
        <translation>Transactions</translation>
    </message>
    <message>
        <source>Net total</source>
        <translation>Total net</translation>
    </message>
    <message>
        <source>Closing balance</source>
        <translation>Solde de clôture</translation>
    </message>
    <message>
        <source>Exported before</source>
        <translation>Déjà exportées</translation>
    </message>
    <message>
        <source>1 row left out</source>
        <translation>1 ligne laissée de côté</translation>
    </message>
    <message>
        <source>%1 rows left out</source>
        <translation>%1 lignes laissées de côté</translation>
    </message>
    <message>
        <source>File contains %1, which belongs to this profile.</source>
        <translation>Le fichier contient %1, qui appartient à ce profil.</translation>
    </message>
    <message>
        <source>This file contains %1, which belongs to profile “%2”, not “%3”. You may have picked the wrong profile.</source>
        <translation>Ce fichier contient %1, qui appartient au profil « %2 », et non à « %3 ». Vous avez peut-être choisi le mauvais profil.</translation>
    </message>
    <message>
        <source>This file doesn&apos;t contain any of “%1”&apos;s account identifiers (%2). That&apos;s expected only if the period has no transactions carrying them; otherwise you may have the wrong profile.</source>
        <translation>Ce fichier ne contient aucun des identifiants du compte de « %1 » (%2). Ce n’est attendu que si la période n’a aucune transaction qui les porte ; sinon, vous avez peut-être le mauvais profil.</translation>
    </message>
    <message>
        <source>“%1” has no account identifiers, so this file can&apos;t be checked automatically. Add some on the Mapping tab to enable this.</source>
        <translation>« %1 » n’a aucun identifiant du compte : ce fichier ne peut donc pas être vérifié automatiquement. Ajoutez-en dans l’onglet Correspondance pour permettre la vérification.</translation>
    </message>
    <message>
        <source>Every row adds up to its balance</source>
        <translation>Chaque ligne concorde avec son solde</translation>
    </message>
    <message>
        <source>1 row does not add up to its balance</source>
        <translation>1 ligne ne concorde pas avec son solde</translation>
    </message>
    <message>
        <source>%1 rows do not add up to their balance</source>
        <translation>%1 lignes ne concordent pas avec leur solde</translation>
    </message>
    <message>
        <source>Export anyway: “%1” is correct</source>
        <translation>Exporter quand même : « %1 » est le bon profil</translation>
    </message>
    <message>
        <source>I&apos;ve checked that “%1” is the right account</source>
        <translation>J’ai vérifié que « %1 » est le bon compte</translation>
    </message>
    <message>
        <source>Export anyway…</source>
        <translation>Exporter quand même…</translation>
    </message>
    <message>
        <source>Choose location…</source>
        <translation>Choisir l’emplacement…</translation>
    </message>
    <message>
        <source>No closing balance is known, so the file&apos;s balance (LEDGERBAL) is 0.00, and finance programs take it as the account&apos;s balance. Give the statement&apos;s closing balance to have it written.</source>
        <translation>Aucun solde de clôture n’est connu : le solde du fichier (LEDGERBAL) est donc 0.00, et les logiciels de finances le prennent pour le solde du compte. Indiquez le solde de clôture du relevé pour qu’il soit écrit.</translation>
    </message>
    <message>
        <source>%1 reads the file&apos;s text as Windows-1252: letters outside plain ASCII will look wrong there. Write the text as Windows-1252 or in Latin letters.</source>
        <translation>%1 lit le texte du fichier comme du Windows-1252 : les lettres hors de l’ASCII simple y paraîtront fausses. Écrivez le texte en Windows-1252 ou en lettres latines.</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>%1 expects the bank&apos;s institution (FI ORG and FID) and its INTU.BID, and %2 is not set: it may refuse the file, or mix its transactions with another bank&apos;s. Set them in the account settings (the bank&apos;s own values).</source>
        <translation>%1 attend l’établissement de la banque (FI ORG et FID) et son INTU.BID, et %2 n’est pas défini : il peut refuser le fichier, ou mêler ses transactions à celles d’une autre banque. Définissez-les dans les réglages du compte (les valeurs propres à la banque).</translation>
    </message>
    <message>
        <source>%1 expects the bank&apos;s institution (FI ORG and FID) and its INTU.BID, and %2 are not set: it may refuse the file, or mix its transactions with another bank&apos;s. Set them in the account settings (the bank&apos;s own values).</source>
        <translation>%1 attend l’établissement de la banque (FI ORG et FID) et son INTU.BID, et %2 ne sont pas définis : il peut refuser le fichier, ou mêler ses transactions à celles d’une autre banque. Définissez-les dans les réglages du compte (les valeurs propres à la banque).</translation>
    </message>
    <message>
        <source> (row %1)</source>
        <translation> (ligne %1)</translation>
    </message>
    <message>
        <source> (the first is row %1)</source>
        <translation> (la première est la ligne %1)</translation>
    </message>
    <message>
        <source>1 row has neither payee nor memo: written with the payee “%1”%2.</source>
        <translation>1 ligne n’a ni bénéficiaire ni mémo : écrite avec le bénéficiaire « %1 »%2.</translation>
    </message>
    <message>
        <source>%1 rows have neither payee nor memo: written with the payee “%2”%3.</source>
        <translation>%1 lignes n’ont ni bénéficiaire ni mémo : écrites avec le bénéficiaire « %2 »%3.</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 caractères</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message>
        <source>1 payee is longer than %1 takes (%2): cut where a character ends, the rest put at the start of the memo%3.</source>
        <translation>1 bénéficiaire est plus long que ce qu’accepte %1 (%2) : coupé à la fin d’un caractère, le reste placé au début du mémo%3.</translation>
    </message>
    <message>
        <source>%4 payees are longer than %1 takes (%2): cut where a character ends, the rest put at the start of the memo%3.</source>
        <translation>%4 bénéficiaires sont plus longs que ce qu’accepte %1 (%2) : coupés à la fin d’un caractère, le reste placé au début du mémo%3.</translation>
    </message>
    <message>
        <source>1 memo is longer than %1 takes (%2): cut where a character ends, the rest left out%3.</source>
        <translation>1 mémo est plus long que ce qu’accepte %1 (%2) : coupé à la fin d’un caractère, le reste laissé de côté%3.</translation>
    </message>
    <message>
        <source>%4 memos are longer than %1 takes (%2): cut where a character ends, the rest left out%3.</source>
        <translation>%4 mémos sont plus longs que ce qu’accepte %1 (%2) : coupés à la fin d’un caractère, le reste laissé de côté%3.</translation>
    </message>
</context>
<context>
    <name>CoreTexts</name>
    <message>
        <source>Date (DTPOSTED)</source>
        <translation>Date (DTPOSTED)</translation>
    </message>
    <message>
        <source>Amount (TRNAMT)</source>
        <translation>Montant (TRNAMT)</translation>
    </message>
    <message>
        <source>Payee (NAME)</source>
        <translation>Bénéficiaire (NAME)</translation>
    </message>
    <message>
        <source>Memo (MEMO)</source>
        <translation>Mémo (MEMO)</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Devise</translation>
    </message>
    <message>
        <source>Debit (money out)</source>
        <translation>Débit (sortie)</translation>
    </message>
    <message>
        <source>Credit (money in)</source>
        <translation>Crédit (entrée)</translation>
    </message>
    <message>
        <source>Debit/credit indicator</source>
        <translation>Indicateur débit/crédit</translation>
    </message>
    <message>
        <source>Balance (LEDGERBAL)</source>
        <translation>Solde (LEDGERBAL)</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Not exported – error</source>
        <translation>Non exportée – erreur</translation>
    </message>
    <message>
        <source>Left out by rule “%1”</source>
        <translation>Écartée par la règle « %1 »</translation>
    </message>
    <message>
        <source>Included – duplicate of row %1</source>
        <translation>Incluse – doublon de la ligne %1</translation>
    </message>
    <message>
        <source>Included</source>
        <translation>Incluse</translation>
    </message>
    <message>
        <source>Excluded by you (duplicate of row %1)</source>
        <translation>Exclue par vous (doublon de la ligne %1)</translation>
    </message>
    <message>
        <source>Excluded by you</source>
        <translation>Exclue par vous</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 lignes</translation>
    </message>
    <message>
        <source>%1 will be exported</source>
        <translation>%1 seront exportées</translation>
    </message>
    <message>
        <source>%1 excluded by you</source>
        <translation>%1 exclues par vous</translation>
    </message>
    <message>
        <source>%1 left out by rules</source>
        <translation>%1 écartées par des règles</translation>
    </message>
    <message>
        <source>%1 with errors (not exported)</source>
        <translation>%1 avec erreurs (non exportées)</translation>
    </message>
    <message>
        <source>1 duplicate of an earlier row</source>
        <translation>1 doublon d’une ligne précédente</translation>
    </message>
    <message>
        <source>%1 duplicates of an earlier row</source>
        <translation>%1 doublons de lignes précédentes</translation>
    </message>
    <message>
        <source>decimal comma</source>
        <translation>virgule décimale</translation>
    </message>
    <message>
        <source>decimal point with any grouping</source>
        <translation>point décimal avec tout groupement</translation>
    </message>
    <message>
        <source>plain decimal point</source>
        <translation>point décimal simple</translation>
    </message>
    <message>
        <source>negatives in parentheses</source>
        <translation>négatifs entre parenthèses</translation>
    </message>
    <message>
        <source>trailing minus</source>
        <translation>signe moins final</translation>
    </message>
    <message>
        <source>CR/DR marks</source>
        <translation>marques CR/DR</translation>
    </message>
    <message>
        <source>currency signs</source>
        <translation>symboles monétaires</translation>
    </message>
    <message>
        <source>Negative in parentheses: (12.50)</source>
        <translation>Négatif entre parenthèses : (12.50)</translation>
    </message>
    <message>
        <source>Trailing minus: 12.50-</source>
        <translation>Signe moins final : 12.50-</translation>
    </message>
    <message>
        <source>CR / DR marks: 12.50 DR</source>
        <translation>Marques CR / DR : 12.50 DR</translation>
    </message>
    <message>
        <source>Currency signs: $12.50, 12,50 €</source>
        <translation>Symboles monétaires : $12.50, 12,50 €</translation>
    </message>
    <message>
        <source>Flip the sign of every amount</source>
        <translation>Inverser le signe de chaque montant</translation>
    </message>
    <message>
        <source>Debit words</source>
        <translation>Mots de débit</translation>
    </message>
    <message>
        <source>Credit words</source>
        <translation>Mots de crédit</translation>
    </message>
    <message>
        <source>Decimal mark</source>
        <translation>Séparateur décimal</translation>
    </message>
    <message>
        <source>Exported on %1 (%2)</source>
        <translation>Exportée le %1 (%2)</translation>
    </message>
    <message>
        <source>%1 exported before</source>
        <translation>%1 déjà exportées</translation>
    </message>
    <message>
        <source>Missing or unmapped date</source>
        <translation>Date manquante ou non associée à une colonne</translation>
    </message>
    <message>
        <source>Could not parse date &apos;%1&apos;</source>
        <translation>Impossible de lire la date «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Missing or unmapped amount</source>
        <translation>Montant manquant ou non associé à une colonne</translation>
    </message>
    <message>
        <source>Could not parse amount &apos;%1&apos;</source>
        <translation>Impossible de lire le montant «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Missing debit/credit indicator</source>
        <translation>Indicateur débit/crédit manquant</translation>
    </message>
    <message>
        <source>Unknown debit/credit indicator &apos;%1&apos;</source>
        <translation>Indicateur débit/crédit inconnu «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Debit &apos;%1&apos; and credit &apos;%2&apos; are both filled</source>
        <translation>Le débit «&#xa0;%1&#xa0;» et le crédit «&#xa0;%2&#xa0;» sont tous deux remplis</translation>
    </message>
    <message>
        <source>Debit and credit are both empty</source>
        <translation>Le débit et le crédit sont tous deux vides</translation>
    </message>
    <message>
        <source>Currency &apos;%1&apos; does not match account currency &apos;%2&apos;</source>
        <translation>La devise «&#xa0;%1&#xa0;» ne correspond pas à la devise du compte «&#xa0;%2&#xa0;»</translation>
    </message>
    <message>
        <source>Could not parse balance &apos;%1&apos;</source>
        <translation>Impossible de lire le solde «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>%1 is longer than %2 characters</source>
        <translation>%1 dépasse %2 caractères</translation>
    </message>
    <message>
        <source>%1 is longer than %2 characters after rename rules</source>
        <translation>%1 dépasse %2 caractères après les règles de renommage</translation>
    </message>
    <message>
        <source>Template for %1 has mismatched { } braces</source>
        <translation>Le modèle de %1 a des accolades { } non appariées</translation>
    </message>
    <message>
        <source>Template for %1 has more than %2 placeholders</source>
        <translation>Le modèle de %1 a plus de %2 champs à remplacer</translation>
    </message>
    <message>
        <source>Template for %1 has an empty {} placeholder</source>
        <translation>Le modèle de %1 a un champ {} vide</translation>
    </message>
    <message>
        <source>Template for %1 references unknown column &apos;%2&apos;</source>
        <translation>Le modèle de %1 fait référence à la colonne inconnue «&#xa0;%2&#xa0;»</translation>
    </message>
</context>
<context>
    <name>colvaro</name>
    <message>
        <source>Turns bank exports (CSV or XLSX) into QFX statements.</source>
        <translation>Convertit les exports bancaires (CSV ou XLSX) en relevés QFX.</translation>
    </message>
    <message>
        <source>A .csv or .xlsx file to open (a path or a file:// URL).</source>
        <translation>Un fichier .csv ou .xlsx à ouvrir (un chemin ou une URL file://).</translation>
    </message>
</context>
<context>
    <name>tv::app::AppShell</name>
    <message>
        <source>About Colvaro</source>
        <translation>À propos de Colvaro</translation>
    </message>
    <message>
        <source>&lt;b&gt;Colvaro&lt;/b&gt; %1&lt;p&gt;Turns bank and credit-card exports (CSV or XLSX) into QFX statements for personal-finance programs.&lt;/p&gt;</source>
        <translation>&lt;b&gt;Colvaro&lt;/b&gt; %1&lt;p&gt;Convertit les exports bancaires et de cartes de crédit (CSV ou XLSX) en relevés QFX pour les logiciels de finances personnelles.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>tv::app::Updater</name>
    <message>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Colvaro %1 is updated through your system&apos;s package manager.</source>
        <translation>Colvaro %1 est mis à jour par le gestionnaire de paquets de votre système.</translation>
    </message>
    <message>
        <source>New versions arrive with your other system updates, for example with “sudo apt update” followed by “sudo apt upgrade”, or through your desktop&apos;s software updater.</source>
        <translation>Les nouvelles versions arrivent avec vos autres mises à jour du système, par exemple avec « sudo apt update » suivi de « sudo apt upgrade », ou par l’outil de mise à jour de votre bureau.</translation>
    </message>
    <message>
        <source>This copy of Colvaro %1 was built from its sources, not installed from a package, so no package manager updates it.</source>
        <translation>Cette copie de Colvaro %1 a été compilée à partir des sources et non installée depuis un paquet : aucun gestionnaire de paquets ne la met à jour.</translation>
    </message>
    <message>
        <source>To update it, build a newer version from its sources, or install the Colvaro package: your system&apos;s package manager then keeps it up to date.</source>
        <translation>Pour la mettre à jour, compilez une version plus récente ou installez le paquet Colvaro : le gestionnaire de paquets de votre système le tiendra alors à jour.</translation>
    </message>
</context>
<context>
    <name>tv::ui::AccountIdentifiersBox</name>
    <message>
        <source>Account identifiers</source>
        <translation>Identifiants du compte</translation>
    </message>
    <message>
        <source>Text that appears in this account&apos;s files (e.g. debit card numbers). Used to warn if a file is opened with the wrong profile.</source>
        <translation>Texte présent dans les fichiers de ce compte (par ex. numéros de carte de débit). Sert à avertir si un fichier est ouvert avec le mauvais profil.</translation>
    </message>
    <message>
        <source>Add identifier text</source>
        <translation>Ajouter un texte d’identification</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Supprimer %1</translation>
    </message>
    <message>
        <source>Add card number %1 found in this file</source>
        <translation>Ajouter le numéro de carte %1 trouvé dans ce fichier</translation>
    </message>
</context>
<context>
    <name>tv::ui::AppCommands</name>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>Colvaro Support</source>
        <translation>Assistance Colvaro</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Show Application Support Folder</source>
        <translation>Afficher le dossier des données</translation>
    </message>
    <message>
        <source>About Colvaro</source>
        <translation>À propos de Colvaro</translation>
    </message>
</context>
<context>
    <name>tv::ui::ColumnMappingView</name>
    <message>
        <source>Delete mapping profile &quot;%1&quot;? This cannot be undone.</source>
        <translation>Supprimer le profil de correspondance « %1 » ? Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Delete Profile…</source>
        <translation>Supprimer le profil…</translation>
    </message>
    <message>
        <source>%1 Advanced…</source>
        <translation>%1 Avancé…</translation>
    </message>
    <message>
        <source>Rename specific transactions, e.g. by merchant and amount</source>
        <translation>Renommer certaines opérations, par ex. selon le commerçant et le montant</translation>
    </message>
    <message>
        <source>Account Settings</source>
        <translation>Paramètres du compte</translation>
    </message>
    <message>
        <source>Bank ID</source>
        <translation>Code banque</translation>
    </message>
    <message>
        <source>Account ID</source>
        <translation>Numéro de compte</translation>
    </message>
    <message>
        <source>Account type</source>
        <translation>Type de compte</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Devise</translation>
    </message>
    <message>
        <source>Profile name</source>
        <translation>Nom du profil</translation>
    </message>
    <message>
        <source>Rename rules… (%1)</source>
        <translation>Règles de renommage… (%1)</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>Only the first %1 of the file&apos;s %2 columns are listed.</source>
        <translation>Seules les %1 premières des %2 colonnes du fichier sont listées.</translation>
    </message>
    <message>
        <source>%1 Advanced</source>
        <translation>%1 Avancé</translation>
    </message>
    <message>
        <source>Update profile</source>
        <translation>Mettre à jour le profil</translation>
    </message>
    <message>
        <source>Save as new profile</source>
        <translation>Enregistrer comme nouveau profil</translation>
    </message>
    <message>
        <source>Another profile is already named &quot;%1&quot;. Pick a different name to save a copy.</source>
        <translation>Un autre profil s’appelle déjà « %1 ». Choisissez un autre nom pour enregistrer une copie.</translation>
    </message>
</context>
<context>
    <name>tv::ui::ContentView</name>
    <message>
        <source>Proposed from this file: look it over on the Mapping tab.</source>
        <translation>Proposé d’après ce fichier : vérifiez-le dans l’onglet « Correspondance ».</translation>
    </message>
    <message>
        <source>Open an xlsx or csv file to begin.</source>
        <translation>Ouvrez un fichier xlsx ou csv pour commencer.</translation>
    </message>
    <message>
        <source>Open xlsx or csv…</source>
        <translation>Ouvrir un xlsx ou csv…</translation>
    </message>
    <message>
        <source>Export QFX…</source>
        <translation>Exporter en QFX…</translation>
    </message>
    <message>
        <source>Source:</source>
        <translation>Source :</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>Feuille</translation>
    </message>
    <message>
        <source>The sheet of the workbook to convert</source>
        <translation>La feuille du classeur à convertir</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Onglet</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Convertir</translation>
    </message>
    <message>
        <source>Mapping</source>
        <translation>Correspondance</translation>
    </message>
    <message>
        <source>Edit Mapping…</source>
        <translation>Modifier la correspondance…</translation>
    </message>
    <message>
        <source>Show in Finder</source>
        <translation>Afficher dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation>Copier le chemin</translation>
    </message>
    <message>
        <source>Your changes are still in this window: save them again once the problem is fixed.</source>
        <translation>Vos modifications sont toujours dans cette fenêtre : enregistrez-les à nouveau une fois le problème résolu.</translation>
    </message>
    <message>
        <source>Sheet:</source>
        <translation>Feuille :</translation>
    </message>
    <message>
        <source>Every row of this file was exported before</source>
        <translation>Chaque ligne de ce fichier a déjà été exportée</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>tv::ui::ExportConfirmationView</name>
    <message>
        <source>Check mark</source>
        <translation>Coche</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Question mark</source>
        <translation>Point d’interrogation</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Closing balance</source>
        <translation>Solde de clôture</translation>
    </message>
    <message>
        <source>e.g. 1036.47</source>
        <translation>par ex. 1036.47</translation>
    </message>
    <message>
        <source>The balance the statement ends with, written as the file&apos;s balance (LEDGERBAL)</source>
        <translation>Le solde sur lequel se termine le relevé, écrit comme solde du fichier (LEDGERBAL)</translation>
    </message>
    <message>
        <source>on</source>
        <translation>au</translation>
    </message>
    <message>
        <source>Closing balance date</source>
        <translation>Date du solde de clôture</translation>
    </message>
    <message>
        <source>“%1” is not an amount: write it with “.” as the decimal point, e.g. -1234.56.</source>
        <translation>« %1 » n’est pas un montant : écrivez-le avec « . » comme séparateur décimal, par ex. -1234.56.</translation>
    </message>
</context>
<context>
    <name>tv::ui::FieldTemplateEditorView</name>
    <message>
        <source>%1 template</source>
        <translation>Modèle de %1</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>Insert column…</source>
        <translation>Insérer une colonne…</translation>
    </message>
    <message>
        <source>Inserts the column name into the text box you last clicked: {Name} in the template, plain name in a rule</source>
        <translation>Insère le nom de la colonne dans la dernière zone de texte cliquée : {Nom} dans le modèle, le nom seul dans une règle</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Add Rule</source>
        <translation>Ajouter une règle</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Motif</translation>
    </message>
    <message>
        <source>Replacement</source>
        <translation>Remplacement</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Rules for &quot;%1&quot;</source>
        <translation>Règles pour « %1 »</translation>
    </message>
</context>
<context>
    <name>tv::ui::FileDropTarget</name>
    <message>
        <source>Drop one file at a time</source>
        <translation>Déposez un seul fichier à la fois</translation>
    </message>
    <message>
        <source>A window converts one file. Use File ▸ New Window for another.</source>
        <translation>Une fenêtre convertit un seul fichier. Utilisez Fichier ▸ Nouvelle fenêtre pour un autre.</translation>
    </message>
    <message>
        <source>Only .csv and .xlsx files can be opened</source>
        <translation>Seuls les fichiers .csv et .xlsx peuvent être ouverts</translation>
    </message>
    <message>
        <source>“%1” is neither.</source>
        <translation>« %1 » n’est ni l’un ni l’autre.</translation>
    </message>
</context>
<context>
    <name>tv::ui::FlowBridge</name>
    <message>
        <source>There is not enough memory for this file.</source>
        <translation>Il n’y a pas assez de mémoire pour ce fichier.</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Une erreur inattendue s’est produite.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The rows could not be mapped</source>
        <translation>Les lignes n’ont pas pu être mises en correspondance</translation>
    </message>
    <message>
        <source>Opening “%1”…</source>
        <translation>Ouverture de « %1 »…</translation>
    </message>
    <message>
        <source>The file could not be opened</source>
        <translation>Le fichier n’a pas pu être ouvert</translation>
    </message>
    <message>
        <source>Mapping the rows…</source>
        <translation>Mise en correspondance des lignes…</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Exportation…</translation>
    </message>
    <message>
        <source>Comparing FITIDs…</source>
        <translation>Comparaison des FITID…</translation>
    </message>
</context>
<context>
    <name>tv::ui::FormatsGroup</name>
    <message>
        <source>decimal comma</source>
        <translation>virgule décimale</translation>
    </message>
    <message>
        <source>decimal point with any grouping</source>
        <translation>point décimal avec tout groupement</translation>
    </message>
    <message>
        <source>plain decimal point</source>
        <translation>point décimal simple</translation>
    </message>
    <message>
        <source>Formats</source>
        <translation>Formats</translation>
    </message>
    <message>
        <source>No header row: every row is a transaction</source>
        <translation>Pas de ligne d’en-tête : chaque ligne est une opération</translation>
    </message>
    <message>
        <source>The columns are then named Column 1, Column 2, …</source>
        <translation>Les colonnes s’appellent alors Colonne 1, Colonne 2, …</translation>
    </message>
    <message>
        <source>Amounts</source>
        <translation>Montants</translation>
    </message>
    <message>
        <source>1,234.56 or 1 234.56 or 1&apos;234.56</source>
        <translation>1,234.56 ou 1 234.56 ou 1&apos;234.56</translation>
    </message>
    <message>
        <source>1.234,56 or 1 234,56</source>
        <translation>1.234,56 ou 1 234,56</translation>
    </message>
    <message>
        <source>How the amounts write their decimals and thousands</source>
        <translation>Comment les montants écrivent décimales et milliers</translation>
    </message>
    <message>
        <source>For card exports that list purchases as positive amounts</source>
        <translation>Pour les exports de carte qui listent les achats en montants positifs</translation>
    </message>
    <message>
        <source>The words of the debit/credit column, separated by commas</source>
        <translation>Les mots de la colonne débit/crédit, séparés par des virgules</translation>
    </message>
    <message>
        <source>Some card exports mark only credits and leave the indicator of a charge empty</source>
        <translation>Certains exports de carte ne marquent que les crédits et laissent vide l’indicateur d’un débit</translation>
    </message>
    <message>
        <source>Use Suggested Format</source>
        <translation>Utiliser le format suggéré</translation>
    </message>
    <message>
        <source>Error row</source>
        <translation>Ligne en erreur</translation>
    </message>
    <message>
        <source>Money out (debit)</source>
        <translation>Sortie (débit)</translation>
    </message>
    <message>
        <source>Money in (credit)</source>
        <translation>Entrée (crédit)</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Dates</translation>
    </message>
    <message>
        <source>Date format</source>
        <translation>Format de date</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Day first: 25/03/2021</source>
        <translation>Jour d’abord : 25/03/2021</translation>
    </message>
    <message>
        <source>Month first: 03/25/2021</source>
        <translation>Mois d’abord : 03/25/2021</translation>
    </message>
    <message>
        <source>Year first: 2021/03/25</source>
        <translation>Année d’abord : 2021/03/25</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Motif</translation>
    </message>
    <message>
        <source>Automatic reads the usual forms and decides day or month first once for the whole date column</source>
        <translation>Automatique lit les formes usuelles et décide une fois pour toute la colonne si le jour ou le mois vient en premier</translation>
    </message>
    <message>
        <source>Date pattern</source>
        <translation>Motif de date</translation>
    </message>
    <message>
        <source>An ICU date pattern: dd.MM.yyyy, yyyy/MM/dd, dd-MMM-yy, d MMM yyyy</source>
        <translation>Un motif de date ICU : dd.MM.yyyy, yyyy/MM/dd, dd-MMM-yy, d MMM yyyy</translation>
    </message>
    <message>
        <source>Month names locale</source>
        <translation>Langue des noms de mois</translation>
    </message>
    <message>
        <source>Month names: de, nl…</source>
        <translation>Noms de mois : de, nl…</translation>
    </message>
    <message>
        <source>The language of month names besides English (an ICU locale such as de or nl_NL)</source>
        <translation>La langue des noms de mois en plus de l’anglais (une locale ICU comme de ou nl_NL)</translation>
    </message>
    <message>
        <source>Read dates day first</source>
        <translation>Lire le jour en premier</translation>
    </message>
    <message>
        <source>Every date of this file can be read either way; they were read month first</source>
        <translation>Chaque date de ce fichier peut se lire dans les deux sens ; elles ont été lues mois d’abord</translation>
    </message>
    <message>
        <source>Text encoding</source>
        <translation>Encodage du texte</translation>
    </message>
    <message>
        <source>How a CSV file&apos;s text is written. Automatic reads UTF-8, UTF-16 with a byte-order mark, else Windows-1252; any other name ICU knows may be typed</source>
        <translation>Comment le texte d’un fichier CSV est encodé. Automatique lit l’UTF-8, l’UTF-16 avec indicateur d’ordre des octets, sinon Windows-1252 ; tout autre nom connu d’ICU peut être saisi</translation>
    </message>
    <message>
        <source>Some amounts could not be read. Suggested for this file: %1.</source>
        <translation>Certains montants n’ont pas pu être lus. Suggéré pour ce fichier : %1.</translation>
    </message>
</context>
<context>
    <name>tv::ui::MainWindow</name>
    <message>
        <source>Colvaro</source>
        <translation>Colvaro</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>New Window</source>
        <translation>Nouvelle fenêtre</translation>
    </message>
    <message>
        <source>Open xlsx or csv…</source>
        <translation>Ouvrir un xlsx ou csv…</translation>
    </message>
    <message>
        <source>Export QFX…</source>
        <translation>Exporter en QFX…</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Édition</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Annuler : %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Rétablir : %1</translation>
    </message>
</context>
<context>
    <name>tv::ui::MappedPreviewModel</name>
    <message>
        <source>Row %1</source>
        <translation>Ligne %1</translation>
    </message>
    <message>
        <source>Left out by rule “%1”</source>
        <translation>Écartée par la règle « %1 »</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>Bénéficiaire</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Mémo</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Exported before to %1. Turn off Exclude to export it again, with the FITID it was first exported with.</source>
        <translation>Déjà exportée vers %1. Désactivez « Exclure » pour l’exporter de nouveau, avec le FITID de sa première exportation.</translation>
    </message>
    <message>
        <source>Exported before to %1; exported again with the FITID it was first exported with.</source>
        <translation>Déjà exportée vers %1 ; exportée de nouveau avec le FITID de sa première exportation.</translation>
    </message>
</context>
<context>
    <name>tv::ui::MappedPreviewView</name>
    <message>
        <source>Mapped preview</source>
        <translation>Aperçu de la correspondance</translation>
    </message>
    <message>
        <source>Mapped rows</source>
        <translation>Lignes mises en correspondance</translation>
    </message>
    <message>
        <source>Every row of this file was exported before: there is nothing new to export. Turn off Exclude for a row to export it again.</source>
        <translation>Chaque ligne de ce fichier a déjà été exportée : il n’y a rien de nouveau à exporter. Désactivez « Exclure » pour une ligne afin de l’exporter de nouveau.</translation>
    </message>
</context>
<context>
    <name>tv::ui::MappingProfilePicker</name>
    <message>
        <source>Mapping profile</source>
        <translation>Profil de correspondance</translation>
    </message>
    <message>
        <source>New mapping</source>
        <translation>Nouvelle correspondance</translation>
    </message>
</context>
<context>
    <name>tv::ui::PreviewHintsView</name>
    <message>
        <source>… and 1 more pattern that took too long on some cells.</source>
        <translation>… et 1 autre motif trop lent sur certaines cellules.</translation>
    </message>
    <message>
        <source>… and %1 more patterns that took too long on some cells.</source>
        <translation>… et %1 autres motifs trop lents sur certaines cellules.</translation>
    </message>
    <message>
        <source>The pattern “%1” took too long on 1 cell, which was left as it was.</source>
        <translation>Le motif « %1 » a été trop lent sur 1 cellule, laissée telle quelle.</translation>
    </message>
    <message>
        <source>The pattern “%1” took too long on %2 cells, which were left as they were.</source>
        <translation>Le motif « %1 » a été trop lent sur %2 cellules, laissées telles quelles.</translation>
    </message>
    <message>
        <source>Some amounts could not be read. Suggested for this file: %1.</source>
        <translation>Certains montants n’ont pas pu être lus. Suggéré pour ce fichier : %1.</translation>
    </message>
    <message>
        <source>Use %1</source>
        <translation>Utiliser : %1</translation>
    </message>
    <message>
        <source>Read dates day first</source>
        <translation>Lire le jour en premier</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> et %1 autres</translation>
    </message>
    <message>
        <source>Some dates can only be day first (row %1) and some only month first (row %2); dates that could be either are read month first. Set the date format on the Mapping tab&apos;s profile if that is wrong.</source>
        <translation>Certaines dates ne peuvent être que jour d’abord (ligne %1) et d’autres que mois d’abord (ligne %2) ; les dates ambiguës sont lues mois d’abord. Réglez le format de date du profil dans l’onglet Correspondance si c’est faux.</translation>
    </message>
    <message>
        <source>Every date can be read day first or month first (row %1 is the first); they were read month first. If they are day first, set the profile&apos;s date order to day first.</source>
        <translation>Chaque date peut se lire jour d’abord ou mois d’abord (la ligne %1 est la première) ; elles ont été lues mois d’abord. Si le jour vient en premier, réglez l’ordre des dates du profil sur jour d’abord.</translation>
    </message>
    <message>
        <source>1 row does not add up to its balance: row %1.</source>
        <translation>1 ligne ne correspond pas à son solde : ligne %1.</translation>
    </message>
    <message>
        <source>%1 rows do not add up to their balance; the first is row %2.</source>
        <translation>%1 lignes ne correspondent pas à leur solde ; la première est la ligne %2.</translation>
    </message>
    <message>
        <source>The file was read as Windows-1252, but its text looks like %1. If letters look wrong, set the profile&apos;s encoding to %1.</source>
        <translation>Le fichier a été lu en Windows-1252, mais son texte ressemble à du %1. Si des lettres semblent fausses, réglez l’encodage du profil sur %1.</translation>
    </message>
    <message>
        <source>Read as %1</source>
        <translation>Lire en %1</translation>
    </message>
    <message>
        <source>The file is UTF-8 except for one byte (byte %1, on line %2), which was read as Windows-1252. If the letter there looks wrong, correct it in the file.</source>
        <translation>Le fichier est en UTF-8 sauf un octet (octet %1, ligne %2), lu en Windows-1252. Si la lettre à cet endroit semble fausse, corrigez-la dans le fichier.</translation>
    </message>
    <message>
        <source>The file is UTF-8 except for %1 bytes (the first is byte %2, on line %3), which were read as Windows-1252. If letters there look wrong, correct them in the file.</source>
        <translation>Le fichier est en UTF-8 sauf %1 octets (le premier est l’octet %2, ligne %3), lus en Windows-1252. Si des lettres à ces endroits semblent fausses, corrigez-les dans le fichier.</translation>
    </message>
    <message>
        <source>The file has no byte-order mark, but every other byte is zero: it was read as %1.</source>
        <translation>Le fichier n’a pas d’indicateur d’ordre des octets, mais un octet sur deux est nul : il a été lu en %1.</translation>
    </message>
    <message>
        <source>The workbook hides row %1, which is mapped like the others. If it is not a transaction (a pending row, perhaps), exclude it or leave it out with a rule.</source>
        <translation>Le classeur masque la ligne %1, mise en correspondance comme les autres. Si ce n’est pas une opération (une opération en attente, peut-être), excluez-la ou écartez-la avec une règle.</translation>
    </message>
    <message>
        <source>The workbook hides rows %1, which are mapped like the others. If they are not transactions (pending rows, perhaps), exclude them or leave them out with a rule.</source>
        <translation>Le classeur masque les lignes %1, mises en correspondance comme les autres. Si ce ne sont pas des opérations (des opérations en attente, peut-être), excluez-les ou écartez-les avec une règle.</translation>
    </message>
    <message>
        <source>A quote opened in row %1 is never closed, so the rest of the file was read into that row.</source>
        <translation>Un guillemet ouvert à la ligne %1 n’est jamais fermé : le reste du fichier a été lu dans cette ligne.</translation>
    </message>
    <message>
        <source>A quote in the header row is never closed, so the rest of the file was read into that row.</source>
        <translation>Un guillemet de la ligne d’en-tête n’est jamais fermé : le reste du fichier a été lu dans cette ligne.</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>The dates have no year: they were read in %1, the latest year that does not put them after today.</source>
        <translation>Les dates n’ont pas d’année : elles ont été lues en %1, la dernière année qui ne les place pas après aujourd’hui.</translation>
    </message>
    <message>
        <source>The dates have no year: they were read in %1, the latest years that do not put them after today.</source>
        <translation>Les dates n’ont pas d’année : elles ont été lues en %1, les dernières années qui ne les placent pas après aujourd’hui.</translation>
    </message>
</context>
<context>
    <name>tv::ui::ProfileUndo</name>
    <message>
        <source>Profile Edit</source>
        <translation>Modification du profil</translation>
    </message>
    <message>
        <source>Field Choice</source>
        <translation>Choix du champ</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Modèle</translation>
    </message>
    <message>
        <source>Clean-up</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Rename Rules</source>
        <translation>Règles de renommage</translation>
    </message>
    <message>
        <source>Account Settings</source>
        <translation>Paramètres du compte</translation>
    </message>
    <message>
        <source>Identifiers</source>
        <translation>Identifiants</translation>
    </message>
    <message>
        <source>Formats</source>
        <translation>Formats</translation>
    </message>
</context>
<context>
    <name>tv::ui::ProposalBar</name>
    <message>
        <source>Proposed from the file, unsure: %1</source>
        <translation>Proposé d’après le fichier, incertain : %1</translation>
    </message>
    <message>
        <source>Proposed from the file: %1</source>
        <translation>Proposé d’après le fichier : %1</translation>
    </message>
    <message>
        <source>Unsure %1: %2</source>
        <translation>Incertain – %1 : %2</translation>
    </message>
    <message>
        <source>header row</source>
        <translation>ligne d’en-tête</translation>
    </message>
    <message>
        <source>%1 column</source>
        <translation>colonne %1</translation>
    </message>
    <message>
        <source>amount format</source>
        <translation>format des montants</translation>
    </message>
    <message>
        <source>date format</source>
        <translation>format des dates</translation>
    </message>
    <message>
        <source>debit/credit words</source>
        <translation>mots débit/crédit</translation>
    </message>
    <message>
        <source>sign of the amounts</source>
        <translation>signe des montants</translation>
    </message>
    <message>
        <source>account currency</source>
        <translation>devise du compte</translation>
    </message>
    <message>
        <source>text encoding</source>
        <translation>encodage du texte</translation>
    </message>
    <message>
        <source>rows left out</source>
        <translation>lignes écartées</translation>
    </message>
    <message>
        <source>Undo Proposal</source>
        <translation>Annuler la proposition</translation>
    </message>
    <message>
        <source>Back to the mapping as it was before the proposal</source>
        <translation>Revenir à la correspondance d’avant la proposition</translation>
    </message>
    <message>
        <source>Proposed from this file: the marked choices are guesses; hover over one to see why. Change any that are wrong, then save the mapping under a name.</source>
        <translation>Proposé d’après ce fichier : les choix marqués sont des suppositions ; survolez-en un pour voir pourquoi. Corrigez ceux qui sont faux, puis enregistrez la correspondance sous un nom.</translation>
    </message>
    <message>
        <source>1 choice marked in orange could not be settled from the file.</source>
        <translation>1 choix marqué en orange n’a pas pu être tranché d’après le fichier.</translation>
    </message>
    <message>
        <source>%1 choices marked in orange could not be settled from the file.</source>
        <translation>%1 choix marqués en orange n’ont pas pu être tranchés d’après le fichier.</translation>
    </message>
</context>
<context>
    <name>tv::ui::QFXOutputBox</name>
    <message>
        <source>Windows-1252</source>
        <translation>Windows-1252</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>Latin letters (Windows-1252)</source>
        <translation>Lettres latines (Windows-1252)</translation>
    </message>
    <message>
        <source>English and Western European letters only: a row with other characters (Cyrillic, “ż”, an emoji) stops the export.</source>
        <translation>Lettres anglaises et d’Europe occidentale uniquement : une ligne contenant d’autres caractères (cyrillique, «&#xa0;ż&#xa0;», un emoji) arrête l’export.</translation>
    </message>
    <message>
        <source>Text in any language, as it is. For GnuCash, KMyMoney, HomeBank, Skrooge, ledger-autosync and other readers through libofx or ofxparse.</source>
        <translation>Du texte dans n’importe quelle langue, tel quel. Pour GnuCash, KMyMoney, HomeBank, Skrooge, ledger-autosync et les autres lecteurs passant par libofx ou ofxparse.</translation>
    </message>
    <message>
        <source>Windows-1252, with what it cannot hold spelled in Latin letters (“Пятёрочка” becomes “Pyatërochka”). For readers that take Windows-1252 only, such as Quicken and Microsoft Money.</source>
        <translation>Windows-1252, ce qu’il ne peut contenir étant écrit en lettres latines («&#xa0;Пятёрочка&#xa0;» devient «&#xa0;Pyatërochka&#xa0;»). Pour les lecteurs qui n’acceptent que le Windows-1252, comme Quicken et Microsoft Money.</translation>
    </message>
    <message>
        <source>Generic</source>
        <translation>Générique</translation>
    </message>
    <message>
        <source>Quicken</source>
        <translation>Quicken</translation>
    </message>
    <message>
        <source>Microsoft Money</source>
        <translation>Microsoft Money</translation>
    </message>
    <message>
        <source>GnuCash / KMyMoney / HomeBank (libofx)</source>
        <translation>GnuCash / KMyMoney / HomeBank (libofx)</translation>
    </message>
    <message>
        <source>The file as it was always written: names and memos of any length.</source>
        <translation>Le fichier tel qu’il a toujours été écrit : noms et mémos de toute longueur.</translation>
    </message>
    <message>
        <source>Names over 32 characters are cut and the rest starts the memo; no empty elements. Quicken expects the institution and the Intuit bank ID below.</source>
        <translation>Les noms de plus de 32 caractères sont coupés et le reste commence le mémo ; aucun élément vide. Quicken attend l’établissement et l’identifiant bancaire Intuit ci-dessous.</translation>
    </message>
    <message>
        <source>Names over 32 characters are cut and the rest starts the memo; no empty elements.</source>
        <translation>Les noms de plus de 32 caractères sont coupés et le reste commence le mémo ; aucun élément vide.</translation>
    </message>
    <message>
        <source>Names longer than the 97 bytes libofx keeps are cut where a character ends and the rest starts the memo; no empty elements.</source>
        <translation>Les noms plus longs que les 97 octets que garde libofx sont coupés à la fin d’un caractère et le reste commence le mémo ; aucun élément vide.</translation>
    </message>
    <message>
        <source>QFX file</source>
        <translation>Fichier QFX</translation>
    </message>
    <message>
        <source>File&apos;s text</source>
        <translation>Texte du fichier</translation>
    </message>
    <message>
        <source>Target program</source>
        <translation>Programme cible</translation>
    </message>
    <message>
        <source>Institution (FI ORG)</source>
        <translation>Établissement (FI ORG)</translation>
    </message>
    <message>
        <source>Not written when empty</source>
        <translation>Non écrit si vide</translation>
    </message>
    <message>
        <source>Institution ID (FID)</source>
        <translation>Identifiant de l’établissement (FID)</translation>
    </message>
    <message>
        <source>Intuit bank ID (INTU.BID)</source>
        <translation>Identifiant bancaire Intuit (INTU.BID)</translation>
    </message>
    <message>
        <source>3000 when empty</source>
        <translation>3000 si vide</translation>
    </message>
    <message>
        <source>The bank&apos;s own values, as Quicken lists them; ledger-autosync needs FI ORG and FID.</source>
        <translation>Les valeurs propres à la banque, telles que Quicken les liste ; ledger-autosync a besoin de FI ORG et de FID.</translation>
    </message>
</context>
<context>
    <name>tv::ui::QtDialogs</name>
    <message>
        <source>You have unsaved changes to the mapping profile</source>
        <translation>Le profil de correspondance a des modifications non enregistrées</translation>
    </message>
    <message>
        <source>You can go back and use the button at the bottom of the Mapping pane to update the current profile, or to save it as a new profile. Or go ahead and open the other file: your unsaved changes stay in place so you can test them, and you&apos;ll still be warned before they would be lost.</source>
        <translation>Vous pouvez revenir en arrière et utiliser le bouton en bas du panneau Correspondance pour mettre à jour le profil actuel ou l’enregistrer comme nouveau profil. Ou bien ouvrez l’autre fichier : vos modifications non enregistrées restent en place pour que vous puissiez les tester, et vous serez encore averti avant qu’elles ne soient perdues.</translation>
    </message>
    <message>
        <source>Go back and use the button at the bottom of the Mapping pane to update the current profile, or to save it as a new profile. Discarding loses these changes.</source>
        <translation>Revenez en arrière et utilisez le bouton en bas du panneau Correspondance pour mettre à jour le profil actuel ou l’enregistrer comme nouveau profil. Abandonner fait perdre ces modifications.</translation>
    </message>
    <message>
        <source>Discard Changes</source>
        <translation>Abandonner les modifications</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>Revenir</translation>
    </message>
    <message>
        <source>Go Ahead: Testing with a Different File</source>
        <translation>Continuer : tester avec un autre fichier</translation>
    </message>
    <message numerus="yes">
        <source>%n windows have unsaved changes to their mapping profiles</source>
        <translation>
            <numerusform>%n fenêtre a des modifications non enregistrées de son profil de correspondance</numerusform>
            <numerusform>%n fenêtres ont des modifications non enregistrées de leurs profils de correspondance</numerusform>
        </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Spreadsheets (*.xlsx *.csv)</source>
        <translation>Feuilles de calcul (*.xlsx *.csv)</translation>
    </message>
    <message>
        <source>QFX files (*.qfx)</source>
        <translation>Fichiers QFX (*.qfx)</translation>
    </message>
    <message>
        <source>Open QFX file immediately</source>
        <translation>Ouvrir le fichier QFX immédiatement</translation>
    </message>
    <message>
        <source>Its row was last exported on %1.</source>
        <translation>Sa ligne a été exportée pour la dernière fois le %1.</translation>
    </message>
    <message>
        <source>Its %1 rows were last exported on %2.</source>
        <translation>Ses %1 lignes ont été exportées pour la dernière fois le %2.</translation>
    </message>
    <message>
        <source>Every row of this file was exported before, so there is nothing new to export</source>
        <translation>Chaque ligne de ce fichier a déjà été exportée : il n’y a donc rien de nouveau à exporter</translation>
    </message>
    <message>
        <source>Export them again only if the finance program lost them: they are written with the FITIDs they were first exported with, and a program that still has them takes them for duplicates. To export only some, go back and turn off Exclude for those rows.</source>
        <translation>Ne les exportez de nouveau que si le logiciel de finances les a perdues : elles sont écrites avec les FITID de leur première exportation, et un logiciel qui les a encore les prend pour des doublons. Pour n’en exporter que certaines, revenez en arrière et désactivez « Exclure » pour ces lignes.</translation>
    </message>
    <message>
        <source>Export Them Again</source>
        <translation>Les exporter de nouveau</translation>
    </message>
    <message>
        <source>This change gives 1 row of this file that was exported before another FITID</source>
        <translation>Cette modification donne un autre FITID à 1 ligne de ce fichier déjà exportée</translation>
    </message>
    <message>
        <source>This change gives %1 rows of this file that were exported before other FITIDs</source>
        <translation>Cette modification donne d’autres FITID à %1 lignes de ce fichier déjà exportées</translation>
    </message>
    <message>
        <source>Colvaro goes on leaving these rows out, or writing them with the FITIDs they were first exported with, as long as its export history remembers them. Once the history is forgotten, a finance program would take them for new transactions.</source>
        <translation>Colvaro continue de laisser ces lignes de côté, ou de les écrire avec les FITID de leur première exportation, tant que son historique des exportations s’en souvient. Une fois l’historique oublié, un logiciel de finances les prendrait pour de nouvelles opérations.</translation>
    </message>
    <message>
        <source>Update Profile</source>
        <translation>Mettre à jour le profil</translation>
    </message>
</context>
<context>
    <name>tv::ui::RawGridModel</name>
    <message>
        <source>Mark this row as the header</source>
        <translation>Marquer cette ligne comme en-tête</translation>
    </message>
    <message>
        <source>Header row</source>
        <translation>Ligne d’en-tête</translation>
    </message>
    <message>
        <source>This row is hidden in the workbook</source>
        <translation>Cette ligne est masquée dans le classeur</translation>
    </message>
</context>
<context>
    <name>tv::ui::RawGridView</name>
    <message>
        <source>Source grid</source>
        <translation>Grille source</translation>
    </message>
    <message>
        <source>The sheet as read. Click a row&apos;s marker to use that row as the header row.</source>
        <translation>La feuille telle que lue. Cliquez sur le repère d’une ligne pour en faire la ligne d’en-tête.</translation>
    </message>
</context>
<context>
    <name>tv::ui::RecentFilesMenu</name>
    <message>
        <source>Open Recent</source>
        <translation>Ouvrir un fichier récent</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Effacer le menu</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameConditionRow</name>
    <message>
        <source>Column</source>
        <translation>Colonne</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Opérateur</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>and</source>
        <translation>et</translation>
    </message>
    <message>
        <source>To</source>
        <translation>À</translation>
    </message>
    <message>
        <source>Remove this condition</source>
        <translation>Supprimer cette condition</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>contient</translation>
    </message>
    <message>
        <source>starts with</source>
        <translation>commence par</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>est égal à</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>correspond à l’expression</translation>
    </message>
    <message>
        <source>amount equals</source>
        <translation>montant égal à</translation>
    </message>
    <message>
        <source>amount between</source>
        <translation>montant entre</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>est vide</translation>
    </message>
    <message>
        <source>%1 (column %2, missing)</source>
        <translation>%1 (colonne %2, absente)</translation>
    </message>
    <message>
        <source>Column %1 (missing)</source>
        <translation>Colonne %1 (absente)</translation>
    </message>
    <message>
        <source>A rule needs at least one condition</source>
        <translation>Une règle doit avoir au moins une condition</translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameRuleEditor</name>
    <message>
        <source>Rule name</source>
        <translation>Nom de la règle</translation>
    </message>
    <message>
        <source>Conditions (all must match)</source>
        <translation>Conditions (toutes doivent correspondre)</translation>
    </message>
    <message>
        <source>Add Condition</source>
        <translation>Ajouter une condition</translation>
    </message>
    <message>
        <source>Matching rows</source>
        <translation>Lignes correspondantes</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Leave out of the export</source>
        <translation>Écarter de l’export</translation>
    </message>
    <message>
        <source>Balance lines, totals, pending rows: shown in the preview, never exported</source>
        <translation>Lignes de solde, totaux, opérations en attente : affichés dans l’aperçu, jamais exportés</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Définir</translation>
    </message>
    <message>
        <source>leave as is</source>
        <translation>laisser tel quel</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>Bénéficiaire</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Mémo</translation>
    </message>
    <message>
        <source>Plain text, or use {Column name} to insert a column&apos;s value.</source>
        <translation>Texte simple, ou {Nom de colonne} pour insérer la valeur d’une colonne.</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameRulePreviewModel</name>
    <message>
        <source>Column %1</source>
        <translation>Colonne %1</translation>
    </message>
    <message>
        <source>Left out of the export</source>
        <translation>Écartée de l’export</translation>
    </message>
    <message>
        <source>(unchanged)</source>
        <translation>(inchangé)</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Correspond</translation>
    </message>
    <message>
        <source>Does not match</source>
        <translation>Ne correspond pas</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>Bénéficiaire</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Mémo</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameRulesSheet</name>
    <message>
        <source>Rename rules</source>
        <translation>Règles de renommage</translation>
    </message>
    <message>
        <source>Rules run top to bottom; the first rule whose conditions all match renames the row.</source>
        <translation>Les règles s’appliquent de haut en bas ; la première dont toutes les conditions correspondent renomme la ligne.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Add a rule</source>
        <translation>Ajouter une règle</translation>
    </message>
    <message>
        <source>Delete the selected rule</source>
        <translation>Supprimer la règle sélectionnée</translation>
    </message>
    <message>
        <source>Move up (runs earlier)</source>
        <translation>Monter (s’applique plus tôt)</translation>
    </message>
    <message>
        <source>Move down (runs later)</source>
        <translation>Descendre (s’applique plus tard)</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>This rule sets neither Payee nor Memo, so it changes nothing but still stops later rules from running.</source>
        <translation>Cette règle ne définit ni le bénéficiaire ni le mémo : elle ne change rien mais empêche les règles suivantes de s’appliquer.</translation>
    </message>
    <message>
        <source>New rule</source>
        <translation>Nouvelle règle</translation>
    </message>
    <message>
        <source>Untitled rule</source>
        <translation>Règle sans titre</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>No rules yet. Click + to add one.</source>
        <translation>Aucune règle pour l’instant. Cliquez sur + pour en ajouter une.</translation>
    </message>
    <message>
        <source>Select a rule to edit it.</source>
        <translation>Sélectionnez une règle pour la modifier.</translation>
    </message>
    <message>
        <source>Preview: %1 of %2 rows match this rule</source>
        <translation>Aperçu : %1 lignes sur %2 correspondent à cette règle</translation>
    </message>
</context>
</TS>
