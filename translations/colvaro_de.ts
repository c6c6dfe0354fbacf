<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>ConfirmationTexts</name>
    <message>
        <source>Confirm account before export</source>
        <translation>Konto vor dem Export bestätigen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Mapping profile</source>
        <translation>Zuordnungsprofil</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Datumsangaben</translation>
    </message>
    <message>
        <source>Transactions</source>
        <translation>Buchungen</translation>
    </message>
    <message>
        <source>Net total</source>
        <translation>Nettosumme</translation>
    </message>
    <message>
        <source>Closing balance</source>
        <translation>Schlusssaldo</translation>
    </message>
    <message>
        <source>Exported before</source>
        <translation>Schon exportiert</translation>
    </message>
    <message>
        <source>1 row left out</source>
        <translation>1 Zeile ausgelassen</translation>
    </message>
    <message>
        <source>%1 rows left out</source>
        <translation>%1 Zeilen ausgelassen</translation>
    </message>
    <message>
        <source>File contains %1, which belongs to this profile.</source>
        <translation>Die Datei enthält %1, das zu diesem Profil gehört.</translation>
    </message>
    <message>
        <source>This file contains %1, which belongs to profile “%2”, not “%3”. You may have picked the wrong profile.</source>
        <translation>Diese Datei enthält %1, das zum Profil „%2“ gehört, nicht zu „%3“. Möglicherweise haben Sie das falsche Profil gewählt.</translation>
    </message>
    <message>
        <source>This file doesn&apos;t contain any of “%1”&apos;s account identifiers (%2). That&apos;s expected only if the period has no transactions carrying them; otherwise you may have the wrong profile.</source>
        <translation>Diese Datei enthält keine der Kontokennungen von „%1“ (%2). Das ist nur zu erwarten, wenn der Zeitraum keine Buchungen mit ihnen hat; andernfalls haben Sie möglicherweise das falsche Profil.</translation>
    </message>
    <message>
        <source>“%1” has no account identifiers, so this file can&apos;t be checked automatically. Add some on the Mapping tab to enable this.</source>
        <translation>„%1“ hat keine Kontokennungen, daher kann diese Datei nicht automatisch geprüft werden. Fügen Sie auf dem Reiter Zuordnung welche hinzu, um die Prüfung zu ermöglichen.</translation>
    </message>
    <message>
        <source>Every row adds up to its balance</source>
        <translation>Jede Zeile stimmt mit ihrem Saldo überein</translation>
    </message>
    <message>
        <source>1 row does not add up to its balance</source>
        <translation>1 Zeile stimmt nicht mit ihrem Saldo überein</translation>
    </message>
    <message>
        <source>%1 rows do not add up to their balance</source>
        <translation>%1 Zeilen stimmen nicht mit ihrem Saldo überein</translation>
    </message>
    <message>
        <source>Export anyway: “%1” is correct</source>
        <translation>Trotzdem exportieren: „%1“ ist richtig</translation>
    </message>
    <message>
        <source>I&apos;ve checked that “%1” is the right account</source>
        <translation>Ich habe geprüft, dass „%1“ das richtige Konto ist</translation>
    </message>
    <message>
        <source>Export anyway…</source>
        <translation>Trotzdem exportieren…</translation>
    </message>
    <message>
        <source>Choose location…</source>
        <translation>Speicherort wählen…</translation>
    </message>
    <message>
        <source>No closing balance is known, so the file&apos;s balance (LEDGERBAL) is 0.00, and finance programs take it as the account&apos;s balance. Give the statement&apos;s closing balance to have it written.</source>
        <translation>Es ist kein Schlusssaldo bekannt, daher ist der Saldo der Datei (LEDGERBAL) 0.00, und Finanzprogramme übernehmen ihn als Kontostand. Geben Sie den Schlusssaldo des Kontoauszugs an, damit er geschrieben wird.</translation>
    </message>
    <message>
        <source>%1 reads the file&apos;s text as Windows-1252: letters outside plain ASCII will look wrong there. Write the text as Windows-1252 or in Latin letters.</source>
        <translation>%1 liest den Text der Datei als Windows-1252: Buchstaben außerhalb von einfachem ASCII sehen dort falsch aus. Schreiben Sie den Text als Windows-1252 oder in lateinischen Buchstaben.</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1 expects the bank&apos;s institution (FI ORG and FID) and its INTU.BID, and %2 is not set: it may refuse the file, or mix its transactions with another bank&apos;s. Set them in the account settings (the bank&apos;s own values).</source>
        <translation>%1 erwartet das Institut der Bank (FI ORG und FID) und ihre INTU.BID, und %2 ist nicht gesetzt: Es kann die Datei ablehnen oder ihre Buchungen mit denen einer anderen Bank vermischen. Setzen Sie sie in den Kontoeinstellungen (die eigenen Werte der Bank).</translation>
    </message>
    <message>
        <source>%1 expects the bank&apos;s institution (FI ORG and FID) and its INTU.BID, and %2 are not set: it may refuse the file, or mix its transactions with another bank&apos;s. Set them in the account settings (the bank&apos;s own values).</source>
        <translation>%1 erwartet das Institut der Bank (FI ORG und FID) und ihre INTU.BID, und %2 sind nicht gesetzt: Es kann die Datei ablehnen oder ihre Buchungen mit denen einer anderen Bank vermischen. Setzen Sie sie in den Kontoeinstellungen (die eigenen Werte der Bank).</translation>
    </message>
    <message>
        <source> (row %1)</source>
        <translation> (Zeile %1)</translation>
    </message>
    <message>
        <source> (the first is row %1)</source>
        <translation> (die erste ist Zeile %1)</translation>
    </message>
    <message>
        <source>1 row has neither payee nor memo: written with the payee “%1”%2.</source>
        <translation>1 Zeile hat weder Empfänger noch Notiz: mit dem Empfänger „%1“ geschrieben%2.</translation>
    </message>
    <message>
        <source>%1 rows have neither payee nor memo: written with the payee “%2”%3.</source>
        <translation>%1 Zeilen haben weder Empfänger noch Notiz: mit dem Empfänger „%2“ geschrieben%3.</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 Zeichen</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
    <message>
        <source>1 payee is longer than %1 takes (%2): cut where a character ends, the rest put at the start of the memo%3.</source>
        <translation>1 Empfänger ist länger, als %1 annimmt (%2): an einer Zeichengrenze gekürzt, der Rest steht am Anfang der Notiz%3.</translation>
    </message>
    <message>
        <source>%4 payees are longer than %1 takes (%2): cut where a character ends, the rest put at the start of the memo%3.</source>
        <translation>%4 Empfänger sind länger, als %1 annimmt (%2): an einer Zeichengrenze gekürzt, der Rest steht am Anfang der Notiz%3.</translation>
    </message>
    <message>
        <source>1 memo is longer than %1 takes (%2): cut where a character ends, the rest left out%3.</source>
        <translation>1 Notiz ist länger, als %1 annimmt (%2): an einer Zeichengrenze gekürzt, der Rest weggelassen%3.</translation>
    </message>
    <message>
        <source>%4 memos are longer than %1 takes (%2): cut where a character ends, the rest left out%3.</source>
        <translation>%4 Notizen sind länger, als %1 annimmt (%2): an einer Zeichengrenze gekürzt, der Rest weggelassen%3.</translation>
    </message>
</context>
<context>
    <name>CoreTexts</name>
    <message>
        <source>Date (DTPOSTED)</source>
        <translation>Datum (DTPOSTED)</translation>
    </message>
    <message>
        <source>Amount (TRNAMT)</source>
        <translation>Betrag (TRNAMT)</translation>
    </message>
    <message>
        <source>Payee (NAME)</source>
        <translation>Empfänger (NAME)</translation>
    </message>
    <message>
        <source>Memo (MEMO)</source>
        <translation>Notiz (MEMO)</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Währung</translation>
    </message>
    <message>
        <source>Debit (money out)</source>
        <translation>Soll (Ausgang)</translation>
    </message>
    <message>
        <source>Credit (money in)</source>
        <translation>Haben (Eingang)</translation>
    </message>
    <message>
        <source>Debit/credit indicator</source>
        <translation>Soll/Haben-Kennzeichen</translation>
    </message>
    <message>
        <source>Balance (LEDGERBAL)</source>
        <translation>Saldo (LEDGERBAL)</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Not exported – error</source>
        <translation>Nicht exportiert – Fehler</translation>
    </message>
    <message>
        <source>Left out by rule “%1”</source>
        <translation>Durch Regel „%1“ ausgelassen</translation>
    </message>
    <message>
        <source>Included – duplicate of row %1</source>
        <translation>Enthalten – Duplikat von Zeile %1</translation>
    </message>
    <message>
        <source>Included</source>
        <translation>Enthalten</translation>
    </message>
    <message>
        <source>Excluded by you (duplicate of row %1)</source>
        <translation>Von Ihnen ausgeschlossen (Duplikat von Zeile %1)</translation>
    </message>
    <message>
        <source>Excluded by you</source>
        <translation>Von Ihnen ausgeschlossen</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <source>%1 will be exported</source>
        <translation>%1 werden exportiert</translation>
    </message>
    <message>
        <source>%1 excluded by you</source>
        <translation>%1 von Ihnen ausgeschlossen</translation>
    </message>
    <message>
        <source>%1 left out by rules</source>
        <translation>%1 durch Regeln ausgelassen</translation>
    </message>
    <message>
        <source>%1 with errors (not exported)</source>
        <translation>%1 mit Fehlern (nicht exportiert)</translation>
    </message>
    <message>
        <source>1 duplicate of an earlier row</source>
        <translation>1 Duplikat einer früheren Zeile</translation>
    </message>
    <message>
        <source>%1 duplicates of an earlier row</source>
        <translation>%1 Duplikate früherer Zeilen</translation>
    </message>
    <message>
        <source>decimal comma</source>
        <translation>Dezimalkomma</translation>
    </message>
    <message>
        <source>decimal point with any grouping</source>
        <translation>Dezimalpunkt mit beliebiger Gruppierung</translation>
    </message>
    <message>
        <source>plain decimal point</source>
        <translation>einfacher Dezimalpunkt</translation>
    </message>
    <message>
        <source>negatives in parentheses</source>
        <translation>negative Beträge in Klammern</translation>
    </message>
    <message>
        <source>trailing minus</source>
        <translation>nachgestelltes Minus</translation>
    </message>
    <message>
        <source>CR/DR marks</source>
        <translation>CR/DR-Kennzeichen</translation>
    </message>
    <message>
        <source>currency signs</source>
        <translation>Währungszeichen</translation>
    </message>
    <message>
        <source>Negative in parentheses: (12.50)</source>
        <translation>Negativ in Klammern: (12.50)</translation>
    </message>
    <message>
        <source>Trailing minus: 12.50-</source>
        <translation>Nachgestelltes Minus: 12.50-</translation>
    </message>
    <message>
        <source>CR / DR marks: 12.50 DR</source>
        <translation>CR/DR-Kennzeichen: 12.50 DR</translation>
    </message>
    <message>
        <source>Currency signs: $12.50, 12,50 €</source>
        <translation>Währungszeichen: $12.50, 12,50 €</translation>
    </message>
    <message>
        <source>Flip the sign of every amount</source>
        <translation>Vorzeichen jedes Betrags umkehren</translation>
    </message>
    <message>
        <source>Debit words</source>
        <translation>Soll-Wörter</translation>
    </message>
    <message>
        <source>Credit words</source>
        <translation>Haben-Wörter</translation>
    </message>
    <message>
        <source>Decimal mark</source>
        <translation>Dezimalzeichen</translation>
    </message>
    <message>
        <source>Exported on %1 (%2)</source>
        <translation>Exportiert am %1 (%2)</translation>
    </message>
    <message>
        <source>%1 exported before</source>
        <translation>%1 schon exportiert</translation>
    </message>
    <message>
        <source>Missing or unmapped date</source>
        <translation>Datum fehlt oder ist keiner Spalte zugeordnet</translation>
    </message>
    <message>
        <source>Could not parse date &apos;%1&apos;</source>
        <translation>Datum „%1“ konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Missing or unmapped amount</source>
        <translation>Betrag fehlt oder ist keiner Spalte zugeordnet</translation>
    </message>
    <message>
        <source>Could not parse amount &apos;%1&apos;</source>
        <translation>Betrag „%1“ konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Missing debit/credit indicator</source>
        <translation>Soll/Haben-Kennzeichen fehlt</translation>
    </message>
    <message>
        <source>Unknown debit/credit indicator &apos;%1&apos;</source>
        <translation>Unbekanntes Soll/Haben-Kennzeichen „%1“</translation>
    </message>
    <message>
        <source>Debit &apos;%1&apos; and credit &apos;%2&apos; are both filled</source>
        <translation>Soll „%1“ und Haben „%2“ sind beide ausgefüllt</translation>
    </message>
    <message>
        <source>Debit and credit are both empty</source>
        <translation>Soll und Haben sind beide leer</translation>
    </message>
    <message>
        <source>Currency &apos;%1&apos; does not match account currency &apos;%2&apos;</source>
        <translation>Währung „%1“ passt nicht zur Kontowährung „%2“</translation>
    </message>
    <message>
        <source>Could not parse balance &apos;%1&apos;</source>
        <translation>Saldo „%1“ konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 is longer than %2 characters</source>
        <translation>%1 ist länger als %2 Zeichen</translation>
    </message>
    <message>
        <source>%1 is longer than %2 characters after rename rules</source>
        <translation>%1 ist nach den Umbenennungsregeln länger als %2 Zeichen</translation>
    </message>
    <message>
        <source>Template for %1 has mismatched { } braces</source>
        <translation>Die Vorlage für %1 hat unpaarige { }-Klammern</translation>
    </message>
    <message>
        <source>Template for %1 has more than %2 placeholders</source>
        <translation>Die Vorlage für %1 hat mehr als %2 Platzhalter</translation>
    </message>
    <message>
        <source>Template for %1 has an empty {} placeholder</source>
        <translation>Die Vorlage für %1 hat einen leeren {}-Platzhalter</translation>
    </message>
    <message>
        <source>Template for %1 references unknown column &apos;%2&apos;</source>
        <translation>Die Vorlage für %1 verweist auf die unbekannte Spalte „%2“</translation>
    </message>
</context>
<context>
    <name>colvaro</name>
    <message>
        <source>Turns bank exports (CSV or XLSX) into QFX statements.</source>
        <translation>Wandelt Bankexporte (CSV oder XLSX) in QFX-Kontoauszüge um.</translation>
    </message>
    <message>
        <source>A .csv or .xlsx file to open (a path or a file:// URL).</source>
        <translation>Eine zu öffnende .csv- oder .xlsx-Datei (ein Pfad oder eine file://-URL).</translation>
    </message>
</context>
<context>
    <name>tv::app::AppShell</name>
    <message>
        <source>About Colvaro</source>
        <translation>Über Colvaro</translation>
    </message>
    <message>
        <source>&lt;b&gt;Colvaro&lt;/b&gt; %1&lt;p&gt;Turns bank and credit-card exports (CSV or XLSX) into QFX statements for personal-finance programs.&lt;/p&gt;</source>
        <translation>&lt;b&gt;Colvaro&lt;/b&gt; %1&lt;p&gt;Wandelt Bank- und Kreditkartenexporte (CSV oder XLSX) in QFX-Kontoauszüge für Finanzprogramme um.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>tv::app::Updater</name>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>Colvaro %1 is updated through your system&apos;s package manager.</source>
        <translation>Colvaro %1 wird über die Paketverwaltung Ihres Systems aktualisiert.</translation>
    </message>
    <message>
        <source>New versions arrive with your other system updates, for example with “sudo apt update” followed by “sudo apt upgrade”, or through your desktop&apos;s software updater.</source>
        <translation>Neue Versionen kommen mit Ihren übrigen Systemupdates, zum Beispiel mit „sudo apt update“ und danach „sudo apt upgrade“, oder über die Softwareaktualisierung Ihrer Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>This copy of Colvaro %1 was built from its sources, not installed from a package, so no package manager updates it.</source>
        <translation>Diese Kopie von Colvaro %1 wurde aus den Quellen gebaut, nicht aus einem Paket installiert; daher aktualisiert sie keine Paketverwaltung.</translation>
    </message>
    <message>
        <source>To update it, build a newer version from its sources, or install the Colvaro package: your system&apos;s package manager then keeps it up to date.</source>
        <translation>Bauen Sie zum Aktualisieren eine neuere Version aus den Quellen oder installieren Sie das Colvaro-Paket: Dann hält die Paketverwaltung Ihres Systems es aktuell.</translation>
    </message>
</context>
<context>
    <name>tv::ui::AccountIdentifiersBox</name>
    <message>
        <source>Account identifiers</source>
        <translation>Kontokennungen</translation>
    </message>
    <message>
        <source>Text that appears in this account&apos;s files (e.g. debit card numbers). Used to warn if a file is opened with the wrong profile.</source>
        <translation>Text, der in den Dateien dieses Kontos vorkommt (z. B. Debitkartennummern). Damit wird gewarnt, wenn eine Datei mit dem falschen Profil geöffnet wird.</translation>
    </message>
    <message>
        <source>Add identifier text</source>
        <translation>Kennungstext hinzufügen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>Add card number %1 found in this file</source>
        <translation>In dieser Datei gefundene Kartennummer %1 hinzufügen</translation>
    </message>
</context>
<context>
    <name>tv::ui::AppCommands</name>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Colvaro Support</source>
        <translation>Colvaro-Support</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>Show Application Support Folder</source>
        <translation>Ordner mit Programmdaten anzeigen</translation>
    </message>
    <message>
        <source>About Colvaro</source>
        <translation>Über Colvaro</translation>
    </message>
</context>
<context>
    <name>tv::ui::ColumnMappingView</name>
    <message>
        <source>Delete mapping profile &quot;%1&quot;? This cannot be undone.</source>
        <translation>Zuordnungsprofil „%1“ löschen? Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete Profile…</source>
        <translation>Profil löschen…</translation>
    </message>
    <message>
        <source>%1 Advanced…</source>
        <translation>%1 Erweitert…</translation>
    </message>
    <message>
        <source>Rename specific transactions, e.g. by merchant and amount</source>
        <translation>Bestimmte Buchungen umbenennen, z. B. nach Händler und Betrag</translation>
    </message>
    <message>
        <source>Account Settings</source>
        <translation>Kontoeinstellungen</translation>
    </message>
    <message>
        <source>Bank ID</source>
        <translation>Bankkennung</translation>
    </message>
    <message>
        <source>Account ID</source>
        <translation>Kontonummer</translation>
    </message>
    <message>
        <source>Account type</source>
        <translation>Kontoart</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Währung</translation>
    </message>
    <message>
        <source>Profile name</source>
        <translation>Profilname</translation>
    </message>
    <message>
        <source>Rename rules… (%1)</source>
        <translation>Umbenennungsregeln… (%1)</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Only the first %1 of the file&apos;s %2 columns are listed.</source>
        <translation>Nur die ersten %1 der %2 Spalten der Datei sind aufgeführt.</translation>
    </message>
    <message>
        <source>%1 Advanced</source>
        <translation>%1 Erweitert</translation>
    </message>
    <message>
        <source>Update profile</source>
        <translation>Profil aktualisieren</translation>
    </message>
    <message>
        <source>Save as new profile</source>
        <translation>Als neues Profil speichern</translation>
    </message>
    <message>
        <source>Another profile is already named &quot;%1&quot;. Pick a different name to save a copy.</source>
        <translation>Ein anderes Profil heißt bereits „%1“. Wählen Sie einen anderen Namen, um eine Kopie zu speichern.</translation>
    </message>
</context>
<context>
    <name>tv::ui::ContentView</name>
    <message>
        <source>Proposed from this file: look it over on the Mapping tab.</source>
        <translation>Aus dieser Datei vorgeschlagen: Prüfen Sie ihn im Tab „Zuordnung“.</translation>
    </message>
    <message>
        <source>Open an xlsx or csv file to begin.</source>
        <translation>Öffnen Sie zum Beginnen eine xlsx- oder csv-Datei.</translation>
    </message>
    <message>
        <source>Open xlsx or csv…</source>
        <translation>xlsx oder csv öffnen…</translation>
    </message>
    <message>
        <source>Export QFX…</source>
        <translation>QFX exportieren…</translation>
    </message>
    <message>
        <source>Source:</source>
        <translation>Quelle:</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>Tabellenblatt</translation>
    </message>
    <message>
        <source>The sheet of the workbook to convert</source>
        <translation>Das umzuwandelnde Blatt der Arbeitsmappe</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Reiter</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Umwandeln</translation>
    </message>
    <message>
        <source>Mapping</source>
        <translation>Zuordnung</translation>
    </message>
    <message>
        <source>Edit Mapping…</source>
        <translation>Zuordnung bearbeiten…</translation>
    </message>
    <message>
        <source>Show in Finder</source>
        <translation>Im Dateimanager zeigen</translation>
    </message>
    <message>
        <source>Copy Path</source>
        <translation>Pfad kopieren</translation>
    </message>
    <message>
        <source>Your changes are still in this window: save them again once the problem is fixed.</source>
        <translation>Ihre Änderungen sind noch in diesem Fenster: Speichern Sie sie erneut, sobald das Problem behoben ist.</translation>
    </message>
    <message>
        <source>Sheet:</source>
        <translation>Tabellenblatt:</translation>
    </message>
    <message>
        <source>Every row of this file was exported before</source>
        <translation>Jede Zeile dieser Datei wurde schon exportiert</translation>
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
        <translation>Häkchen</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Question mark</source>
        <translation>Fragezeichen</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Closing balance</source>
        <translation>Schlusssaldo</translation>
    </message>
    <message>
        <source>e.g. 1036.47</source>
        <translation>z. B. 1036.47</translation>
    </message>
    <message>
        <source>The balance the statement ends with, written as the file&apos;s balance (LEDGERBAL)</source>
        <translation>Der Saldo, mit dem der Kontoauszug endet, als Saldo der Datei geschrieben (LEDGERBAL)</translation>
    </message>
    <message>
        <source>on</source>
        <translation>am</translation>
    </message>
    <message>
        <source>Closing balance date</source>
        <translation>Datum des Schlusssaldos</translation>
    </message>
    <message>
        <source>“%1” is not an amount: write it with “.” as the decimal point, e.g. -1234.56.</source>
        <translation>„%1“ ist kein Betrag: Schreiben Sie ihn mit „.“ als Dezimalpunkt, z. B. -1234.56.</translation>
    </message>
</context>
<context>
    <name>tv::ui::FieldTemplateEditorView</name>
    <message>
        <source>%1 template</source>
        <translation>Vorlage für %1</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>Insert column…</source>
        <translation>Spalte einfügen…</translation>
    </message>
    <message>
        <source>Inserts the column name into the text box you last clicked: {Name} in the template, plain name in a rule</source>
        <translation>Fügt den Spaltennamen in das zuletzt angeklickte Textfeld ein: {Name} in der Vorlage, den bloßen Namen in einer Regel</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Add Rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Replacement</source>
        <translation>Ersetzung</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Rules for &quot;%1&quot;</source>
        <translation>Regeln für „%1“</translation>
    </message>
</context>
<context>
    <name>tv::ui::FileDropTarget</name>
    <message>
        <source>Drop one file at a time</source>
        <translation>Legen Sie jeweils nur eine Datei ab</translation>
    </message>
    <message>
        <source>A window converts one file. Use File ▸ New Window for another.</source>
        <translation>Ein Fenster wandelt eine Datei um. Für eine weitere verwenden Sie Datei ▸ Neues Fenster.</translation>
    </message>
    <message>
        <source>Only .csv and .xlsx files can be opened</source>
        <translation>Nur .csv- und .xlsx-Dateien können geöffnet werden</translation>
    </message>
    <message>
        <source>“%1” is neither.</source>
        <translation>„%1“ ist keine davon.</translation>
    </message>
</context>
<context>
    <name>tv::ui::FlowBridge</name>
    <message>
        <source>There is not enough memory for this file.</source>
        <translation>Für diese Datei reicht der Arbeitsspeicher nicht.</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The rows could not be mapped</source>
        <translation>Die Zeilen konnten nicht zugeordnet werden</translation>
    </message>
    <message>
        <source>Opening “%1”…</source>
        <translation>„%1“ wird geöffnet…</translation>
    </message>
    <message>
        <source>The file could not be opened</source>
        <translation>Die Datei konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Mapping the rows…</source>
        <translation>Zeilen werden zugeordnet…</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Wird exportiert…</translation>
    </message>
    <message>
        <source>Comparing FITIDs…</source>
        <translation>FITIDs werden verglichen…</translation>
    </message>
</context>
<context>
    <name>tv::ui::FormatsGroup</name>
    <message>
        <source>decimal comma</source>
        <translation>Dezimalkomma</translation>
    </message>
    <message>
        <source>decimal point with any grouping</source>
        <translation>Dezimalpunkt mit beliebiger Gruppierung</translation>
    </message>
    <message>
        <source>plain decimal point</source>
        <translation>einfacher Dezimalpunkt</translation>
    </message>
    <message>
        <source>Formats</source>
        <translation>Formate</translation>
    </message>
    <message>
        <source>No header row: every row is a transaction</source>
        <translation>Keine Kopfzeile: Jede Zeile ist eine Buchung</translation>
    </message>
    <message>
        <source>The columns are then named Column 1, Column 2, …</source>
        <translation>Die Spalten heißen dann Spalte 1, Spalte 2, …</translation>
    </message>
    <message>
        <source>Amounts</source>
        <translation>Beträge</translation>
    </message>
    <message>
        <source>1,234.56 or 1 234.56 or 1&apos;234.56</source>
        <translation>1,234.56 oder 1 234.56 oder 1&apos;234.56</translation>
    </message>
    <message>
        <source>1.234,56 or 1 234,56</source>
        <translation>1.234,56 oder 1 234,56</translation>
    </message>
    <message>
        <source>How the amounts write their decimals and thousands</source>
        <translation>Wie die Beträge Dezimalstellen und Tausender schreiben</translation>
    </message>
    <message>
        <source>For card exports that list purchases as positive amounts</source>
        <translation>Für Kartenexporte, die Einkäufe als positive Beträge aufführen</translation>
    </message>
    <message>
        <source>The words of the debit/credit column, separated by commas</source>
        <translation>Die Wörter der Soll/Haben-Spalte, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>Some card exports mark only credits and leave the indicator of a charge empty</source>
        <translation>Manche Kartenexporte kennzeichnen nur Gutschriften und lassen das Kennzeichen einer Belastung leer</translation>
    </message>
    <message>
        <source>Use Suggested Format</source>
        <translation>Vorgeschlagenes Format verwenden</translation>
    </message>
    <message>
        <source>Error row</source>
        <translation>Fehlerzeile</translation>
    </message>
    <message>
        <source>Money out (debit)</source>
        <translation>Ausgang (Soll)</translation>
    </message>
    <message>
        <source>Money in (credit)</source>
        <translation>Eingang (Haben)</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Datumsangaben</translation>
    </message>
    <message>
        <source>Date format</source>
        <translation>Datumsformat</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Day first: 25/03/2021</source>
        <translation>Tag zuerst: 25/03/2021</translation>
    </message>
    <message>
        <source>Month first: 03/25/2021</source>
        <translation>Monat zuerst: 03/25/2021</translation>
    </message>
    <message>
        <source>Year first: 2021/03/25</source>
        <translation>Jahr zuerst: 2021/03/25</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Automatic reads the usual forms and decides day or month first once for the whole date column</source>
        <translation>Automatisch liest die üblichen Formen und entscheidet einmal für die ganze Datumsspalte, ob Tag oder Monat zuerst steht</translation>
    </message>
    <message>
        <source>Date pattern</source>
        <translation>Datumsmuster</translation>
    </message>
    <message>
        <source>An ICU date pattern: dd.MM.yyyy, yyyy/MM/dd, dd-MMM-yy, d MMM yyyy</source>
        <translation>Ein ICU-Datumsmuster: dd.MM.yyyy, yyyy/MM/dd, dd-MMM-yy, d MMM yyyy</translation>
    </message>
    <message>
        <source>Month names locale</source>
        <translation>Sprache der Monatsnamen</translation>
    </message>
    <message>
        <source>Month names: de, nl…</source>
        <translation>Monatsnamen: de, nl…</translation>
    </message>
    <message>
        <source>The language of month names besides English (an ICU locale such as de or nl_NL)</source>
        <translation>Die Sprache der Monatsnamen neben Englisch (ein ICU-Gebietsschema wie de oder nl_NL)</translation>
    </message>
    <message>
        <source>Read dates day first</source>
        <translation>Tag zuerst lesen</translation>
    </message>
    <message>
        <source>Every date of this file can be read either way; they were read month first</source>
        <translation>Jedes Datum dieser Datei lässt sich auf beide Arten lesen; sie wurden Monat zuerst gelesen</translation>
    </message>
    <message>
        <source>Text encoding</source>
        <translation>Zeichenkodierung</translation>
    </message>
    <message>
        <source>How a CSV file&apos;s text is written. Automatic reads UTF-8, UTF-16 with a byte-order mark, else Windows-1252; any other name ICU knows may be typed</source>
        <translation>Wie der Text einer CSV-Datei kodiert ist. Automatisch liest UTF-8, UTF-16 mit Byte-Order-Mark, sonst Windows-1252; jeder andere Name, den ICU kennt, kann eingegeben werden</translation>
    </message>
    <message>
        <source>Some amounts could not be read. Suggested for this file: %1.</source>
        <translation>Einige Beträge konnten nicht gelesen werden. Vorschlag für diese Datei: %1.</translation>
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
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>New Window</source>
        <translation>Neues Fenster</translation>
    </message>
    <message>
        <source>Open xlsx or csv…</source>
        <translation>xlsx oder csv öffnen…</translation>
    </message>
    <message>
        <source>Export QFX…</source>
        <translation>QFX exportieren…</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
</context>
<context>
    <name>tv::ui::MappedPreviewModel</name>
    <message>
        <source>Row %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>Left out by rule “%1”</source>
        <translation>Durch Regel „%1“ ausgelassen</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Betrag</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Exported before to %1. Turn off Exclude to export it again, with the FITID it was first exported with.</source>
        <translation>Schon exportiert nach %1. Schalten Sie „Ausschließen“ aus, um sie erneut zu exportieren, mit der FITID ihres ersten Exports.</translation>
    </message>
    <message>
        <source>Exported before to %1; exported again with the FITID it was first exported with.</source>
        <translation>Schon exportiert nach %1; wird erneut exportiert, mit der FITID ihres ersten Exports.</translation>
    </message>
</context>
<context>
    <name>tv::ui::MappedPreviewView</name>
    <message>
        <source>Mapped preview</source>
        <translation>Vorschau der Zuordnung</translation>
    </message>
    <message>
        <source>Mapped rows</source>
        <translation>Zugeordnete Zeilen</translation>
    </message>
    <message>
        <source>Every row of this file was exported before: there is nothing new to export. Turn off Exclude for a row to export it again.</source>
        <translation>Jede Zeile dieser Datei wurde schon exportiert: Es gibt nichts Neues zu exportieren. Schalten Sie „Ausschließen“ für eine Zeile aus, um sie erneut zu exportieren.</translation>
    </message>
</context>
<context>
    <name>tv::ui::MappingProfilePicker</name>
    <message>
        <source>Mapping profile</source>
        <translation>Zuordnungsprofil</translation>
    </message>
    <message>
        <source>New mapping</source>
        <translation>Neue Zuordnung</translation>
    </message>
</context>
<context>
    <name>tv::ui::PreviewHintsView</name>
    <message>
        <source>… and 1 more pattern that took too long on some cells.</source>
        <translation>… und 1 weiteres Muster, das bei einigen Zellen zu lange brauchte.</translation>
    </message>
    <message>
        <source>… and %1 more patterns that took too long on some cells.</source>
        <translation>… und %1 weitere Muster, die bei einigen Zellen zu lange brauchten.</translation>
    </message>
    <message>
        <source>The pattern “%1” took too long on 1 cell, which was left as it was.</source>
        <translation>Das Muster „%1“ brauchte bei 1 Zelle zu lange; sie blieb unverändert.</translation>
    </message>
    <message>
        <source>The pattern “%1” took too long on %2 cells, which were left as they were.</source>
        <translation>Das Muster „%1“ brauchte bei %2 Zellen zu lange; sie blieben unverändert.</translation>
    </message>
    <message>
        <source>Some amounts could not be read. Suggested for this file: %1.</source>
        <translation>Einige Beträge konnten nicht gelesen werden. Vorschlag für diese Datei: %1.</translation>
    </message>
    <message>
        <source>Use %1</source>
        <translation>%1 verwenden</translation>
    </message>
    <message>
        <source>Read dates day first</source>
        <translation>Tag zuerst lesen</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>Some dates can only be day first (row %1) and some only month first (row %2); dates that could be either are read month first. Set the date format on the Mapping tab&apos;s profile if that is wrong.</source>
        <translation>Manche Daten können nur Tag zuerst sein (Zeile %1), manche nur Monat zuerst (Zeile %2); Daten, die beides sein können, werden Monat zuerst gelesen. Stellen Sie das Datumsformat im Profil auf dem Reiter Zuordnung ein, falls das falsch ist.</translation>
    </message>
    <message>
        <source>Every date can be read day first or month first (row %1 is the first); they were read month first. If they are day first, set the profile&apos;s date order to day first.</source>
        <translation>Jedes Datum kann Tag zuerst oder Monat zuerst gelesen werden (Zeile %1 ist die erste); sie wurden Monat zuerst gelesen. Stehen sie Tag zuerst, stellen Sie die Datumsreihenfolge des Profils auf Tag zuerst.</translation>
    </message>
    <message>
        <source>1 row does not add up to its balance: row %1.</source>
        <translation>1 Zeile passt nicht zu ihrem Saldo: Zeile %1.</translation>
    </message>
    <message>
        <source>%1 rows do not add up to their balance; the first is row %2.</source>
        <translation>%1 Zeilen passen nicht zu ihrem Saldo; die erste ist Zeile %2.</translation>
    </message>
    <message>
        <source>The file was read as Windows-1252, but its text looks like %1. If letters look wrong, set the profile&apos;s encoding to %1.</source>
        <translation>Die Datei wurde als Windows-1252 gelesen, ihr Text sieht aber nach %1 aus. Wenn Buchstaben falsch aussehen, stellen Sie die Kodierung des Profils auf %1.</translation>
    </message>
    <message>
        <source>Read as %1</source>
        <translation>Als %1 lesen</translation>
    </message>
    <message>
        <source>The file is UTF-8 except for one byte (byte %1, on line %2), which was read as Windows-1252. If the letter there looks wrong, correct it in the file.</source>
        <translation>Die Datei ist UTF-8 bis auf ein Byte (Byte %1, in Zeile %2), das als Windows-1252 gelesen wurde. Sieht der Buchstabe dort falsch aus, korrigieren Sie ihn in der Datei.</translation>
    </message>
    <message>
        <source>The file is UTF-8 except for %1 bytes (the first is byte %2, on line %3), which were read as Windows-1252. If letters there look wrong, correct them in the file.</source>
        <translation>Die Datei ist UTF-8 bis auf %1 Bytes (das erste ist Byte %2, in Zeile %3), die als Windows-1252 gelesen wurden. Sehen Buchstaben dort falsch aus, korrigieren Sie sie in der Datei.</translation>
    </message>
    <message>
        <source>The file has no byte-order mark, but every other byte is zero: it was read as %1.</source>
        <translation>Die Datei hat keine Byte-Order-Mark, aber jedes zweite Byte ist null: Sie wurde als %1 gelesen.</translation>
    </message>
    <message>
        <source>The workbook hides row %1, which is mapped like the others. If it is not a transaction (a pending row, perhaps), exclude it or leave it out with a rule.</source>
        <translation>Die Arbeitsmappe blendet Zeile %1 aus, die wie die anderen zugeordnet wird. Ist sie keine Buchung (vielleicht eine vorgemerkte), schließen Sie sie aus oder lassen Sie sie mit einer Regel weg.</translation>
    </message>
    <message>
        <source>The workbook hides rows %1, which are mapped like the others. If they are not transactions (pending rows, perhaps), exclude them or leave them out with a rule.</source>
        <translation>Die Arbeitsmappe blendet die Zeilen %1 aus, die wie die anderen zugeordnet werden. Sind sie keine Buchungen (vielleicht vorgemerkte), schließen Sie sie aus oder lassen Sie sie mit einer Regel weg.</translation>
    </message>
    <message>
        <source>A quote opened in row %1 is never closed, so the rest of the file was read into that row.</source>
        <translation>Ein in Zeile %1 geöffnetes Anführungszeichen wird nie geschlossen; daher wurde der Rest der Datei in diese Zeile gelesen.</translation>
    </message>
    <message>
        <source>A quote in the header row is never closed, so the rest of the file was read into that row.</source>
        <translation>Ein Anführungszeichen in der Kopfzeile wird nie geschlossen; daher wurde der Rest der Datei in diese Zeile gelesen.</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>The dates have no year: they were read in %1, the latest year that does not put them after today.</source>
        <translation>Die Daten haben kein Jahr: Sie wurden im Jahr %1 gelesen, dem letzten Jahr, das sie nicht nach heute legt.</translation>
    </message>
    <message>
        <source>The dates have no year: they were read in %1, the latest years that do not put them after today.</source>
        <translation>Die Daten haben kein Jahr: Sie wurden in den Jahren %1 gelesen, den letzten Jahren, die sie nicht nach heute legen.</translation>
    </message>
</context>
<context>
    <name>tv::ui::ProfileUndo</name>
    <message>
        <source>Profile Edit</source>
        <translation>Profiländerung</translation>
    </message>
    <message>
        <source>Field Choice</source>
        <translation>Feldwahl</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>Clean-up</source>
        <translation>Bereinigung</translation>
    </message>
    <message>
        <source>Rename Rules</source>
        <translation>Umbenennungsregeln</translation>
    </message>
    <message>
        <source>Account Settings</source>
        <translation>Kontoeinstellungen</translation>
    </message>
    <message>
        <source>Identifiers</source>
        <translation>Kennungen</translation>
    </message>
    <message>
        <source>Formats</source>
        <translation>Formate</translation>
    </message>
</context>
<context>
    <name>tv::ui::ProposalBar</name>
    <message>
        <source>Proposed from the file, unsure: %1</source>
        <translation>Aus der Datei vorgeschlagen, unsicher: %1</translation>
    </message>
    <message>
        <source>Proposed from the file: %1</source>
        <translation>Aus der Datei vorgeschlagen: %1</translation>
    </message>
    <message>
        <source>Unsure %1: %2</source>
        <translation>Unsicher – %1: %2</translation>
    </message>
    <message>
        <source>header row</source>
        <translation>Kopfzeile</translation>
    </message>
    <message>
        <source>%1 column</source>
        <translation>Spalte %1</translation>
    </message>
    <message>
        <source>amount format</source>
        <translation>Betragsformat</translation>
    </message>
    <message>
        <source>date format</source>
        <translation>Datumsformat</translation>
    </message>
    <message>
        <source>debit/credit words</source>
        <translation>Soll/Haben-Wörter</translation>
    </message>
    <message>
        <source>sign of the amounts</source>
        <translation>Vorzeichen der Beträge</translation>
    </message>
    <message>
        <source>account currency</source>
        <translation>Kontowährung</translation>
    </message>
    <message>
        <source>text encoding</source>
        <translation>Textkodierung</translation>
    </message>
    <message>
        <source>rows left out</source>
        <translation>ausgelassene Zeilen</translation>
    </message>
    <message>
        <source>Undo Proposal</source>
        <translation>Vorschlag zurücknehmen</translation>
    </message>
    <message>
        <source>Back to the mapping as it was before the proposal</source>
        <translation>Zurück zur Zuordnung, wie sie vor dem Vorschlag war</translation>
    </message>
    <message>
        <source>Proposed from this file: the marked choices are guesses; hover over one to see why. Change any that are wrong, then save the mapping under a name.</source>
        <translation>Aus dieser Datei vorgeschlagen: Die markierten Angaben sind geschätzt; zeigen Sie auf eine, um den Grund zu sehen. Ändern Sie falsche Angaben und speichern Sie die Zuordnung dann unter einem Namen.</translation>
    </message>
    <message>
        <source>1 choice marked in orange could not be settled from the file.</source>
        <translation>1 orange markierte Angabe ließ sich aus der Datei nicht klären.</translation>
    </message>
    <message>
        <source>%1 choices marked in orange could not be settled from the file.</source>
        <translation>%1 orange markierte Angaben ließen sich aus der Datei nicht klären.</translation>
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
        <translation>Lateinische Buchstaben (Windows-1252)</translation>
    </message>
    <message>
        <source>English and Western European letters only: a row with other characters (Cyrillic, “ż”, an emoji) stops the export.</source>
        <translation>Nur englische und westeuropäische Buchstaben: Eine Zeile mit anderen Zeichen (kyrillisch, „ż“, ein Emoji) hält den Export an.</translation>
    </message>
    <message>
        <source>Text in any language, as it is. For GnuCash, KMyMoney, HomeBank, Skrooge, ledger-autosync and other readers through libofx or ofxparse.</source>
        <translation>Text in jeder Sprache, so wie er ist. Für GnuCash, KMyMoney, HomeBank, Skrooge, ledger-autosync und andere Programme, die über libofx oder ofxparse lesen.</translation>
    </message>
    <message>
        <source>Windows-1252, with what it cannot hold spelled in Latin letters (“Пятёрочка” becomes “Pyatërochka”). For readers that take Windows-1252 only, such as Quicken and Microsoft Money.</source>
        <translation>Windows-1252; was es nicht fassen kann, wird in lateinischen Buchstaben geschrieben („Пятёрочка“ wird zu „Pyatërochka“). Für Programme, die nur Windows-1252 lesen, etwa Quicken und Microsoft Money.</translation>
    </message>
    <message>
        <source>Generic</source>
        <translation>Allgemein</translation>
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
        <translation>Die Datei, wie sie immer geschrieben wurde: Namen und Notizen beliebiger Länge.</translation>
    </message>
    <message>
        <source>Names over 32 characters are cut and the rest starts the memo; no empty elements. Quicken expects the institution and the Intuit bank ID below.</source>
        <translation>Namen über 32 Zeichen werden gekürzt, der Rest steht am Anfang der Notiz; keine leeren Elemente. Quicken erwartet unten das Institut und die Intuit-Bank-ID.</translation>
    </message>
    <message>
        <source>Names over 32 characters are cut and the rest starts the memo; no empty elements.</source>
        <translation>Namen über 32 Zeichen werden gekürzt, der Rest steht am Anfang der Notiz; keine leeren Elemente.</translation>
    </message>
    <message>
        <source>Names longer than the 97 bytes libofx keeps are cut where a character ends and the rest starts the memo; no empty elements.</source>
        <translation>Namen, die länger sind als die 97 Bytes, die libofx behält, werden an einem Zeichenende gekürzt, der Rest steht am Anfang der Notiz; keine leeren Elemente.</translation>
    </message>
    <message>
        <source>QFX file</source>
        <translation>QFX-Datei</translation>
    </message>
    <message>
        <source>File&apos;s text</source>
        <translation>Text der Datei</translation>
    </message>
    <message>
        <source>Target program</source>
        <translation>Zielprogramm</translation>
    </message>
    <message>
        <source>Institution (FI ORG)</source>
        <translation>Institut (FI ORG)</translation>
    </message>
    <message>
        <source>Not written when empty</source>
        <translation>Wird nicht geschrieben, wenn leer</translation>
    </message>
    <message>
        <source>Institution ID (FID)</source>
        <translation>Instituts-ID (FID)</translation>
    </message>
    <message>
        <source>Intuit bank ID (INTU.BID)</source>
        <translation>Intuit-Bank-ID (INTU.BID)</translation>
    </message>
    <message>
        <source>3000 when empty</source>
        <translation>3000, wenn leer</translation>
    </message>
    <message>
        <source>The bank&apos;s own values, as Quicken lists them; ledger-autosync needs FI ORG and FID.</source>
        <translation>Die eigenen Werte der Bank, wie Quicken sie aufführt; ledger-autosync braucht FI ORG und FID.</translation>
    </message>
</context>
<context>
    <name>tv::ui::QtDialogs</name>
    <message>
        <source>You have unsaved changes to the mapping profile</source>
        <translation>Sie haben ungespeicherte Änderungen am Zuordnungsprofil</translation>
    </message>
    <message>
        <source>You can go back and use the button at the bottom of the Mapping pane to update the current profile, or to save it as a new profile. Or go ahead and open the other file: your unsaved changes stay in place so you can test them, and you&apos;ll still be warned before they would be lost.</source>
        <translation>Sie können zurückgehen und mit der Schaltfläche unten im Bereich Zuordnung das aktuelle Profil aktualisieren oder als neues Profil speichern. Oder öffnen Sie die andere Datei: Ihre ungespeicherten Änderungen bleiben erhalten, damit Sie sie testen können, und Sie werden weiterhin gewarnt, bevor sie verloren gingen.</translation>
    </message>
    <message>
        <source>Go back and use the button at the bottom of the Mapping pane to update the current profile, or to save it as a new profile. Discarding loses these changes.</source>
        <translation>Gehen Sie zurück und aktualisieren Sie mit der Schaltfläche unten im Bereich Zuordnung das aktuelle Profil oder speichern Sie es als neues Profil. Beim Verwerfen gehen diese Änderungen verloren.</translation>
    </message>
    <message>
        <source>Discard Changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Go Ahead: Testing with a Different File</source>
        <translation>Weiter: Mit einer anderen Datei testen</translation>
    </message>
    <message numerus="yes">
        <source>%n windows have unsaved changes to their mapping profiles</source>
        <translation>
            <numerusform>%n Fenster hat ungespeicherte Änderungen am Zuordnungsprofil</numerusform>
            <numerusform>%n Fenster haben ungespeicherte Änderungen an ihren Zuordnungsprofilen</numerusform>
        </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Spreadsheets (*.xlsx *.csv)</source>
        <translation>Tabellen (*.xlsx *.csv)</translation>
    </message>
    <message>
        <source>QFX files (*.qfx)</source>
        <translation>QFX-Dateien (*.qfx)</translation>
    </message>
    <message>
        <source>Open QFX file immediately</source>
        <translation>QFX-Datei sofort öffnen</translation>
    </message>
    <message>
        <source>Its row was last exported on %1.</source>
        <translation>Ihre Zeile wurde zuletzt am %1 exportiert.</translation>
    </message>
    <message>
        <source>Its %1 rows were last exported on %2.</source>
        <translation>Ihre %1 Zeilen wurden zuletzt am %2 exportiert.</translation>
    </message>
    <message>
        <source>Every row of this file was exported before, so there is nothing new to export</source>
        <translation>Jede Zeile dieser Datei wurde schon exportiert, es gibt also nichts Neues zu exportieren</translation>
    </message>
    <message>
        <source>Export them again only if the finance program lost them: they are written with the FITIDs they were first exported with, and a program that still has them takes them for duplicates. To export only some, go back and turn off Exclude for those rows.</source>
        <translation>Exportieren Sie sie nur erneut, wenn das Finanzprogramm sie verloren hat: Sie werden mit den FITIDs ihres ersten Exports geschrieben, und ein Programm, das sie noch hat, hält sie für Duplikate. Um nur einige zu exportieren, gehen Sie zurück und schalten Sie für diese Zeilen „Ausschließen“ aus.</translation>
    </message>
    <message>
        <source>Export Them Again</source>
        <translation>Erneut exportieren</translation>
    </message>
    <message>
        <source>This change gives 1 row of this file that was exported before another FITID</source>
        <translation>Diese Änderung gibt 1 schon exportierten Zeile dieser Datei eine andere FITID</translation>
    </message>
    <message>
        <source>This change gives %1 rows of this file that were exported before other FITIDs</source>
        <translation>Diese Änderung gibt %1 schon exportierten Zeilen dieser Datei andere FITIDs</translation>
    </message>
    <message>
        <source>Colvaro goes on leaving these rows out, or writing them with the FITIDs they were first exported with, as long as its export history remembers them. Once the history is forgotten, a finance program would take them for new transactions.</source>
        <translation>Colvaro lässt diese Zeilen weiter aus oder schreibt sie mit den FITIDs ihres ersten Exports, solange sein Exportverlauf sie kennt. Ist der Verlauf vergessen, hielte ein Finanzprogramm sie für neue Buchungen.</translation>
    </message>
    <message>
        <source>Update Profile</source>
        <translation>Profil aktualisieren</translation>
    </message>
</context>
<context>
    <name>tv::ui::RawGridModel</name>
    <message>
        <source>Mark this row as the header</source>
        <translation>Diese Zeile als Kopfzeile markieren</translation>
    </message>
    <message>
        <source>Header row</source>
        <translation>Kopfzeile</translation>
    </message>
    <message>
        <source>This row is hidden in the workbook</source>
        <translation>Diese Zeile ist in der Arbeitsmappe ausgeblendet</translation>
    </message>
</context>
<context>
    <name>tv::ui::RawGridView</name>
    <message>
        <source>Source grid</source>
        <translation>Quelltabelle</translation>
    </message>
    <message>
        <source>The sheet as read. Click a row&apos;s marker to use that row as the header row.</source>
        <translation>Das Blatt wie gelesen. Klicken Sie auf die Markierung einer Zeile, um sie als Kopfzeile zu verwenden.</translation>
    </message>
</context>
<context>
    <name>tv::ui::RecentFilesMenu</name>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Menü leeren</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameConditionRow</name>
    <message>
        <source>Column</source>
        <translation>Spalte</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>and</source>
        <translation>und</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Remove this condition</source>
        <translation>Diese Bedingung entfernen</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>enthält</translation>
    </message>
    <message>
        <source>starts with</source>
        <translation>beginnt mit</translation>
    </message>
    <message>
        <source>equals</source>
        <translation>ist gleich</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>passt auf Regex</translation>
    </message>
    <message>
        <source>amount equals</source>
        <translation>Betrag ist gleich</translation>
    </message>
    <message>
        <source>amount between</source>
        <translation>Betrag zwischen</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>ist leer</translation>
    </message>
    <message>
        <source>%1 (column %2, missing)</source>
        <translation>%1 (Spalte %2, fehlt)</translation>
    </message>
    <message>
        <source>Column %1 (missing)</source>
        <translation>Spalte %1 (fehlt)</translation>
    </message>
    <message>
        <source>A rule needs at least one condition</source>
        <translation>Eine Regel braucht mindestens eine Bedingung</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Betrag</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameRuleEditor</name>
    <message>
        <source>Rule name</source>
        <translation>Regelname</translation>
    </message>
    <message>
        <source>Conditions (all must match)</source>
        <translation>Bedingungen (alle müssen zutreffen)</translation>
    </message>
    <message>
        <source>Add Condition</source>
        <translation>Bedingung hinzufügen</translation>
    </message>
    <message>
        <source>Matching rows</source>
        <translation>Passende Zeilen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Leave out of the export</source>
        <translation>Vom Export auslassen</translation>
    </message>
    <message>
        <source>Balance lines, totals, pending rows: shown in the preview, never exported</source>
        <translation>Saldozeilen, Summen, vorgemerkte Buchungen: in der Vorschau gezeigt, nie exportiert</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Setzen</translation>
    </message>
    <message>
        <source>leave as is</source>
        <translation>unverändert lassen</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Plain text, or use {Column name} to insert a column&apos;s value.</source>
        <translation>Einfacher Text, oder {Spaltenname}, um den Wert einer Spalte einzufügen.</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameRulePreviewModel</name>
    <message>
        <source>Column %1</source>
        <translation>Spalte %1</translation>
    </message>
    <message>
        <source>Left out of the export</source>
        <translation>Vom Export ausgelassen</translation>
    </message>
    <message>
        <source>(unchanged)</source>
        <translation>(unverändert)</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Trifft zu</translation>
    </message>
    <message>
        <source>Does not match</source>
        <translation>Trifft nicht zu</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
</context>
<context>
    <name>tv::ui::RenameRulesSheet</name>
    <message>
        <source>Rename rules</source>
        <translation>Umbenennungsregeln</translation>
    </message>
    <message>
        <source>Rules run top to bottom; the first rule whose conditions all match renames the row.</source>
        <translation>Die Regeln laufen von oben nach unten; die erste Regel, deren Bedingungen alle zutreffen, benennt die Zeile um.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Add a rule</source>
        <translation>Eine Regel hinzufügen</translation>
    </message>
    <message>
        <source>Delete the selected rule</source>
        <translation>Die ausgewählte Regel löschen</translation>
    </message>
    <message>
        <source>Move up (runs earlier)</source>
        <translation>Nach oben (läuft früher)</translation>
    </message>
    <message>
        <source>Move down (runs later)</source>
        <translation>Nach unten (läuft später)</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>This rule sets neither Payee nor Memo, so it changes nothing but still stops later rules from running.</source>
        <translation>Diese Regel setzt weder Empfänger noch Notiz; sie ändert also nichts, hält aber spätere Regeln auf.</translation>
    </message>
    <message>
        <source>New rule</source>
        <translation>Neue Regel</translation>
    </message>
    <message>
        <source>Untitled rule</source>
        <translation>Unbenannte Regel</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>No rules yet. Click + to add one.</source>
        <translation>Noch keine Regeln. Klicken Sie auf +, um eine hinzuzufügen.</translation>
    </message>
    <message>
        <source>Select a rule to edit it.</source>
        <translation>Wählen Sie eine Regel aus, um sie zu bearbeiten.</translation>
    </message>
    <message>
        <source>Preview: %1 of %2 rows match this rule</source>
        <translation>Vorschau: %1 von %2 Zeilen treffen auf diese Regel zu</translation>
    </message>
</context>
</TS>
