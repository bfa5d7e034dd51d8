<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>DrawingBoard</name>
    <message>
        <source>&amp;Copy Picture</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;نسخ الصورة</translation>
    </message>
    <message>
        <source>&amp;Save Picture As…</source>
        <extracomment>The board&apos;s context menu.</extracomment>
        <translation>&amp;حفظ الصورة باسم…</translation>
    </message>
    <message>
        <source>PNG image, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>صورة PNG، ‏%1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>PNG image at screen scale, %1 × %2 (*.png)</source>
        <extracomment>A file type in the save dialog; %1 x %2 is the picture&apos;s size in pixels. Keep &quot;(*.png)&quot;.</extracomment>
        <translation>صورة PNG بمقياس الشاشة، ‏%1 × %2 (*.png)</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>حفظ الصورة باسم</translation>
    </message>
    <message>
        <source>Tolvane drawing.png</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.png&quot;.</extracomment>
        <translation>رسم Tolvane.png</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>White</source>
        <translation>أبيض</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>أسود</translation>
    </message>
    <message>
        <source>Light grey</source>
        <translation>رمادي فاتح</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>رمادي</translation>
    </message>
    <message>
        <source>Dark red</source>
        <translation>أحمر داكن</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>أحمر</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>بني</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>برتقالي</translation>
    </message>
    <message>
        <source>Dark green</source>
        <translation>أخضر داكن</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>أخضر</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>زيتوني</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>أصفر</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>بنفسجي</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>فوشيا</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>كحلي</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>أزرق</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <extracomment>Write RTL for a right-to-left language (Arabic, Hebrew), LTR for any other.</extracomment>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>RosterNames</name>
    <message>
        <source>[Open]</source>
        <extracomment>A row of the member list with no member in it (a free place in the room).</extracomment>
        <translation>[شاغر]</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>Could not save %1:
%2</source>
        <translation>تعذّر حفظ %1:
%2</translation>
    </message>
</context>
<context>
    <name>SaveTranscriptAction</name>
    <message>
        <source>&amp;Save Transcript As…</source>
        <extracomment>The chat transcript&apos;s context menu.</extracomment>
        <translation>&amp;حفظ سجل الدردشة باسم…</translation>
    </message>
    <message>
        <source>Save Transcript As</source>
        <translation>حفظ سجل الدردشة باسم</translation>
    </message>
    <message>
        <source>Tolvane chat.txt</source>
        <extracomment>The file name the save dialog proposes; keep &quot;.txt&quot;.</extracomment>
        <translation>دردشة Tolvane.txt</translation>
    </message>
    <message>
        <source>Text file (*.txt)</source>
        <extracomment>A file type in the save dialog. Keep &quot;(*.txt)&quot;.</extracomment>
        <translation>ملف نصي (*.txt)</translation>
    </message>
</context>
<context>
    <name>WindowLayout</name>
    <message>
        <source>OK</source>
        <extracomment>Dialog button, 81 x 33 px, Tahoma 8.25 pt.</extracomment>
        <translation>حسنًا</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>Dialog button, 81 x 33 px, Tahoma 8.25 pt.</extracomment>
        <translation>ألغِ</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>CHAT WINDOW</source>
        <extracomment>Caption over the chat transcript; at most 115 px in Tahoma 12 pt.</extracomment>
        <translation>نافذة الدردشة</translation>
    </message>
    <message>
        <source>Name:</source>
        <extracomment>Caption of the name box; at most 48 px in Tahoma 9.75 pt (the box starts there).</extracomment>
        <translation>الاسم:</translation>
    </message>
    <message>
        <source>Connect to:</source>
        <extracomment>Caption of the host address box; at most 72 px in Tahoma 9.75 pt.</extracomment>
        <translation>اتصال بـ:</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Button, 73 x 19 px, Tahoma 8.25 pt; opens the Port Settings dialog.</extracomment>
        <translation>ضبط المنافذ</translation>
    </message>
    <message>
        <source>Host:</source>
        <extracomment>Caption before the host&apos;s name; at most 48 px in Tahoma 9.75 pt.</extracomment>
        <translation>مضيف:</translation>
    </message>
    <message>
        <source>Host</source>
        <extracomment>Button (verb: host a room), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>استضافة</translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>Button (join the room at the address), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>اتصال</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <extracomment>Button (leave the room, or stop hosting), 81 x 25 px, Tahoma 8.25 pt.</extracomment>
        <translation>قطع الاتصال</translation>
    </message>
    <message>
        <source>Status:</source>
        <extracomment>Caption over the status log; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>الحالة:</translation>
    </message>
    <message>
        <source>Members:</source>
        <extracomment>Caption over the list of the room&apos;s members; at most 185 px in Tahoma 9.75 pt.</extracomment>
        <translation>الأعضاء:</translation>
    </message>
    <message>
        <source>Kick</source>
        <extracomment>Button (the host removes the selected members), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>طرد</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Button (redraws the member list), 81 x 41 px, Tahoma 9.75 pt bold.</extracomment>
        <translation>تحديث</translation>
    </message>
    <message>
        <source>IDLE DRAWING MODE:</source>
        <extracomment>Caption over the drawing board; at most 224 px in Tahoma 9.75 pt (EXIT sits right of it).</extracomment>
        <translation>وضع الرسم الحر:</translation>
    </message>
    <message>
        <source>Clear</source>
        <extracomment>Button (clears the drawing board), 48 x 49 px, Tahoma 8.25 pt.</extracomment>
        <translation>مسح</translation>
    </message>
    <message>
        <source>Comment:</source>
        <extracomment>Caption of the box where a chat line is typed; at most 241 px in Tahoma 9.75 pt.</extracomment>
        <translation>الرسالة:</translation>
    </message>
    <message>
        <source>Send</source>
        <extracomment>Button (sends the chat line), 241 x 41 px, Palatino Linotype 14.25 pt bold.</extracomment>
        <translation>إرسال</translation>
    </message>
    <message>
        <source>EXIT</source>
        <extracomment>Caption under the exit picture in the window&apos;s corner; at most 28 px in Tahoma 9.75 pt.</extracomment>
        <translation>إنهاء</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>الاسم</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>اتصال بـ</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>الرسالة</translation>
    </message>
    <message>
        <source>Chat transcript</source>
        <translation>سجل الدردشة</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>الحالة</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>الأعضاء</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box that shows the host&apos;s name (noun).</extracomment>
        <translation>المضيف</translation>
    </message>
    <message>
        <source>Drawing board</source>
        <translation>لوحة الرسم</translation>
    </message>
</context>
<context>
    <name>frmPassword</name>
    <message>
        <source>This room needs a password.</source>
        <extracomment>The password dialog&apos;s caption, one line of at most 289 px in Tahoma 9.75 pt.</extracomment>
        <translation>هذه الغرفة تتطلب كلمة مرور.</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>كلمة مرور الغرفة</translation>
    </message>
    <message>
        <source>Type the password to enable OK.</source>
        <translation>اكتب كلمة المرور لتفعيل «موافق».</translation>
    </message>
</context>
<context>
    <name>frmPorts</name>
    <message>
        <source>First Local Port</source>
        <translation>أول منفذ محلي</translation>
    </message>
    <message>
        <source>First Remote Port</source>
        <translation>أول منفذ بعيد</translation>
    </message>
    <message>
        <source>Maximum Connections</source>
        <translation>الحد الأقصى للاتصالات</translation>
    </message>
    <message>
        <source>Port Settings</source>
        <extracomment>Title of the dialog the Port Settings button opens.</extracomment>
        <translation>ضبط المنافذ</translation>
    </message>
    <message>
        <source>First Local Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 154 px in Tahoma 9.75 pt.</extracomment>
        <translation>أول منفذ محلي:</translation>
    </message>
    <message>
        <source>First Remote Port:</source>
        <extracomment>Right-aligned caption left of its box: at most 153 px in Tahoma 9.75 pt.</extracomment>
        <translation>أول منفذ بعيد:</translation>
    </message>
    <message>
        <source>Maximum Connections:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>الحد الأقصى للاتصالات:</translation>
    </message>
    <message>
        <source>Room Password:</source>
        <extracomment>Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.</extracomment>
        <translation>كلمة مرور الغرفة:</translation>
    </message>
    <message>
        <source>Room Password</source>
        <translation>كلمة مرور الغرفة</translation>
    </message>
    <message>
        <source>%1 must be a whole number from %2 to %3.</source>
        <extracomment>%1 is a setting&apos;s name, %2 and %3 the lowest and highest numbers.</extracomment>
        <translation>يجب أن يكون «%1» عددًا صحيحًا من %2 إلى %3.</translation>
    </message>
    <message>
        <source>Show newcomers the last 100 lines</source>
        <translation>عرض آخر 100 سطر للقادمين الجدد</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Tolvane needs a graphical display it can open a window on: run it from a desktop session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM.
</source>
        <translation>يحتاج Tolvane إلى شاشة رسومية يستطيع فتح نافذة عليها: شغّله من جلسة سطح مكتب (مع تثبيت الحزمة qt6-wayland على Wayland)، أو اضبط المتغير QT_QPA_PLATFORM.
</translation>
    </message>
</context>
<context>
    <name>tolvane::Chat</name>
    <message>
        <source>(to %1)</source>
        <extracomment>Before a private line the user sent to one person, in the transcript; %1 is that person&apos;s name.</extracomment>
        <translation>(إلى %1)</translation>
    </message>
    <message>
        <source>%1 has left: your private line did not reach them.</source>
        <extracomment>Status line; %1 is the name of the one a private line was for.</extracomment>
        <translation>غادر %1 الغرفة: لم تصل رسالتك الخاصة.</translation>
    </message>
</context>
<context>
    <name>tolvane::ChatNotifier</name>
    <message>
        <source>, </source>
        <extracomment>Between the senders&apos; names in a notification&apos;s title: &quot;Ann, Bob and Cy&quot;.</extracomment>
        <translation>، </translation>
    </message>
    <message>
        <source>%1 and others</source>
        <extracomment>Notification title; %1 is a list of names, and more people sent lines too.</extracomment>
        <translation>%1 وآخرون</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <extracomment>Notification title; %1 is one name or a list of names, %2 the last name.</extracomment>
        <translation>%1 و%2</translation>
    </message>
    <message numerus="yes">
        <source>%n new lines</source>
        <extracomment>Notification title: chat lines that came while the window was not looked at.</extracomment>
        <translation>
            <numerusform>لا رسائل جديدة</numerusform>
            <numerusform>رسالة جديدة واحدة</numerusform>
            <numerusform>رسالتان جديدتان</numerusform>
            <numerusform>%n رسائل جديدة</numerusform>
            <numerusform>%n رسالة جديدة</numerusform>
            <numerusform>%n رسالة جديدة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n new lines from %1</source>
        <extracomment>Notification title; %1 names the senders.</extracomment>
        <translation>
            <numerusform>لا رسائل جديدة من %1</numerusform>
            <numerusform>رسالة جديدة واحدة من %1</numerusform>
            <numerusform>رسالتان جديدتان من %1</numerusform>
            <numerusform>%n رسائل جديدة من %1</numerusform>
            <numerusform>%n رسالة جديدة من %1</numerusform>
            <numerusform>%n رسالة جديدة من %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::Dispatcher</name>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>قطع %1 الاتصال.</translation>
    </message>
    <message>
        <source>You have connected to %1.</source>
        <extracomment>Status line of a member that joined a room; %1 is the host&apos;s name.</extracomment>
        <translation>اتصلت بغرفة %1.</translation>
    </message>
    <message>
        <source>%1 joined.</source>
        <extracomment>Status line; %1 is the name of the member who joined.</extracomment>
        <translation>انضم %1 إلى الغرفة.</translation>
    </message>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>تم طرد %1 من الغرفة.</translation>
    </message>
    <message>
        <source>(to you) %1</source>
        <extracomment>Before a private line someone sent to the user alone, in the transcript.</extracomment>
        <translation>(إليك) %1</translation>
    </message>
</context>
<context>
    <name>tolvane::FoundRoomsList</name>
    <message>
        <source>Rooms found</source>
        <extracomment>Screen reader name of the list of rooms found on the network, under the address box.</extracomment>
        <translation>الغرف المكتشفة</translation>
    </message>
</context>
<context>
    <name>tolvane::Hosting</name>
    <message>
        <source>Unable to host a private room: this system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>تعذّرت استضافة غرفة خاصة: مكتبة Qt في هذا النظام لا تدعم TLS بمفاتيح مشتركة مسبقًا.</translation>
    </message>
    <message>
        <source>Hosting a private room.</source>
        <translation>جارٍ استضافة غرفة خاصة.</translation>
    </message>
    <message>
        <source>Hosting.</source>
        <translation>جارٍ استضافة الغرفة.</translation>
    </message>
    <message>
        <source>Other copies cannot find this room: unable to listen on UDP port %1: %2</source>
        <extracomment>Status line; %1 is a port number, %2 the system&apos;s reason.</extracomment>
        <translation>لا تستطيع نسخ Tolvane الأخرى العثور على هذه الغرفة: تعذّر الاستماع على منفذ UDP ‏%1: %2</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>تم قطع الاتصال.</translation>
    </message>
</context>
<context>
    <name>tolvane::Joining</name>
    <message>
        <source>Connecting...</source>
        <translation>جارٍ الاتصال…</translation>
    </message>
    <message>
        <source>This system&apos;s Qt has no TLS with pre-shared keys.</source>
        <translation>مكتبة Qt في هذا النظام لا تدعم TLS بمفاتيح مشتركة مسبقًا.</translation>
    </message>
    <message>
        <source>Unable to connect.</source>
        <translation>تعذّر الاتصال.</translation>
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
        <translation>تعذّر الاتصال. هذه الغرفة تتطلب كلمة مرور.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>جارٍ قطع الاتصال…</translation>
    </message>
    <message>
        <source>Lost the connection to the host.</source>
        <translation>انقطع الاتصال بالمضيف.</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>تم قطع الاتصال.</translation>
    </message>
    <message>
        <source>Lost the connection to the host. Trying again in %1 s.</source>
        <translation>انقطع الاتصال بالمضيف. محاولة أخرى بعد %1 ث.</translation>
    </message>
    <message>
        <source>Back in the room.</source>
        <translation>عدت إلى الغرفة.</translation>
    </message>
    <message>
        <source>The room has ended.</source>
        <extracomment>The host label once a member&apos;s room is over; its talk stays on screen.</extracomment>
        <translation>انتهت الغرفة.</translation>
    </message>
    <message>
        <source>%1 removed you from the room.</source>
        <extracomment>Status line of a member the host removed; %1 is the host&apos;s name.</extracomment>
        <translation>قام المضيف %1 بطردك من الغرفة.</translation>
    </message>
</context>
<context>
    <name>tolvane::Kicking</name>
    <message>
        <source>Kicked %1.</source>
        <extracomment>Status line: the host removed a member from the room; %1 is the member&apos;s name.</extracomment>
        <translation>تم طرد %1 من الغرفة.</translation>
    </message>
</context>
<context>
    <name>tolvane::Lobby</name>
    <message numerus="yes">
        <source>%n unfinished connections from %1 were closed in the last minute</source>
        <extracomment>Status line, at most once a minute: %n connections closed before they said they were members (or before their handshake was done). %1 is the number of addresses they came from, &quot;%n addresses&quot; translated on its own.</extracomment>
        <translation>
            <numerusform>لم يُغلق أي اتصال غير مكتمل من %1 خلال الدقيقة الأخيرة</numerusform>
            <numerusform>أُغلق اتصال واحد غير مكتمل من %1 خلال الدقيقة الأخيرة</numerusform>
            <numerusform>أُغلق اتصالان غير مكتملين من %1 خلال الدقيقة الأخيرة</numerusform>
            <numerusform>أُغلقت %n اتصالات غير مكتملة من %1 خلال الدقيقة الأخيرة</numerusform>
            <numerusform>أُغلق %n اتصالًا غير مكتمل من %1 خلال الدقيقة الأخيرة</numerusform>
            <numerusform>أُغلق %n اتصال غير مكتمل من %1 خلال الدقيقة الأخيرة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n addresses</source>
        <extracomment>The number of addresses, put for %1 in &quot;%n unfinished connections from %1 were closed in the last minute&quot;: in the form the words around it there need (after &quot;from&quot;).</extracomment>
        <translation>
            <numerusform>%n عنوان</numerusform>
            <numerusform>عنوان واحد</numerusform>
            <numerusform>عنوانين</numerusform>
            <numerusform>%n عناوين</numerusform>
            <numerusform>%n عنوانًا</numerusform>
            <numerusform>%n عنوان</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tolvane::PrivateLink</name>
    <message>
        <source>The room password does not match.</source>
        <translation>كلمة مرور الغرفة غير صحيحة.</translation>
    </message>
    <message>
        <source>This room is open: clear Room Password to join it.</source>
        <translation>هذه الغرفة مفتوحة: امسح «كلمة مرور الغرفة» لتنضم إليها.</translation>
    </message>
    <message>
        <source>The host closed the connection during the handshake.</source>
        <translation>أغلق المضيف الاتصال أثناء المصافحة.</translation>
    </message>
    <message>
        <source>The room did not finish the handshake within %1 s.</source>
        <translation>لم تُكمل الغرفة المصافحة خلال %1 ث.</translation>
    </message>
</context>
<context>
    <name>tolvane::Room</name>
    <message>
        <source>Unable to listen on port %1: %2</source>
        <translation>تعذّر الاستماع على المنفذ %1: %2</translation>
    </message>
    <message>
        <source>%1 disconnected.</source>
        <extracomment>Status line; %1 is a member&apos;s name.</extracomment>
        <translation>قطع %1 الاتصال.</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>جارٍ قطع الاتصال…</translation>
    </message>
    <message>
        <source>— Earlier in the room, before you joined —</source>
        <translation>— في الغرفة قبل انضمامك —</translation>
    </message>
    <message>
        <source>— End of the earlier talk —</source>
        <translation>— نهاية الحديث السابق —</translation>
    </message>
    <message>
        <source>— While you were away —</source>
        <extracomment>Shown before the lines said in the room while a member was away (its link was lost).</extracomment>
        <translation>— أثناء غيابك —</translation>
    </message>
    <message>
        <source>— End of what you missed —</source>
        <extracomment>Shown after the lines said in the room while a member was away.</extracomment>
        <translation>— نهاية ما فاتك —</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomAnswerer</name>
    <message>
        <source>The port is outside 1 to 65535.</source>
        <translation>المنفذ خارج النطاق من 1 إلى 65535.</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomFinder</name>
    <message>
        <source>%1 (password)</source>
        <extracomment>A room found on the network that needs a password; %1 is its address.</extracomment>
        <translation>%1 (بكلمة مرور)</translation>
    </message>
</context>
<context>
    <name>tolvane::RoomKey</name>
    <message>
        <source>A copy at %1 gave a wrong room password.</source>
        <extracomment>Status line on the host; %1 is the other computer&apos;s address.</extracomment>
        <translation>أرسلت نسخة Tolvane على العنوان %1 كلمة مرور خاطئة للغرفة.</translation>
    </message>
</context>
<context>
    <name>tolvane::TcpSocketControl</name>
    <message>
        <source>The socket is already in use.</source>
        <translation>المقبس قيد الاستخدام بالفعل.</translation>
    </message>
    <message>
        <source>The port is outside 0 to 65535.</source>
        <translation>المنفذ خارج النطاق من 0 إلى 65535.</translation>
    </message>
    <message>
        <source>No host address was given.</source>
        <translation>لم يُحدَّد عنوان المضيف.</translation>
    </message>
    <message>
        <source>The host did not answer within %1 s.</source>
        <translation>لم يستجب المضيف خلال %1 ث.</translation>
    </message>
    <message>
        <source>The name has no address.</source>
        <translation>لا يوجد عنوان لهذا الاسم.</translation>
    </message>
    <message>
        <source>The host reset the connection.</source>
        <translation>أعاد المضيف تعيين الاتصال.</translation>
    </message>
</context>
<context>
    <name>tolvane::WindowRoom</name>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>هل تريد الخروج حقًا؟</translation>
    </message>
    <message>
        <source>Host</source>
        <comment>noun</comment>
        <extracomment>Screen reader name of the box with the host&apos;s name, while there is none.</extracomment>
        <translation>المضيف</translation>
    </message>
    <message>
        <source>Host: %1</source>
        <extracomment>Screen reader name of the box with the host&apos;s name; %1 is the name.</extracomment>
        <translation>المضيف: %1</translation>
    </message>
    <message>
        <source>The host&apos;s copy cannot pass on private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered: the host&apos;s program is an older one.</extracomment>
        <translation>نسخة Tolvane لدى المضيف لا يمكنها تمرير الرسائل الخاصة</translation>
    </message>
    <message>
        <source>%1&apos;s copy cannot receive private lines</source>
        <extracomment>Why &quot;Whisper to …&quot; is not offered; %1 is the person&apos;s name, whose program is an older one.</extracomment>
        <translation>نسخة Tolvane لدى %1 لا يمكنها استقبال الرسائل الخاصة</translation>
    </message>
    <message>
        <source>Whisper to %1…</source>
        <extracomment>The members list&apos;s context menu; %1 is the member&apos;s name. Opens a private line to them alone.</extracomment>
        <translation>رسالة خاصة إلى %1…</translation>
    </message>
    <message>
        <source>Whisper to %1 (host)…</source>
        <extracomment>The members list&apos;s context menu on a member; %1 is the host&apos;s name.</extracomment>
        <translation>رسالة خاصة إلى المضيف %1…</translation>
    </message>
    <message>
        <source>To %1 only:</source>
        <extracomment>Beside the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>إلى %1 فقط:</translation>
    </message>
    <message>
        <source>Comment, to %1 only</source>
        <extracomment>Screen reader name of the Comment box while what is typed goes to one person only; %1 is the name.</extracomment>
        <translation>الرسالة، إلى %1 فقط</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Connect</comment>
        <extracomment>Message box shown when Connect is pressed while a connection is open. Word the second line as &quot;Close your connection before connecting to a room.&quot;</extracomment>
        <translation>تنبيه

أغلق اتصالك قبل الاتصال بغرفة دردشة.
السبب: اتصال واحد أو أكثر قيد الاستخدام!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Port Settings</comment>
        <extracomment>Message box shown when Port Settings is pressed while a connection is open. Word the second line as &quot;Close your connection before changing the port settings.&quot;</extracomment>
        <translation>تنبيه

أغلق اتصالك قبل تغيير ضبط المنافذ.
السبب: اتصال واحد أو أكثر قيد الاستخدام!</translation>
    </message>
    <message>
        <source>NOTIFICATION 

Close your Connection before hosting a chatroom.
Reason: One or more connections in used!</source>
        <comment>Host</comment>
        <extracomment>Message box shown when Host is pressed while a connection is open.</extracomment>
        <translation>تنبيه

أغلق اتصالك قبل استضافة غرفة دردشة.
السبب: اتصال واحد أو أكثر قيد الاستخدام!</translation>
    </message>
</context>
</TS>
