<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>DrawingBoard</name>
    <message>
        <source>&amp;Copy Picture</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;Copiar imagen</translation>
    </message>
    <message>
        <source>&amp;Save Picture As…</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;Guardar imagen como…</translation>
    </message>
    <message>
        <source>PNG image, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>Imagen PNG, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>PNG image at screen scale, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>Imagen PNG a escala de pantalla, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>Guardar imagen como</translation>
    </message>
    <message>
        <source>Tolvane drawing.png</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.png&quot;.</extracomment>
        <translation>Dibujo de Tolvane.png</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>White</source>
        <translation>Blanco</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Negro</translation>
    </message>
    <message>
        <source>Light grey</source>
        <translation>Gris claro</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Dark red</source>
        <translation>Rojo oscuro</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Marrón</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Dark green</source>
        <translation>Verde oscuro</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Oliva</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Azul marino</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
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
        <translation>No se pudo guardar %1:
%2</translation>
    </message>
</context>
<context>
    <name>SaveTranscriptAction</name>
    <message>
        <source>&amp;Save Transcript As…</source>
        <extracomment>The chat transcript&apos;s context menu.</extracomment>
        <translation>&amp;Guardar historial como…</translation>
    </message>
    <message>
        <source>Save Transcript As</source>
        <translation>Guardar historial como</translation>
    </message>
    <message>
        <source>Tolvane chat.txt</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.txt&quot;.</extracomment>
        <translation>Chat de Tolvane.txt</translation>
    </message>
    <message>
        <source>Text file (*.txt)</source>
        <extracomment>A file type in the save dialog. Keep &quot;(*.txt)&quot;.</extracomment>
        <translation>Archivo de texto (*.txt)</translation>
    </message>
</context>
<context>
    <name>WindowLayout</name>
    <message>
        <source>OK</source>
        <extracomment>Dialog button, 81 x 33 px, Tahoma 8.25 pt.</extracomment>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>Dialog button, 81 x 33 px, Tahoma 8.25 pt.</extracomment>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>CHAT WINDOW</source>
        <extracomment>Caption over the chat transcript; at most 115 px in Tahoma 12 pt.</extracomment>
        <translation>VENTANA DE CHAT</translation>
    </message>
    <message>
        <source>Name:</source>
        <extracomment>Caption of the name box; at most 48 px in Tahoma 9.75 pt (the box starts there).</extracomment>
        <translation>Apodo:</translation>
    </message>
    <message>
        <source>Connect to:</source>
        <extracomment>Caption of the host address box; at most 72 px in Tahoma 9.75 pt.</extracomment>
        <translation>Conectar a:</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Button, 73 x 19 px, Tahoma 8.25 pt; opens the Port Settings dialog.</extracomment>
        <translation>Puertos…</translation>
    </message>
    <message>
        <source>Host:</source>
        <extracomment>Caption before the host&apos;s name; at most 48 px in Tahoma 9.75 pt.</extracomment>
        <translation>Anfitr.:</translation>
    </message>
    <message>
        <source>Host</source>
        <extracomment>Button (verb: host a room), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Hospedar</translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>Button (join the room at the address), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <extracomment>Button (leave the room, or stop hosting), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Status:</source>
        <extracomment>Caption over the status log; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>Estado:</translation>
    </message>
    <message>
        <source>Members:</source>
        <extracomment>Caption over the list of the room&apos;s members; at most 185 px in Tahoma 9.75 pt.</extracomment>
        <translation>Miembros:</translation>
    </message>
    <message>
        <source>Kick</source>
        <extracomment>Button (the host removes the selected members), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Expulsar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Button (redraws the member list), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>IDLE DRAWING MODE:</source>
        <extracomment>Caption over the drawing board; at most 224 px in Tahoma 9.75 pt (EXIT sits right of it).</extracomment>
        <translation>MODO DE DIBUJO LIBRE:</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Button (clears the drawing board), 48 x 49 px, Tahoma 8.25 pt.</extracomment>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Comment:</source>
        <extracomment>Caption of the box where a chat line is typed; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>Mensaje:</translation>
    </message>
    <message>
        <source>Send</source>
        <extracomment>Button (sends the chat line), 241 x 41 px, Palatino Linotype 14.25 pt bold.</extracomment>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>EXIT</source>
        <extracomment>Caption under the exit picture in the window&apos;s corner; at most 28 px in Tahoma 9.75 pt.</extracomment>
        <translation>FIN</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Apodo</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>Conectar a</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Chat transcript</source>
        <translation>Historial del chat</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>Miembros</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box that shows the host&apos;s name (noun).</extracomment>
        <translation>Anfitrión</translation>
    </message>
    <message>
        <source>Drawing board</source>
        <translation>Pizarra</translation>
    </message>
</context>
<context>
    <name>frmPassword</name>
    <message>
        <source>This room needs a password.</source>
        <extracomment>The password dialog&apos;s caption, one line of at most 289 px in Tahoma 9.75 pt.</extracomment>
        <translation>Esta sala requiere una contraseña.</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Contraseña de la sala</translation>
    </message>
    <message>
        <source>Type the password to enable OK.</source>
        <translation>Escribe la contraseña para activar Aceptar.</translation>
    </message>
</context>
<context>
    <name>frmPorts</name>
    <message>
        <source>First Local Port</source>
        <translation>Primer puerto local</translation>
    </message>
    <message>
        <source>First Remote Port</source>
        <translation>Primer puerto remoto</translation>
    </message>
    <message>
        <source>Maximum Connections</source>
        <translation>Máximo de conexiones</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Title of the dialog the Port Settings button opens.</extracomment>
        <translation>Configuración de puertos</translation>
    </message>
    <message>
        <source>First Local Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 154 px in Tahoma 9.75 pt.</extracomment>
        <translation>Primer puerto local:</translation>
    </message>
    <message>
        <source>First Remote Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 153 px in Tahoma 9.75 pt.</extracomment>
        <translation>Primer puerto remoto:</translation>
    </message>
    <message>
        <source>Maximum Connections:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Máximo de conexiones:</translation>
    </message>
    <message>
        <source>Room Password:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Contraseña de la sala:</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Contraseña de la sala</translation>
    </message>
    <message>
        <source>%1 must be a whole number from %2 to %3.</source>
        <extracomment>%1 is a setting&apos;s name, %2 and %3 the lowest and highest numbers.</extracomment>
        <translation>«%1» debe ser un número entero entre %2 y %3.</translation>
    </message>
    <message>
        <source>Show newcomers the last 100 lines</source>
        <translation>Mostrar a quien llega las últimas 100 líneas</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Tolvane needs a graphical display it can open a window on: run it from a desktop session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM.
</source>
        <translation>Tolvane necesita una pantalla gráfica en la que abrir una ventana: ejecútalo desde una sesión de escritorio (en Wayland, con el paquete qt6-wayland instalado) o establece QT_QPA_PLATFORM.
</translation>
    </message>
</context>
<context>
    <name>tolvane::Chat</name>
    <message>
        <source>(to %1)</source>
        <extracomment>Before a private line the user sent to one person, in the transcript; %1 is that person&apos;s name.</extracomment>
        <translation>(a %1)</translation>
    </message>
    <message>
        <source>%1 has left: your private line did not reach them.</source>
        <extracomment>Status line; %1 is the name of the one a private line was for.</extracomment>
        <translation>%1 ha salido de la sala: tu mensaje privado no le ha llegado.</translation>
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
        <translation>%1 y otros</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <extracomment>Notification title; %1 is one name or a list of names, %2 the last name.</extracomment>
        <translation>%1 y %2</translation>
    </message>
    <message numerus="yes">
        <source>%n new lines</source>
        <extracomment>Notification title: chat lines that came while the window was not looked at.</extracomment>
        <translation>
            <numerusform>%n línea nueva</numerusform>
            <numerusform>%n líneas nuevas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n new lines from %1</source>
        <extracomment>Notification title; %1 names the senders.</extracomment>
        <translation>
            <numerusform>%n línea nueva de %1</numerusform>
            <numerusform>%n líneas nuevas de %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::Dispatcher</name>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 se ha desconectado.</translation>
    </message>
    <message>
        <source>You have connected to %1.</source>
        <extracomment>Status line of a member that joined a room; %1 is the host&apos;s name.</extracomment>
        <translation>Te has conectado a la sala de %1.</translation>
    </message>
    <message>
        <source>%1 joined.</source>
        <extracomment>Status line; %1 is the name of the member who joined.</extracomment>
        <translation>%1 se ha unido a la sala.</translation>
    </message>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>Se ha expulsado a %1 de la sala.</translation>
    </message>
    <message>
        <source>(to you) %1</source>
        <extracomment>Before a private line someone sent to the user alone, in the transcript.</extracomment>
        <translation>(a ti) %1</translation>
    </message>
</context>
<context>
    <name>tolvane::FoundRoomsList</name>
    <message>
        <source>Rooms found</source>
        <extracomment>Screen reader name of the list of rooms found on the network, under the address box.</extracomment>
        <translation>Salas encontradas</translation>
    </message>
</context>
<context>
    <name>tolvane::Hosting</name>
    <message>
        <source>Unable to host a private room: this system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>No se puede hospedar una sala privada: el Qt de este sistema no admite TLS con claves precompartidas.</translation>
    </message>
    <message>
        <source>Hosting a private room.</source>
        <translation>Hospedando una sala privada.</translation>
    </message>
    <message>
        <source>Hosting.</source>
        <translation>Hospedando la sala.</translation>
    </message>
    <message>
        <source>Other copies cannot find this room: unable to listen on UDP port %1: %2</source>
        <extracomment>Status line; %1 is a port number, %2 the system&apos;s reason.</extracomment>
        <translation>Otras copias de Tolvane no pueden encontrar esta sala: no se puede escuchar en el puerto UDP %1: %2</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Desconectado.</translation>
    </message>
</context>
<context>
    <name>tolvane::Joining</name>
    <message>
        <source>Connecting...</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>This system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>El Qt de este sistema no admite TLS con claves precompartidas.</translation>
    </message>
    <message>
        <source>Unable to connect.</source>
        <translation>No se puede conectar.</translation>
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
        <translation>No se puede conectar. La sala requiere una contraseña.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Desconectando…</translation>
    </message>
    <message>
        <source>Lost the connection to the host.</source>
        <translation>Se ha perdido la conexión con el anfitrión.</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Desconectado.</translation>
    </message>
    <message>
        <source>Lost the connection to the host. Trying again in %1 s.</source>
        <translation>Se ha perdido la conexión con el anfitrión. Nuevo intento en %1 s.</translation>
    </message>
    <message>
        <source>Back in the room.</source>
        <translation>De vuelta en la sala.</translation>
    </message>
    <message>
        <source>The room has ended.</source>
        <extracomment>The host label once a member&apos;s room is over; its talk stays on screen.</extracomment>
        <translation>La sala ha terminado.</translation>
    </message>
    <message>
        <source>%1 removed you from the room.</source>
        <extracomment>Status line of a member the host removed; %1 is the host&apos;s name.</extracomment>
        <translation>%1 te ha expulsado de la sala.</translation>
    </message>
</context>
<context>
    <name>tolvane::Kicking</name>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>Se ha expulsado a %1 de la sala.</translation>
    </message>
</context>
<context>
    <name>tolvane::Lobby</name>
    <message numerus="yes">
        <source>%n unfinished connections from %1 were closed in the last minute</source>
        <extracomment>Status line, at most once a minute: %n connections closed before they said they were members (or before their handshake was done). %1 is the number of addresses they came from, &quot;%n addresses&quot; translated on its own.</extracomment>
        <translation>
            <numerusform>%n conexión sin completar desde %1 se cerró en el último minuto</numerusform>
            <numerusform>%n conexiones sin completar desde %1 se cerraron en el último minuto</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n addresses</source>
        <extracomment>The number of addresses, put for %1 in &quot;%n unfinished connections from %1 were closed in the last minute&quot;: in the form the words around it there need (after &quot;from&quot;).</extracomment>
        <translation>
            <numerusform>%n dirección</numerusform>
            <numerusform>%n direcciones</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::PrivateLink</name>
    <message>
        <source>The room password does not match.</source>
        <translation>La contraseña de la sala no coincide.</translation>
    </message>
    <message>
        <source>This room is open: clear Room Password to join it.</source>
        <translation>Esta sala está abierta: deja vacío el campo «Contraseña de la sala» para unirte.</translation>
    </message>
    <message>
        <source>The host closed the connection during the handshake.</source>
        <translation>El anfitrión cerró la conexión durante la negociación.</translation>
    </message>
    <message>
        <source>The room did not finish the handshake within %1 s.</source>
        <translation>La sala no terminó la negociación en %1 s.</translation>
    </message>
</context>
<context>
    <name>tolvane::Room</name>
    <message>
        <source>Unable to listen on port %1: %2</source>
        <translation>No se puede escuchar en el puerto %1: %2</translation>
    </message>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 se ha desconectado.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Desconectando…</translation>
    </message>
    <message>
        <source>— Earlier in the room, before you joined —</source>
        <translation>— Antes en la sala, antes de que entraras —</translation>
    </message>
    <message>
        <source>— End of the earlier talk —</source>
        <translation>— Fin de la conversación anterior —</translation>
    </message>
    <message>
        <source>— While you were away —</source>
        <extracomment>Shown before the lines said in the room while a member was away (its link was lost).</extracomment>
        <translation>— Mientras estabas fuera —</translation>
    </message>
    <message>
        <source>— End of what you missed —</source>
        <extracomment>Shown after the lines said in the room while a member was away.</extracomment>
        <translation>— Fin de lo que te perdiste —</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomAnswerer</name>
    <message>
        <source>The port is outside 1 to 65535.</source>
        <translation>El puerto no está entre 1 y 65535.</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomFinder</name>
    <message>
        <source>%1 (password)</source>
        <extracomment>A room found on the network that needs a password; %1 is its address.</extracomment>
        <translation>%1 (con contraseña)</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomKey</name>
    <message>
        <source>A copy at %1 gave a wrong room password.</source>
        <extracomment>Status line on the host; %1 is the other computer&apos;s address.</extracomment>
        <translation>La copia de Tolvane en %1 ha enviado una contraseña de sala incorrecta.</translation>
    </message>
</context>
<context>
    <name>tolvane::TcpSocketControl</name>
    <message>
        <source>The socket is already in use.</source>
        <translation>El socket ya está en uso.</translation>
    </message>
    <message>
        <source>The port is outside 0 to 65535.</source>
        <translation>El puerto no está entre 0 y 65535.</translation>
    </message>
    <message>
        <source>No host address was given.</source>
        <translation>No se ha indicado la dirección del anfitrión.</translation>
    </message>
    <message>
        <source>The host did not answer within %1 s.</source>
        <translation>El anfitrión no respondió en %1 s.</translation>
    </message>
    <message>
        <source>The name has no address.</source>
        <translation>Ese nombre no tiene ninguna dirección.</translation>
    </message>
    <message>
        <source>The host reset the connection.</source>
        <translation>El anfitrión restableció la conexión.</translation>
    </message>
</context>
<context>
    <name>tolvane::WindowRoom</name>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>¿Seguro que quieres salir de Tolvane?</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box with the host&apos;s name, while there is none.</extracomment>
        <translation>Anfitrión</translation>
    </message>
    <message>
        <source>Host: %1</source>
        <extracomment>Screen reader name of the box with the host&apos;s name; %1 is the name.</extracomment>
        <translation>Anfitrión: %1</translation>
    </message>
    <message>
        <source>The host&apos;s copy cannot pass on private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered: the host&apos;s program is an older one.</extracomment>
        <translation>La copia de Tolvane del anfitrión no puede reenviar mensajes privados</translation>
    </message>
    <message>
        <source>%1&apos;s copy cannot receive private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered; %1 is the person&apos;s name, whose program is an older one.</extracomment>
        <translation>La copia de Tolvane de %1 no puede recibir mensajes privados</translation>
    </message>
    <message>
        <source>Whisper to %1…</source>
        <extracomment>The members list&apos;s context menu; %1 is the member&apos;s name. Opens a private line to them alone.</extracomment>
        <translation>Mensaje privado a %1…</translation>
    </message>
    <message>
        <source>Whisper to %1 (host)…</source>
        <extracomment>The members list&apos;s context menu on a member; %1 is the host&apos;s name.</extracomment>
        <translation>Mensaje privado a %1 (anfitrión)…</translation>
    </message>
    <message>
        <source>To %1 only:</source>
        <extracomment>Beside the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>Solo para %1:</translation>
    </message>
    <message>
        <source>Comment, to %1 only</source>
        <extracomment>Screen reader name of the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>Mensaje, solo para %1</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Connect</comment>
        <extracomment>Message box shown when Connect is pressed while a connection is open. Word the second line as &quot;Close your connection before connecting to a room.&quot;</extracomment>
        <translation>AVISO 

Cierra tu conexión antes de conectarte a una sala.
Motivo: ¡Una o más conexiones están en uso!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Port Settings</comment>
        <extracomment>Message box shown when Port Settings is pressed while a connection is open. Word the second line as &quot;Close your connection before changing the port settings.&quot;</extracomment>
        <translation>AVISO 

Cierra tu conexión antes de cambiar la configuración de puertos.
Motivo: ¡Una o más conexiones están en uso!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Host</comment>
        <extracomment>Message box shown when Host is pressed while a connection is open.</extracomment>
        <translation>AVISO 

Cierra tu conexión antes de hospedar una sala.
Motivo: ¡Una o más conexiones están en uso!</translation>
    </message>
</context>
</TS>
