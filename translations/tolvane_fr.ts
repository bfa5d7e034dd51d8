<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>DrawingBoard</name>
    <message>
        <source>&amp;Copy Picture</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;Copier l&apos;image</translation>
    </message>
    <message>
        <source>&amp;Save Picture As…</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;Enregistrer l&apos;image sous…</translation>
    </message>
    <message>
        <source>PNG image, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>Image PNG, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>PNG image at screen scale, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>Image PNG à l&apos;échelle de l&apos;écran, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>Enregistrer l&apos;image sous</translation>
    </message>
    <message>
        <source>Tolvane drawing.png</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.png&quot;.</extracomment>
        <translation>Dessin Tolvane.png</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>White</source>
        <translation>Blanc</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Light grey</source>
        <translation>Gris clair</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Dark red</source>
        <translation>Rouge foncé</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Marron</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Dark green</source>
        <translation>Vert foncé</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Bleu marine</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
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
        <translation>[Libre]</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Could not save %1:
%2</source>
        <translation>Impossible d&apos;enregistrer %1&#xa0;:
%2</translation>
    </message>
</context>
<context>
    <name>SaveTranscriptAction</name>
    <message>
        <source>&amp;Save Transcript As…</source>
        <extracomment>The chat transcript&apos;s context menu.</extracomment>
        <translation>&amp;Enregistrer l&apos;historique sous…</translation>
    </message>
    <message>
        <source>Save Transcript As</source>
        <translation>Enregistrer l&apos;historique sous</translation>
    </message>
    <message>
        <source>Tolvane chat.txt</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.txt&quot;.</extracomment>
        <translation>Discussion Tolvane.txt</translation>
    </message>
    <message>
        <source>Text file (*.txt)</source>
        <extracomment>A file type in the save dialog. Keep &quot;(*.txt)&quot;.</extracomment>
        <translation>Fichier texte (*.txt)</translation>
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
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>CHAT WINDOW</source>
        <extracomment>Caption over the chat transcript; at most 115 px in Tahoma 12 pt.</extracomment>
        <translation>FENÊTRE DE DISCUSSION</translation>
    </message>
    <message>
        <source>Name:</source>
        <extracomment>Caption of the name box; at most 48 px in Tahoma 9.75 pt (the box starts there).</extracomment>
        <translation>Nom&#xa0;:</translation>
    </message>
    <message>
        <source>Connect to:</source>
        <extracomment>Caption of the host address box; at most 72 px in Tahoma 9.75 pt.</extracomment>
        <translation>Adresse&#xa0;:</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Button, 73 x 19 px, Tahoma 8.25 pt; opens the Port Settings dialog.</extracomment>
        <translation>Ports…</translation>
    </message>
    <message>
        <source>Host:</source>
        <extracomment>Caption before the host&apos;s name; at most 48 px in Tahoma 9.75 pt.</extracomment>
        <translation>Hôte&#xa0;:</translation>
    </message>
    <message>
        <source>Host</source>
        <extracomment>Button (verb: host a room), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Héberger</translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>Button (join the room at the address), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <extracomment>Button (leave the room, or stop hosting), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Status:</source>
        <extracomment>Caption over the status log; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>État&#xa0;:</translation>
    </message>
    <message>
        <source>Members:</source>
        <extracomment>Caption over the list of the room&apos;s members; at most 185 px in Tahoma 9.75 pt.</extracomment>
        <translation>Membres&#xa0;:</translation>
    </message>
    <message>
        <source>Kick</source>
        <extracomment>Button (the host removes the selected members), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Expulser</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Button (redraws the member list), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>IDLE DRAWING MODE:</source>
        <extracomment>Caption over the drawing board; at most 224 px in Tahoma 9.75 pt (EXIT sits right of it).</extracomment>
        <translation>MODE DESSIN LIBRE&#xa0;:</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Button (clears the drawing board), 48 x 49 px, Tahoma 8.25 pt.</extracomment>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Comment:</source>
        <extracomment>Caption of the box where a chat line is typed; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>Message&#xa0;:</translation>
    </message>
    <message>
        <source>Send</source>
        <extracomment>Button (sends the chat line), 241 x 41 px, Palatino Linotype 14.25 pt bold.</extracomment>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>EXIT</source>
        <extracomment>Caption under the exit picture in the window&apos;s corner; at most 28 px in Tahoma 9.75 pt.</extracomment>
        <translation>FIN</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>Se connecter à</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Chat transcript</source>
        <translation>Historique de la discussion</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>Membres</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box that shows the host&apos;s name (noun).</extracomment>
        <translation>Hôte</translation>
    </message>
    <message>
        <source>Drawing board</source>
        <translation>Tableau de dessin</translation>
    </message>
</context>
<context>
    <name>frmPassword</name>
    <message>
        <source>This room needs a password.</source>
        <extracomment>The password dialog&apos;s caption, one line of at most 289 px in Tahoma 9.75 pt.</extracomment>
        <translation>Ce salon nécessite un mot de passe.</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Mot de passe du salon</translation>
    </message>
    <message>
        <source>Type the password to enable OK.</source>
        <translation>Saisissez le mot de passe, puis OK.</translation>
    </message>
</context>
<context>
    <name>frmPorts</name>
    <message>
        <source>First Local Port</source>
        <translation>Premier port local</translation>
    </message>
    <message>
        <source>First Remote Port</source>
        <translation>Premier port distant</translation>
    </message>
    <message>
        <source>Maximum Connections</source>
        <translation>Nombre maximal de connexions</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Title of the dialog the Port Settings button opens.</extracomment>
        <translation>Paramètres des ports</translation>
    </message>
    <message>
        <source>First Local Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 154 px in Tahoma 9.75 pt.</extracomment>
        <translation>Premier port local&#xa0;:</translation>
    </message>
    <message>
        <source>First Remote Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 153 px in Tahoma 9.75 pt.</extracomment>
        <translation>Premier port distant&#xa0;:</translation>
    </message>
    <message>
        <source>Maximum Connections:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Connexions max.&#xa0;:</translation>
    </message>
    <message>
        <source>Room Password:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Mot de passe du salon&#xa0;:</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Mot de passe du salon</translation>
    </message>
    <message>
        <source>%1 must be a whole number from %2 to %3.</source>
        <extracomment>%1 is a setting&apos;s name, %2 and %3 the lowest and highest numbers.</extracomment>
        <translation>«&#xa0;%1&#xa0;» doit être un nombre entier compris entre %2 et %3.</translation>
    </message>
    <message>
        <source>Show newcomers the last 100 lines</source>
        <translation>Donner aux arrivants les 100 dernières lignes</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Tolvane needs a graphical display it can open a window on: run it from a desktop session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM.
</source>
        <translation>Tolvane a besoin d&apos;un affichage graphique sur lequel ouvrir une fenêtre&#xa0;: lancez-le depuis une session de bureau (sous Wayland, avec le paquet qt6-wayland installé) ou définissez QT_QPA_PLATFORM.
</translation>
    </message>
</context>
<context>
    <name>tolvane::Chat</name>
    <message>
        <source>(to %1)</source>
        <extracomment>Before a private line the user sent to one person, in the transcript; %1 is that person&apos;s name.</extracomment>
        <translation>(à %1)</translation>
    </message>
    <message>
        <source>%1 has left: your private line did not reach them.</source>
        <extracomment>Status line; %1 is the name of the one a private line was for.</extracomment>
        <translation>%1 a quitté le salon : votre message privé ne lui est pas parvenu.</translation>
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
        <translation>%1 et d&apos;autres</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <extracomment>Notification title; %1 is one name or a list of names, %2 the last name.</extracomment>
        <translation>%1 et %2</translation>
    </message>
    <message numerus="yes">
        <source>%n new lines</source>
        <extracomment>Notification title: chat lines that came while the window was not looked at.</extracomment>
        <translation>
            <numerusform>%n nouvelle ligne</numerusform>
            <numerusform>%n nouvelles lignes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n new lines from %1</source>
        <extracomment>Notification title; %1 names the senders.</extracomment>
        <translation>
            <numerusform>%n nouvelle ligne de %1</numerusform>
            <numerusform>%n nouvelles lignes de %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::Dispatcher</name>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 a quitté le salon.</translation>
    </message>
    <message>
        <source>You have connected to %1.</source>
        <extracomment>Status line of a member that joined a room; %1 is the host&apos;s name.</extracomment>
        <translation>Vous avez rejoint le salon hébergé par %1.</translation>
    </message>
    <message>
        <source>%1 joined.</source>
        <extracomment>Status line; %1 is the name of the member who joined.</extracomment>
        <translation>%1 a rejoint le salon.</translation>
    </message>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>Expulsion du salon&#xa0;: %1.</translation>
    </message>
    <message>
        <source>(to you) %1</source>
        <extracomment>Before a private line someone sent to the user alone, in the transcript.</extracomment>
        <translation>(à vous) %1</translation>
    </message>
</context>
<context>
    <name>tolvane::FoundRoomsList</name>
    <message>
        <source>Rooms found</source>
        <extracomment>Screen reader name of the list of rooms found on the network, under the address box.</extracomment>
        <translation>Salons trouvés</translation>
    </message>
</context>
<context>
    <name>tolvane::Hosting</name>
    <message>
        <source>Unable to host a private room: this system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>Impossible d&apos;héberger un salon privé&#xa0;: le Qt de ce système ne prend pas en charge TLS avec clés pré-partagées.</translation>
    </message>
    <message>
        <source>Hosting a private room.</source>
        <translation>Vous hébergez un salon privé.</translation>
    </message>
    <message>
        <source>Hosting.</source>
        <translation>Vous hébergez un salon.</translation>
    </message>
    <message>
        <source>Other copies cannot find this room: unable to listen on UDP port %1: %2</source>
        <extracomment>Status line; %1 is a port number, %2 the system&apos;s reason.</extracomment>
        <translation>Les autres instances de Tolvane ne peuvent pas trouver ce salon&#xa0;: impossible d&apos;écouter sur le port UDP %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Déconnecté.</translation>
    </message>
</context>
<context>
    <name>tolvane::Joining</name>
    <message>
        <source>Connecting...</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>This system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>Le Qt de ce système ne prend pas en charge TLS avec clés pré-partagées.</translation>
    </message>
    <message>
        <source>Unable to connect.</source>
        <translation>Impossible de se connecter.</translation>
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
        <translation>Impossible de se connecter. Ce salon nécessite un mot de passe.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Déconnexion…</translation>
    </message>
    <message>
        <source>Lost the connection to the host.</source>
        <translation>La connexion avec l&apos;hôte a été perdue.</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Déconnecté.</translation>
    </message>
    <message>
        <source>Lost the connection to the host. Trying again in %1 s.</source>
        <translation>La connexion avec l&apos;hôte a été perdue. Nouvel essai dans %1 s.</translation>
    </message>
    <message>
        <source>Back in the room.</source>
        <translation>De retour dans le salon.</translation>
    </message>
    <message>
        <source>The room has ended.</source>
        <extracomment>The host label once a member&apos;s room is over; its talk stays on screen.</extracomment>
        <translation>Le salon a pris fin.</translation>
    </message>
    <message>
        <source>%1 removed you from the room.</source>
        <extracomment>Status line of a member the host removed; %1 is the host&apos;s name.</extracomment>
        <translation>Expulsion du salon par %1.</translation>
    </message>
</context>
<context>
    <name>tolvane::Kicking</name>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>Expulsion du salon&#xa0;: %1.</translation>
    </message>
</context>
<context>
    <name>tolvane::Lobby</name>
    <message numerus="yes">
        <source>%n unfinished connections from %1 were closed in the last minute</source>
        <extracomment>Status line, at most once a minute: %n connections closed before they said they were members (or before their handshake was done). %1 is the number of addresses they came from, &quot;%n addresses&quot; translated on its own.</extracomment>
        <translation>
            <numerusform>%n connexion inachevée depuis %1 a été fermée au cours de la dernière minute</numerusform>
            <numerusform>%n connexions inachevées depuis %1 ont été fermées au cours de la dernière minute</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n addresses</source>
        <extracomment>The number of addresses, put for %1 in &quot;%n unfinished connections from %1 were closed in the last minute&quot;: in the form the words around it there need (after &quot;from&quot;).</extracomment>
        <translation>
            <numerusform>%n adresse</numerusform>
            <numerusform>%n adresses</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::PrivateLink</name>
    <message>
        <source>The room password does not match.</source>
        <translation>Le mot de passe du salon est incorrect.</translation>
    </message>
    <message>
        <source>This room is open: clear Room Password to join it.</source>
        <translation>Ce salon est ouvert&#xa0;: videz le champ «&#xa0;Mot de passe du salon&#xa0;» pour le rejoindre.</translation>
    </message>
    <message>
        <source>The host closed the connection during the handshake.</source>
        <translation>L&apos;hôte a fermé la connexion pendant la négociation.</translation>
    </message>
    <message>
        <source>The room did not finish the handshake within %1 s.</source>
        <translation>Le salon n&apos;a pas terminé la négociation en %1&#xa0;s.</translation>
    </message>
</context>
<context>
    <name>tolvane::Room</name>
    <message>
        <source>Unable to listen on port %1: %2</source>
        <translation>Impossible d&apos;écouter sur le port %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 a quitté le salon.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Déconnexion…</translation>
    </message>
    <message>
        <source>— Earlier in the room, before you joined —</source>
        <translation>— Plus tôt dans le salon, avant votre arrivée —</translation>
    </message>
    <message>
        <source>— End of the earlier talk —</source>
        <translation>— Fin de la conversation précédente —</translation>
    </message>
    <message>
        <source>— While you were away —</source>
        <extracomment>Shown before the lines said in the room while a member was away (its link was lost).</extracomment>
        <translation>— Pendant votre absence —</translation>
    </message>
    <message>
        <source>— End of what you missed —</source>
        <extracomment>Shown after the lines said in the room while a member was away.</extracomment>
        <translation>— Fin de ce que vous avez manqué —</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomAnswerer</name>
    <message>
        <source>The port is outside 1 to 65535.</source>
        <translation>Le port n&apos;est pas compris entre 1 et 65535.</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomFinder</name>
    <message>
        <source>%1 (password)</source>
        <extracomment>A room found on the network that needs a password; %1 is its address.</extracomment>
        <translation>%1 (mot de passe)</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomKey</name>
    <message>
        <source>A copy at %1 gave a wrong room password.</source>
        <extracomment>Status line on the host; %1 is the other computer&apos;s address.</extracomment>
        <translation>L&apos;instance de Tolvane à l&apos;adresse %1 a donné un mauvais mot de passe du salon.</translation>
    </message>
</context>
<context>
    <name>tolvane::TcpSocketControl</name>
    <message>
        <source>The socket is already in use.</source>
        <translation>Le socket est déjà utilisé.</translation>
    </message>
    <message>
        <source>The port is outside 0 to 65535.</source>
        <translation>Le port n&apos;est pas compris entre 0 et 65535.</translation>
    </message>
    <message>
        <source>No host address was given.</source>
        <translation>Aucune adresse d&apos;hôte n&apos;a été indiquée.</translation>
    </message>
    <message>
        <source>The host did not answer within %1 s.</source>
        <translation>L&apos;hôte n&apos;a pas répondu en %1&#xa0;s.</translation>
    </message>
    <message>
        <source>The name has no address.</source>
        <translation>Aucune adresse ne correspond à ce nom.</translation>
    </message>
    <message>
        <source>The host reset the connection.</source>
        <translation>L&apos;hôte a réinitialisé la connexion.</translation>
    </message>
</context>
<context>
    <name>tolvane::WindowRoom</name>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Voulez-vous vraiment quitter Tolvane&#xa0;?</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box with the host&apos;s name, while there is none.</extracomment>
        <translation>Hôte</translation>
    </message>
    <message>
        <source>Host: %1</source>
        <extracomment>Screen reader name of the box with the host&apos;s name; %1 is the name.</extracomment>
        <translation>Hôte&#xa0;: %1</translation>
    </message>
    <message>
        <source>The host&apos;s copy cannot pass on private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered: the host&apos;s program is an older one.</extracomment>
        <translation>L&apos;instance de Tolvane de l&apos;hôte ne peut pas transmettre de messages privés</translation>
    </message>
    <message>
        <source>%1&apos;s copy cannot receive private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered; %1 is the person&apos;s name, whose program is an older one.</extracomment>
        <translation>L&apos;instance de Tolvane de %1 ne peut pas recevoir de messages privés</translation>
    </message>
    <message>
        <source>Whisper to %1…</source>
        <extracomment>The members list&apos;s context menu; %1 is the member&apos;s name. Opens a private line to them alone.</extracomment>
        <translation>Message privé à %1…</translation>
    </message>
    <message>
        <source>Whisper to %1 (host)…</source>
        <extracomment>The members list&apos;s context menu on a member; %1 is the host&apos;s name.</extracomment>
        <translation>Message privé à %1 (hôte)…</translation>
    </message>
    <message>
        <source>To %1 only:</source>
        <extracomment>Beside the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>À %1 seulement :</translation>
    </message>
    <message>
        <source>Comment, to %1 only</source>
        <extracomment>Screen reader name of the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>Message, à %1 seulement</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Connect</comment>
        <extracomment>Message box shown when Connect is pressed while a connection is open. Word the second line as &quot;Close your connection before connecting to a room.&quot;</extracomment>
        <translation>AVERTISSEMENT 

Fermez votre connexion avant de vous connecter à un salon.
Raison&#xa0;: une ou plusieurs connexions sont en cours d&apos;utilisation&#xa0;!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Port Settings</comment>
        <extracomment>Message box shown when Port Settings is pressed while a connection is open. Word the second line as &quot;Close your connection before changing the port settings.&quot;</extracomment>
        <translation>AVERTISSEMENT 

Fermez votre connexion avant de modifier les paramètres des ports.
Raison&#xa0;: une ou plusieurs connexions sont en cours d&apos;utilisation&#xa0;!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Host</comment>
        <extracomment>Message box shown when Host is pressed while a connection is open.</extracomment>
        <translation>AVERTISSEMENT 

Fermez votre connexion avant d&apos;héberger un salon.
Raison&#xa0;: une ou plusieurs connexions sont en cours d&apos;utilisation&#xa0;!</translation>
    </message>
</context>
</TS>
