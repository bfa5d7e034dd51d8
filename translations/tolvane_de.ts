<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>DrawingBoard</name>
    <message>
        <source>&amp;Copy Picture</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>Bild &amp;kopieren</translation>
    </message>
    <message>
        <source>&amp;Save Picture As…</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>Bild &amp;speichern unter…</translation>
    </message>
    <message>
        <source>PNG image, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>PNG-Bild, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>PNG image at screen scale, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>PNG-Bild im Bildschirmmaßstab, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>Bild speichern unter</translation>
    </message>
    <message>
        <source>Tolvane drawing.png</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.png&quot;.</extracomment>
        <translation>Tolvane-Zeichnung.png</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Light grey</source>
        <translation>Hellgrau</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Dark red</source>
        <translation>Dunkelrot</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Braun</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Dark green</source>
        <translation>Dunkelgrün</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olivgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <extracomment>Write RTL for a right-to-left language (Arabic, Hebrew), LTR for any other.</extracomment>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>RosterNames</name>
    <message>
        <source>[Open]</source>
        <extracomment>A row of the member list with no member in it (a free place in the room).</extracomment>
        <translation>[Frei]</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Could not save %1:
%2</source>
        <translation>%1 konnte nicht gespeichert werden:
%2</translation>
    </message>
</context>
<context>
    <name>SaveTranscriptAction</name>
    <message>
        <source>&amp;Save Transcript As…</source>
        <extracomment>The chat transcript&apos;s context menu.</extracomment>
        <translation>Chatverlauf &amp;speichern unter…</translation>
    </message>
    <message>
        <source>Save Transcript As</source>
        <translation>Chatverlauf speichern unter</translation>
    </message>
    <message>
        <source>Tolvane chat.txt</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.txt&quot;.</extracomment>
        <translation>Tolvane-Chat.txt</translation>
    </message>
    <message>
        <source>Text file (*.txt)</source>
        <extracomment>A file type in the save dialog. Keep &quot;(*.txt)&quot;.</extracomment>
        <translation>Textdatei (*.txt)</translation>
    </message>
</context>
<context>
    <name>WindowLayout</name>
    <message>
        <source>OK</source>
        <extracomment>Dialog button, 81 x 33 px, Tahoma 8.25 pt.</extracomment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>Dialog button, 81 x 33 px, Tahoma 8.25 pt.</extracomment>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>CHAT WINDOW</source>
        <extracomment>Caption over the chat transcript; at most 115 px in Tahoma 12 pt.</extracomment>
        <translation>CHATFENSTER</translation>
    </message>
    <message>
        <source>Name:</source>
        <extracomment>Caption of the name box; at most 48 px in Tahoma 9.75 pt (the box starts there).</extracomment>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Connect to:</source>
        <extracomment>Caption of the host address box; at most 72 px in Tahoma 9.75 pt.</extracomment>
        <translation>Adresse:</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Button, 73 x 19 px, Tahoma 8.25 pt; opens the Port Settings dialog.</extracomment>
        <translation>Ports…</translation>
    </message>
    <message>
        <source>Host:</source>
        <extracomment>Caption before the host&apos;s name; at most 48 px in Tahoma 9.75 pt.</extracomment>
        <translation>Host:</translation>
    </message>
    <message>
        <source>Host</source>
        <extracomment>Button (verb: host a room), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Hosten</translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>Button (join the room at the address), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <extracomment>Button (leave the room, or stop hosting), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Status:</source>
        <extracomment>Caption over the status log; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Members:</source>
        <extracomment>Caption over the list of the room&apos;s members; at most 185 px in Tahoma 9.75 pt.</extracomment>
        <translation>Teilnehmer:</translation>
    </message>
    <message>
        <source>Kick</source>
        <extracomment>Button (the host removes the selected members), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Button (redraws the member list), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>IDLE DRAWING MODE:</source>
        <extracomment>Caption over the drawing board; at most 224 px in Tahoma 9.75 pt (EXIT sits right of it).</extracomment>
        <translation>FREIES ZEICHNEN:</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Button (clears the drawing board), 48 x 49 px, Tahoma 8.25 pt.</extracomment>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Comment:</source>
        <extracomment>Caption of the box where a chat line is typed; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>Nachricht:</translation>
    </message>
    <message>
        <source>Send</source>
        <extracomment>Button (sends the chat line), 241 x 41 px, Palatino Linotype 14.25 pt bold.</extracomment>
        <translation>Senden</translation>
    </message>
    <message>
        <source>EXIT</source>
        <extracomment>Caption under the exit picture in the window&apos;s corner; at most 28 px in Tahoma 9.75 pt.</extracomment>
        <translation>AUS</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>Verbinden mit</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Chat transcript</source>
        <translation>Chatverlauf</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>Teilnehmer</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box that shows the host&apos;s name (noun).</extracomment>
        <translation>Host</translation>
    </message>
    <message>
        <source>Drawing board</source>
        <translation>Zeichenfläche</translation>
    </message>
</context>
<context>
    <name>frmPassword</name>
    <message>
        <source>This room needs a password.</source>
        <extracomment>The password dialog&apos;s caption, one line of at most 289 px in Tahoma 9.75 pt.</extracomment>
        <translation>Dieser Raum erfordert ein Passwort.</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Raumpasswort</translation>
    </message>
    <message>
        <source>Type the password to enable OK.</source>
        <translation>Passwort eingeben, um OK zu aktivieren.</translation>
    </message>
</context>
<context>
    <name>frmPorts</name>
    <message>
        <source>First Local Port</source>
        <translation>Erster lokaler Port</translation>
    </message>
    <message>
        <source>First Remote Port</source>
        <translation>Erster entfernter Port</translation>
    </message>
    <message>
        <source>Maximum Connections</source>
        <translation>Maximale Verbindungen</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Title of the dialog the Port Settings button opens.</extracomment>
        <translation>Port-Einstellungen</translation>
    </message>
    <message>
        <source>First Local Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 154 px in Tahoma 9.75 pt.</extracomment>
        <translation>Erster lokaler Port:</translation>
    </message>
    <message>
        <source>First Remote Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 153 px in Tahoma 9.75 pt.</extracomment>
        <translation>Erster entfernter Port:</translation>
    </message>
    <message>
        <source>Maximum Connections:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Maximale Verbindungen:</translation>
    </message>
    <message>
        <source>Room Password:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Raumpasswort:</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Raumpasswort</translation>
    </message>
    <message>
        <source>%1 must be a whole number from %2 to %3.</source>
        <extracomment>%1 is a setting&apos;s name, %2 and %3 the lowest and highest numbers.</extracomment>
        <translation>„%1“ muss eine ganze Zahl von %2 bis %3 sein.</translation>
    </message>
    <message>
        <source>Show newcomers the last 100 lines</source>
        <translation>Neuen die letzten 100 Zeilen zeigen</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Tolvane needs a graphical display it can open a window on: run it from a desktop session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM.
</source>
        <translation>Tolvane braucht eine grafische Anzeige, auf der es ein Fenster öffnen kann: Starten Sie es in einer Desktop-Sitzung (unter Wayland mit installiertem Paket qt6-wayland) oder setzen Sie QT_QPA_PLATFORM.
</translation>
    </message>
</context>
<context>
    <name>tolvane::Chat</name>
    <message>
        <source>(to %1)</source>
        <extracomment>Before a private line the user sent to one person, in the transcript; %1 is that person&apos;s name.</extracomment>
        <translation>(an %1)</translation>
    </message>
    <message>
        <source>%1 has left: your private line did not reach them.</source>
        <extracomment>Status line; %1 is the name of the one a private line was for.</extracomment>
        <translation>%1 hat den Raum verlassen: Ihre private Nachricht wurde nicht zugestellt.</translation>
    </message>
</context>
<context>
    <name>tolvane::ChatNotifier</name>
    <message>
        <source>, </source>
        <extracomment>Between the senders&apos; names in a notification&apos;s title: &quot;Ann, Bob and Cy&quot;.</extracomment>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 and others</source>
        <extracomment>Notification title; %1 is a list of names, and more people sent lines too.</extracomment>
        <translation>%1 und weitere</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <extracomment>Notification title; %1 is one name or a list of names, %2 the last name.</extracomment>
        <translation>%1 und %2</translation>
    </message>
    <message numerus="yes">
        <source>%n new lines</source>
        <extracomment>Notification title: chat lines that came while the window was not looked at.</extracomment>
        <translation>
            <numerusform>%n neue Zeile</numerusform>
            <numerusform>%n neue Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n new lines from %1</source>
        <extracomment>Notification title; %1 names the senders.</extracomment>
        <translation>
            <numerusform>%n neue Zeile von %1</numerusform>
            <numerusform>%n neue Zeilen von %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::Dispatcher</name>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 hat die Verbindung getrennt.</translation>
    </message>
    <message>
        <source>You have connected to %1.</source>
        <extracomment>Status line of a member that joined a room; %1 is the host&apos;s name.</extracomment>
        <translation>Sie sind mit %1 verbunden.</translation>
    </message>
    <message>
        <source>%1 joined.</source>
        <extracomment>Status line; %1 is the name of the member who joined.</extracomment>
        <translation>%1 ist dem Raum beigetreten.</translation>
    </message>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>%1 wurde aus dem Raum entfernt.</translation>
    </message>
    <message>
        <source>(to you) %1</source>
        <extracomment>Before a private line someone sent to the user alone, in the transcript.</extracomment>
        <translation>(an Sie) %1</translation>
    </message>
</context>
<context>
    <name>tolvane::FoundRoomsList</name>
    <message>
        <source>Rooms found</source>
        <extracomment>Screen reader name of the list of rooms found on the network, under the address box.</extracomment>
        <translation>Gefundene Räume</translation>
    </message>
</context>
<context>
    <name>tolvane::Hosting</name>
    <message>
        <source>Unable to host a private room: this system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>Ein privater Raum kann nicht gehostet werden: Das Qt dieses Systems bietet kein TLS mit vorab vereinbarten Schlüsseln (PSK).</translation>
    </message>
    <message>
        <source>Hosting a private room.</source>
        <translation>Sie hosten einen privaten Raum.</translation>
    </message>
    <message>
        <source>Hosting.</source>
        <translation>Sie hosten einen Raum.</translation>
    </message>
    <message>
        <source>Other copies cannot find this room: unable to listen on UDP port %1: %2</source>
        <extracomment>Status line; %1 is a port number, %2 the system&apos;s reason.</extracomment>
        <translation>Andere Tolvane-Instanzen können diesen Raum nicht finden: UDP-Port %1 kann nicht abgehört werden: %2</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Verbindung getrennt.</translation>
    </message>
</context>
<context>
    <name>tolvane::Joining</name>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird hergestellt…</translation>
    </message>
    <message>
        <source>This system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>Das Qt dieses Systems bietet kein TLS mit vorab vereinbarten Schlüsseln (PSK).</translation>
    </message>
    <message>
        <source>Unable to connect.</source>
        <translation>Verbindung nicht möglich.</translation>
    </message>
    <message>
        <source>.</source>
        <extracomment>The full stop added to a reason that has none of its own (the system&apos;s may lack it).</extracomment>
        <translation>.</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>&quot;Unable to connect.&quot; (%1) and, after it, the reason why (%2).</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Unable to connect. The room needs a password.</source>
        <translation>Verbindung nicht möglich. Der Raum erfordert ein Passwort.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Verbindung wird getrennt…</translation>
    </message>
    <message>
        <source>Lost the connection to the host.</source>
        <translation>Die Verbindung zum Host ist abgebrochen.</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Verbindung getrennt.</translation>
    </message>
    <message>
        <source>Lost the connection to the host. Trying again in %1 s.</source>
        <translation>Die Verbindung zum Host ist abgebrochen. Neuer Versuch in %1 s.</translation>
    </message>
    <message>
        <source>Back in the room.</source>
        <translation>Wieder im Raum.</translation>
    </message>
    <message>
        <source>The room has ended.</source>
        <extracomment>The host label once a member&apos;s room is over; its talk stays on screen.</extracomment>
        <translation>Der Raum wurde beendet.</translation>
    </message>
    <message>
        <source>%1 removed you from the room.</source>
        <extracomment>Status line of a member the host removed; %1 is the host&apos;s name.</extracomment>
        <translation>%1 hat Sie aus dem Raum entfernt.</translation>
    </message>
</context>
<context>
    <name>tolvane::Kicking</name>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>%1 wurde aus dem Raum entfernt.</translation>
    </message>
</context>
<context>
    <name>tolvane::Lobby</name>
    <message numerus="yes">
        <source>%n unfinished connections from %1 were closed in the last minute</source>
        <extracomment>Status line, at most once a minute: %n connections closed before they said they were members (or before their handshake was done). %1 is the number of addresses they came from, &quot;%n addresses&quot; translated on its own.</extracomment>
        <translation>
            <numerusform>%n unvollständige Verbindung von %1 wurde in der letzten Minute geschlossen</numerusform>
            <numerusform>%n unvollständige Verbindungen von %1 wurden in der letzten Minute geschlossen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n addresses</source>
        <extracomment>The number of addresses, put for %1 in &quot;%n unfinished connections from %1 were closed in the last minute&quot;: in the form the words around it there need (after &quot;from&quot;).</extracomment>
        <translation>
            <numerusform>%n Adresse</numerusform>
            <numerusform>%n Adressen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::PrivateLink</name>
    <message>
        <source>The room password does not match.</source>
        <translation>Das Raumpasswort stimmt nicht.</translation>
    </message>
    <message>
        <source>This room is open: clear Room Password to join it.</source>
        <translation>Dieser Raum ist offen: Leeren Sie das Feld „Raumpasswort“, um ihm beizutreten.</translation>
    </message>
    <message>
        <source>The host closed the connection during the handshake.</source>
        <translation>Der Host hat die Verbindung während des Verbindungsaufbaus geschlossen.</translation>
    </message>
    <message>
        <source>The room did not finish the handshake within %1 s.</source>
        <translation>Der Raum hat den Verbindungsaufbau nicht innerhalb von %1 s abgeschlossen.</translation>
    </message>
</context>
<context>
    <name>tolvane::Room</name>
    <message>
        <source>Unable to listen on port %1: %2</source>
        <translation>Port %1 kann nicht abgehört werden: %2</translation>
    </message>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 hat die Verbindung getrennt.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Verbindung wird getrennt…</translation>
    </message>
    <message>
        <source>— Earlier in the room, before you joined —</source>
        <translation>— Zuvor im Raum, vor Ihrem Beitritt —</translation>
    </message>
    <message>
        <source>— End of the earlier talk —</source>
        <translation>— Ende des früheren Gesprächs —</translation>
    </message>
    <message>
        <source>— While you were away —</source>
        <extracomment>Shown before the lines said in the room while a member was away (its link was lost).</extracomment>
        <translation>— Während Ihrer Abwesenheit —</translation>
    </message>
    <message>
        <source>— End of what you missed —</source>
        <extracomment>Shown after the lines said in the room while a member was away.</extracomment>
        <translation>— Ende dessen, was Sie verpasst haben —</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomAnswerer</name>
    <message>
        <source>The port is outside 1 to 65535.</source>
        <translation>Der Port liegt nicht zwischen 1 und 65535.</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomFinder</name>
    <message>
        <source>%1 (password)</source>
        <extracomment>A room found on the network that needs a password; %1 is its address.</extracomment>
        <translation>%1 (mit Passwort)</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomKey</name>
    <message>
        <source>A copy at %1 gave a wrong room password.</source>
        <extracomment>Status line on the host; %1 is the other computer&apos;s address.</extracomment>
        <translation>Die Tolvane-Instanz unter %1 hat ein falsches Raumpasswort gesendet.</translation>
    </message>
</context>
<context>
    <name>tolvane::TcpSocketControl</name>
    <message>
        <source>The socket is already in use.</source>
        <translation>Der Socket wird bereits verwendet.</translation>
    </message>
    <message>
        <source>The port is outside 0 to 65535.</source>
        <translation>Der Port liegt nicht zwischen 0 und 65535.</translation>
    </message>
    <message>
        <source>No host address was given.</source>
        <translation>Es wurde keine Host-Adresse angegeben.</translation>
    </message>
    <message>
        <source>The host did not answer within %1 s.</source>
        <translation>Der Host hat nicht innerhalb von %1 s geantwortet.</translation>
    </message>
    <message>
        <source>The name has no address.</source>
        <translation>Zu diesem Namen gibt es keine Adresse.</translation>
    </message>
    <message>
        <source>The host reset the connection.</source>
        <translation>Der Host hat die Verbindung zurückgesetzt.</translation>
    </message>
</context>
<context>
    <name>tolvane::WindowRoom</name>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Möchten Sie Tolvane wirklich beenden?</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box with the host&apos;s name, while there is none.</extracomment>
        <translation>Host</translation>
    </message>
    <message>
        <source>Host: %1</source>
        <extracomment>Screen reader name of the box with the host&apos;s name; %1 is the name.</extracomment>
        <translation>Host: %1</translation>
    </message>
    <message>
        <source>The host&apos;s copy cannot pass on private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered: the host&apos;s program is an older one.</extracomment>
        <translation>Die Tolvane-Instanz des Hosts kann keine privaten Nachrichten weiterleiten</translation>
    </message>
    <message>
        <source>%1&apos;s copy cannot receive private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered; %1 is the person&apos;s name, whose program is an older one.</extracomment>
        <translation>Die Tolvane-Instanz von %1 kann keine privaten Nachrichten empfangen</translation>
    </message>
    <message>
        <source>Whisper to %1…</source>
        <extracomment>The members list&apos;s context menu; %1 is the member&apos;s name. Opens a private line to them alone.</extracomment>
        <translation>Privatnachricht an %1…</translation>
    </message>
    <message>
        <source>Whisper to %1 (host)…</source>
        <extracomment>The members list&apos;s context menu on a member; %1 is the host&apos;s name.</extracomment>
        <translation>Privatnachricht an %1 (Host)…</translation>
    </message>
    <message>
        <source>To %1 only:</source>
        <extracomment>Beside the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>Nur an %1:</translation>
    </message>
    <message>
        <source>Comment, to %1 only</source>
        <extracomment>Screen reader name of the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>Nachricht, nur an %1</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Connect</comment>
        <extracomment>Message box shown when Connect is pressed while a connection is open. Word the second line as &quot;Close your connection before connecting to a room.&quot;</extracomment>
        <translation>HINWEIS 

Trennen Sie Ihre Verbindung, bevor Sie sich mit einem Raum verbinden.
Grund: Eine oder mehrere Verbindungen sind in Gebrauch!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Port Settings</comment>
        <extracomment>Message box shown when Port Settings is pressed while a connection is open. Word the second line as &quot;Close your connection before changing the port settings.&quot;</extracomment>
        <translation>HINWEIS 

Trennen Sie Ihre Verbindung, bevor Sie die Port-Einstellungen ändern.
Grund: Eine oder mehrere Verbindungen sind in Gebrauch!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Host</comment>
        <extracomment>Message box shown when Host is pressed while a connection is open.</extracomment>
        <translation>HINWEIS 

Trennen Sie Ihre Verbindung, bevor Sie einen Raum hosten.
Grund: Eine oder mehrere Verbindungen sind in Gebrauch!</translation>
    </message>
</context>
</TS>
