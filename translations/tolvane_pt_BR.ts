<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>DrawingBoard</name>
    <message>
        <source>&amp;Copy Picture</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;Copiar imagem</translation>
    </message>
    <message>
        <source>&amp;Save Picture As…</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;Salvar imagem como…</translation>
    </message>
    <message>
        <source>PNG image, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>Imagem PNG, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>PNG image at screen scale, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>Imagem PNG na escala da tela, %1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>Salvar imagem como</translation>
    </message>
    <message>
        <source>Tolvane drawing.png</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.png&quot;.</extracomment>
        <translation>Desenho do Tolvane.png</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>White</source>
        <translation>Branco</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Preto</translation>
    </message>
    <message>
        <source>Light grey</source>
        <translation>Cinza-claro</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Cinza</translation>
    </message>
    <message>
        <source>Dark red</source>
        <translation>Vermelho-escuro</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Vermelho</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Marrom</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Laranja</translation>
    </message>
    <message>
        <source>Dark green</source>
        <translation>Verde-escuro</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Verde-oliva</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarelo</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Roxo</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Azul-marinho</translation>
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
        <translation>[Livre]</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Could not save %1:
%2</source>
        <translation>Não foi possível salvar %1:
%2</translation>
    </message>
</context>
<context>
    <name>SaveTranscriptAction</name>
    <message>
        <source>&amp;Save Transcript As…</source>
        <extracomment>The chat transcript&apos;s context menu.</extracomment>
        <translation>&amp;Salvar histórico como…</translation>
    </message>
    <message>
        <source>Save Transcript As</source>
        <translation>Salvar histórico como</translation>
    </message>
    <message>
        <source>Tolvane chat.txt</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.txt&quot;.</extracomment>
        <translation>Conversa do Tolvane.txt</translation>
    </message>
    <message>
        <source>Text file (*.txt)</source>
        <extracomment>A file type in the save dialog. Keep &quot;(*.txt)&quot;.</extracomment>
        <translation>Arquivo de texto (*.txt)</translation>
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
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>CHAT WINDOW</source>
        <extracomment>Caption over the chat transcript; at most 115 px in Tahoma 12 pt.</extracomment>
        <translation>JANELA DE BATE-PAPO</translation>
    </message>
    <message>
        <source>Name:</source>
        <extracomment>Caption of the name box; at most 48 px in Tahoma 9.75 pt (the box starts there).</extracomment>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Connect to:</source>
        <extracomment>Caption of the host address box; at most 72 px in Tahoma 9.75 pt.</extracomment>
        <translation>Conectar a:</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Button, 73 x 19 px, Tahoma 8.25 pt; opens the Port Settings dialog.</extracomment>
        <translation>Portas…</translation>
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
        <translation>Status:</translation>
    </message>
    <message>
        <source>Members:</source>
        <extracomment>Caption over the list of the room&apos;s members; at most 185 px in Tahoma 9.75 pt.</extracomment>
        <translation>Membros:</translation>
    </message>
    <message>
        <source>Kick</source>
        <extracomment>Button (the host removes the selected members), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Expulsar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Button (redraws the member list), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>IDLE DRAWING MODE:</source>
        <extracomment>Caption over the drawing board; at most 224 px in Tahoma 9.75 pt (EXIT sits right of it).</extracomment>
        <translation>MODO DE DESENHO LIVRE:</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Button (clears the drawing board), 48 x 49 px, Tahoma 8.25 pt.</extracomment>
        <translation>Limpar</translation>
    </message>
    <message>
        <source>Comment:</source>
        <extracomment>Caption of the box where a chat line is typed; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>Mensagem:</translation>
    </message>
    <message>
        <source>Send</source>
        <extracomment>Button (sends the chat line), 241 x 41 px, Palatino Linotype 14.25 pt bold.</extracomment>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>EXIT</source>
        <extracomment>Caption under the exit picture in the window&apos;s corner; at most 28 px in Tahoma 9.75 pt.</extracomment>
        <translation>SAIR</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>Conectar a</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Mensagem</translation>
    </message>
    <message>
        <source>Chat transcript</source>
        <translation>Histórico da conversa</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>Membros</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box that shows the host&apos;s name (noun).</extracomment>
        <translation>Anfitrião</translation>
    </message>
    <message>
        <source>Drawing board</source>
        <translation>Quadro de desenho</translation>
    </message>
</context>
<context>
    <name>frmPassword</name>
    <message>
        <source>This room needs a password.</source>
        <extracomment>The password dialog&apos;s caption, one line of at most 289 px in Tahoma 9.75 pt.</extracomment>
        <translation>Esta sala exige uma senha.</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Senha da sala</translation>
    </message>
    <message>
        <source>Type the password to enable OK.</source>
        <translation>Digite a senha para ativar OK.</translation>
    </message>
</context>
<context>
    <name>frmPorts</name>
    <message>
        <source>First Local Port</source>
        <translation>Primeira porta local</translation>
    </message>
    <message>
        <source>First Remote Port</source>
        <translation>Primeira porta remota</translation>
    </message>
    <message>
        <source>Maximum Connections</source>
        <translation>Máximo de conexões</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Title of the dialog the Port Settings button opens.</extracomment>
        <translation>Configurações de portas</translation>
    </message>
    <message>
        <source>First Local Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 154 px in Tahoma 9.75 pt.</extracomment>
        <translation>Primeira porta local:</translation>
    </message>
    <message>
        <source>First Remote Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 153 px in Tahoma 9.75 pt.</extracomment>
        <translation>Primeira porta remota:</translation>
    </message>
    <message>
        <source>Maximum Connections:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Máximo de conexões:</translation>
    </message>
    <message>
        <source>Room Password:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>Senha da sala:</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>Senha da sala</translation>
    </message>
    <message>
        <source>%1 must be a whole number from %2 to %3.</source>
        <extracomment>%1 is a setting&apos;s name, %2 and %3 the lowest and highest numbers.</extracomment>
        <translation>“%1” deve ser um número inteiro de %2 a %3.</translation>
    </message>
    <message>
        <source>Show newcomers the last 100 lines</source>
        <translation>Mostrar aos novatos as últimas 100 linhas</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Tolvane needs a graphical display it can open a window on: run it from a desktop session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM.
</source>
        <translation>O Tolvane precisa de uma tela gráfica onde possa abrir uma janela: execute-o em uma sessão de desktop (no Wayland, com o pacote qt6-wayland instalado) ou defina QT_QPA_PLATFORM.
</translation>
    </message>
</context>
<context>
    <name>tolvane::Chat</name>
    <message>
        <source>(to %1)</source>
        <extracomment>Before a private line the user sent to one person, in the transcript; %1 is that person&apos;s name.</extracomment>
        <translation>(para %1)</translation>
    </message>
    <message>
        <source>%1 has left: your private line did not reach them.</source>
        <extracomment>Status line; %1 is the name of the one a private line was for.</extracomment>
        <translation>%1 saiu da sala: sua mensagem privada não foi entregue.</translation>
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
        <translation>%1 e outros</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <extracomment>Notification title; %1 is one name or a list of names, %2 the last name.</extracomment>
        <translation>%1 e %2</translation>
    </message>
    <message numerus="yes">
        <source>%n new lines</source>
        <extracomment>Notification title: chat lines that came while the window was not looked at.</extracomment>
        <translation>
            <numerusform>%n linha nova</numerusform>
            <numerusform>%n linhas novas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n new lines from %1</source>
        <extracomment>Notification title; %1 names the senders.</extracomment>
        <translation>
            <numerusform>%n linha nova de %1</numerusform>
            <numerusform>%n linhas novas de %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::Dispatcher</name>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 se desconectou.</translation>
    </message>
    <message>
        <source>You have connected to %1.</source>
        <extracomment>Status line of a member that joined a room; %1 is the host&apos;s name.</extracomment>
        <translation>Você se conectou à sala de %1.</translation>
    </message>
    <message>
        <source>%1 joined.</source>
        <extracomment>Status line; %1 is the name of the member who joined.</extracomment>
        <translation>%1 entrou na sala.</translation>
    </message>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>Expulsão da sala: %1.</translation>
    </message>
    <message>
        <source>(to you) %1</source>
        <extracomment>Before a private line someone sent to the user alone, in the transcript.</extracomment>
        <translation>(para você) %1</translation>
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
        <translation>Não é possível hospedar uma sala privada: o Qt deste sistema não tem TLS com chaves pré-compartilhadas.</translation>
    </message>
    <message>
        <source>Hosting a private room.</source>
        <translation>Hospedando uma sala privada.</translation>
    </message>
    <message>
        <source>Hosting.</source>
        <translation>Hospedando uma sala.</translation>
    </message>
    <message>
        <source>Other copies cannot find this room: unable to listen on UDP port %1: %2</source>
        <extracomment>Status line; %1 is a port number, %2 the system&apos;s reason.</extracomment>
        <translation>Outras cópias do Tolvane não conseguem encontrar esta sala: não é possível escutar na porta UDP %1: %2</translation>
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
        <translation>O Qt deste sistema não tem TLS com chaves pré-compartilhadas.</translation>
    </message>
    <message>
        <source>Unable to connect.</source>
        <translation>Não é possível conectar.</translation>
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
        <translation>Não é possível conectar. A sala exige uma senha.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Desconectando…</translation>
    </message>
    <message>
        <source>Lost the connection to the host.</source>
        <translation>A conexão com o anfitrião foi perdida.</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Desconectado.</translation>
    </message>
    <message>
        <source>Lost the connection to the host. Trying again in %1 s.</source>
        <translation>A conexão com o anfitrião foi perdida. Nova tentativa em %1 s.</translation>
    </message>
    <message>
        <source>Back in the room.</source>
        <translation>De volta à sala.</translation>
    </message>
    <message>
        <source>The room has ended.</source>
        <extracomment>The host label once a member&apos;s room is over; its talk stays on screen.</extracomment>
        <translation>A sala foi encerrada.</translation>
    </message>
    <message>
        <source>%1 removed you from the room.</source>
        <extracomment>Status line of a member the host removed; %1 is the host&apos;s name.</extracomment>
        <translation>%1 expulsou você da sala.</translation>
    </message>
</context>
<context>
    <name>tolvane::Kicking</name>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>Expulsão da sala: %1.</translation>
    </message>
</context>
<context>
    <name>tolvane::Lobby</name>
    <message numerus="yes">
        <source>%n unfinished connections from %1 were closed in the last minute</source>
        <extracomment>Status line, at most once a minute: %n connections closed before they said they were members (or before their handshake was done). %1 is the number of addresses they came from, &quot;%n addresses&quot; translated on its own.</extracomment>
        <translation>
            <numerusform>%n conexão incompleta de %1 foi fechada no último minuto</numerusform>
            <numerusform>%n conexões incompletas de %1 foram fechadas no último minuto</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n addresses</source>
        <extracomment>The number of addresses, put for %1 in &quot;%n unfinished connections from %1 were closed in the last minute&quot;: in the form the words around it there need (after &quot;from&quot;).</extracomment>
        <translation>
            <numerusform>%n endereço</numerusform>
            <numerusform>%n endereços</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::PrivateLink</name>
    <message>
        <source>The room password does not match.</source>
        <translation>A senha da sala não confere.</translation>
    </message>
    <message>
        <source>This room is open: clear Room Password to join it.</source>
        <translation>Esta sala está aberta: deixe o campo “Senha da sala” vazio para entrar.</translation>
    </message>
    <message>
        <source>The host closed the connection during the handshake.</source>
        <translation>O anfitrião fechou a conexão durante a negociação.</translation>
    </message>
    <message>
        <source>The room did not finish the handshake within %1 s.</source>
        <translation>A sala não concluiu a negociação em %1 s.</translation>
    </message>
</context>
<context>
    <name>tolvane::Room</name>
    <message>
        <source>Unable to listen on port %1: %2</source>
        <translation>Não é possível escutar na porta %1: %2</translation>
    </message>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>%1 se desconectou.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Desconectando…</translation>
    </message>
    <message>
        <source>— Earlier in the room, before you joined —</source>
        <translation>— Antes na sala, antes de você entrar —</translation>
    </message>
    <message>
        <source>— End of the earlier talk —</source>
        <translation>— Fim da conversa anterior —</translation>
    </message>
    <message>
        <source>— While you were away —</source>
        <extracomment>Shown before the lines said in the room while a member was away (its link was lost).</extracomment>
        <translation>— Enquanto você esteve fora —</translation>
    </message>
    <message>
        <source>— End of what you missed —</source>
        <extracomment>Shown after the lines said in the room while a member was away.</extracomment>
        <translation>— Fim do que você perdeu —</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomAnswerer</name>
    <message>
        <source>The port is outside 1 to 65535.</source>
        <translation>A porta está fora do intervalo de 1 a 65535.</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomFinder</name>
    <message>
        <source>%1 (password)</source>
        <extracomment>A room found on the network that needs a password; %1 is its address.</extracomment>
        <translation>%1 (com senha)</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomKey</name>
    <message>
        <source>A copy at %1 gave a wrong room password.</source>
        <extracomment>Status line on the host; %1 is the other computer&apos;s address.</extracomment>
        <translation>A cópia do Tolvane em %1 enviou uma senha de sala incorreta.</translation>
    </message>
</context>
<context>
    <name>tolvane::TcpSocketControl</name>
    <message>
        <source>The socket is already in use.</source>
        <translation>O soquete já está em uso.</translation>
    </message>
    <message>
        <source>The port is outside 0 to 65535.</source>
        <translation>A porta está fora do intervalo de 0 a 65535.</translation>
    </message>
    <message>
        <source>No host address was given.</source>
        <translation>Nenhum endereço de anfitrião foi informado.</translation>
    </message>
    <message>
        <source>The host did not answer within %1 s.</source>
        <translation>O anfitrião não respondeu em %1 s.</translation>
    </message>
    <message>
        <source>The name has no address.</source>
        <translation>Não há endereço para esse nome.</translation>
    </message>
    <message>
        <source>The host reset the connection.</source>
        <translation>O anfitrião redefiniu a conexão.</translation>
    </message>
</context>
<context>
    <name>tolvane::WindowRoom</name>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Tem certeza de que deseja sair do Tolvane?</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box with the host&apos;s name, while there is none.</extracomment>
        <translation>Anfitrião</translation>
    </message>
    <message>
        <source>Host: %1</source>
        <extracomment>Screen reader name of the box with the host&apos;s name; %1 is the name.</extracomment>
        <translation>Anfitrião: %1</translation>
    </message>
    <message>
        <source>The host&apos;s copy cannot pass on private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered: the host&apos;s program is an older one.</extracomment>
        <translation>A cópia do Tolvane do anfitrião não pode repassar mensagens privadas</translation>
    </message>
    <message>
        <source>%1&apos;s copy cannot receive private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered; %1 is the person&apos;s name, whose program is an older one.</extracomment>
        <translation>A cópia do Tolvane de %1 não pode receber mensagens privadas</translation>
    </message>
    <message>
        <source>Whisper to %1…</source>
        <extracomment>The members list&apos;s context menu; %1 is the member&apos;s name. Opens a private line to them alone.</extracomment>
        <translation>Mensagem privada para %1…</translation>
    </message>
    <message>
        <source>Whisper to %1 (host)…</source>
        <extracomment>The members list&apos;s context menu on a member; %1 is the host&apos;s name.</extracomment>
        <translation>Mensagem privada para %1 (anfitrião)…</translation>
    </message>
    <message>
        <source>To %1 only:</source>
        <extracomment>Beside the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>Só para %1:</translation>
    </message>
    <message>
        <source>Comment, to %1 only</source>
        <extracomment>Screen reader name of the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>Mensagem, só para %1</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Connect</comment>
        <extracomment>Message box shown when Connect is pressed while a connection is open. Word the second line as &quot;Close your connection before connecting to a room.&quot;</extracomment>
        <translation>AVISO 

Feche sua conexão antes de se conectar a uma sala.
Motivo: uma ou mais conexões estão em uso!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Port Settings</comment>
        <extracomment>Message box shown when Port Settings is pressed while a connection is open. Word the second line as &quot;Close your connection before changing the port settings.&quot;</extracomment>
        <translation>AVISO 

Feche sua conexão antes de alterar as configurações de portas.
Motivo: uma ou mais conexões estão em uso!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Host</comment>
        <extracomment>Message box shown when Host is pressed while a connection is open.</extracomment>
        <translation>AVISO 

Feche sua conexão antes de hospedar uma sala.
Motivo: uma ou mais conexões estão em uso!</translation>
    </message>
</context>
</TS>
