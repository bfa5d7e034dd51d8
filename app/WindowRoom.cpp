#include "app/WindowRoom.h"

#include "app/FoundRoomsList.h"
#include "app/frmMain.h"
#include "app/frmPassword.h"
#include "features/Chat.h"
#include "features/ChatNotifier.h"
#include "features/Dialogs.h"
#include "features/Drawing.h"
#include "features/DrawingBoard.h"
#include "features/FeatureContext.h"
#include "features/MessageBox.h"
#include "features/Palette.h"
#include "features/PeerText.h"
#include "features/TextPane.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Kicking.h"
#include "net/Room.h"
#include "net/TcpSocketControl.h"
#include "protocol/LineFormat.h"
#include "protocol/Roster.h"
#include "settings/frmPorts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace tolvane {

QString WindowRoom::busyNotice(Pressed pressed)
{
    // One English text, as the program has always shown it; each language
    // words the second line for the button that was pressed.
    switch (pressed) {
    case Pressed::Connect:
        //: Message box shown when Connect is pressed while a connection is open. Word the second line as "Close your connection before connecting to a room."
        return tr("NOTIFICATION \n\nClose your Connection before hosting a chatroom.\n"
                  "Reason: One or more connections in used!", "Connect");
    case Pressed::PortSettings:
        //: Message box shown when Port Settings is pressed while a connection is open. Word the second line as "Close your connection before changing the port settings."
        return tr("NOTIFICATION \n\nClose your Connection before hosting a chatroom.\n"
                  "Reason: One or more connections in used!", "Port Settings");
    case Pressed::Host:
        break;
    }
    //: Message box shown when Host is pressed while a connection is open.
    return tr("NOTIFICATION \n\nClose your Connection before hosting a chatroom.\n"
              "Reason: One or more connections in used!", "Host");
}

QString WindowRoom::exitQuestion() { return tr("Are you sure you want to exit?"); }

namespace {

Connections::Factory tcpFactory()
{
    return [](QObject* parent) -> SocketControl* { return new TcpSocketControl(parent); };
}
} // namespace

WindowRoom::WindowRoom(frmMain& window, QString preferencesPath, Connections::Factory factory)
    : QObject(&window), m_window(window), m_settings(GetPreferences(preferencesPath))
{
    m_room = std::make_unique<Room>(m_settings, *this, factory ? std::move(factory) : tcpFactory(),
                                    std::move(preferencesPath), this);
    m_room->createSlots();
    auto* rows = new RosterNames(this);
    rows->setSourceModel(m_room->roster().model());
    rows->setOpenRows([this](int row) { return m_room->roster().isOpen(row); });
    m_window.lstConnections->setModel(rows);
    m_notifier = new ChatNotifier(this);
    m_notifier->alert = [this] { QApplication::alert(&m_window); };
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowRoom::followFocus);
    wire();
    m_window.installEventFilter(this);
}

WindowRoom::~WindowRoom() = default;

void WindowRoom::wire()
{
    frmMain& w = m_window;
    Room& r = *m_room;
    // The busy notice answers the button pressed last.
    connect(w.cmdHost, &QPushButton::clicked, this, [this, &r] {
        m_pressed = Pressed::Host;
        r.hosting().cmdHost_Click();
    });
    const auto connectClicked = [this, &r] {
        m_pressed = Pressed::Connect;
        r.joining().cmdConnect_Click();
    };
    connect(w.cmdConnect, &QPushButton::clicked, this, connectClicked);
    connect(w.txtIP, &QLineEdit::returnPressed, this, connectClicked);
    // Rooms are looked for only from an idle window: no socket in use, no rows.
    m_foundRooms = new FoundRoomsList(
        *w.txtIP, [&r] { return !r.busy() && r.roster().count() == 0; },
        [this] { return m_settings.lFirstLocalPort; }, this);
    connect(w.cmdDisconnect, &QPushButton::clicked, this,
            [&r] { r.cmdDisconnect_Click(); });
    connect(w.cmdKick, &QPushButton::clicked, this, &WindowRoom::kickSelected);
    connect(w.cmdPorts, &QPushButton::clicked, this, &WindowRoom::openPortSettings);
    connect(w.Command1, &QPushButton::clicked, this,
            [&w] { w.lstConnections->viewport()->update(); });

    connect(w.cmdSend, &QPushButton::clicked, this, [this, &r, &w] {
        // A private line that went is not left in the box, where the next
        // Send would give it to the whole room.
        const bool privately = r.chat().whisper().has_value();
        if (r.chat().Send(w.txtMessage->text()) && privately)
            w.txtMessage->setText(QString());
        showWhisper();
    });
    connect(w.txtMessage, &MessageBox::enterPressed, this, [this, &r, &w] {
        // One that did not go stays, still private, for the user to decide.
        if (r.chat().Send(w.txtMessage->text()))
            w.txtMessage->setText(QString());
        showWhisper();
    });
    connect(w.txtMessage, &MessageBox::escapePressed, this, [this, &r] {
        r.chat().endWhisper();
        showWhisper();
    });
    // The roster's menu, from the mouse (on the view's viewport) and the keyboard.
    w.lstConnections->installEventFilter(this);
    w.lstConnections->viewport()->installEventFilter(this);
    connect(w.txtName, &QLineEdit::returnPressed, this, [&r] { r.chat().NameEnter(); });

    connect(w.picDraw, &DrawingBoard::mouseDown, this, [&r](int b, int s, float x, float y) {
        r.drawing().press(b, s, x, y);
    });
    connect(w.picDraw, &DrawingBoard::mouseMove, this, [&r](int b, int s, float x, float y) {
        r.drawing().drag(b, s, x, y);
    });
    connect(w.cmdClearDraw, &QPushButton::clicked, this,
            [&r] { r.drawing().cmdClearDraw_Click(); });
    connect(w.picSelColor, &Palette::clicked, this, &WindowRoom::pickColour);
}

void WindowRoom::kickSelected()
{
    std::vector<bool> selected(size_t(m_room->roster().count()), false);
    if (QItemSelectionModel* selection = m_window.lstConnections->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows())
            selected[size_t(index.row())] = true;
    }
    m_room->kicking().cmdKick_Click(selected);
}

void WindowRoom::openRosterMenu(int row, const QPoint& globalPos)
{
    const Roster& roster = m_room->roster();
    FeatureContext& features = m_room->features();
    auto* menu = new QMenu(&m_window);
    menu->setObjectName(QStringLiteral("rosterMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    const auto add = [&](int target, const QString& name, const QString& pattern) {
        const WhisperOffer offer = features.whisperOffer(target);
        if (offer.why == WhisperOffer::Why::Nobody || name.isEmpty())
            return;
        const QString shown = visiblePart(nameOnOneLine(name), menu->fontMetrics(), 300);
        QString text = ShownText::filled(pattern, ShownText::said(shown)).isolated();
        auto* action = menu->addAction(text.replace(u'&', QStringLiteral("&&")));
        action->setObjectName(target < 0 ? QStringLiteral("whisperToHost") : QStringLiteral("whisperTo"));
        action->setEnabled(offer.offered());
        if (!offer.offered()) {
            //: Why "Whisper to …" is not offered: the host's program is an older one.
            const QString hostCannot = tr("The host's copy cannot pass on private lines");
            //: Why "Whisper to …" is not offered; %1 is the person's name, whose program is an older one.
            const QString targetCannot = tr("%1's copy cannot receive private lines");
            const QString why = offer.why == WhisperOffer::Why::HostCannot && target >= 0
                ? hostCannot
                : ShownText::filled(targetCannot, ShownText::said(shown)).isolated();
            action->setToolTip(why);
            action->setStatusTip(why);
            action->setWhatsThis(why);
        }
        connect(action, &QAction::triggered, this, [this, target] { whisperTo(target); });
    };
    if (roster.hasRow(row) && !roster.isOpen(row))
        //: The members list's context menu; %1 is the member's name. Opens a private line to them alone.
        add(row, roster.row(row), tr("Whisper to %1\u2026"));
    if (m_room->delivery().memberConnected())
        //: The members list's context menu on a member; %1 is the host's name.
        add(-1, m_hostName, tr("Whisper to %1 (host)\u2026"));
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(globalPos);
}

void WindowRoom::whisperTo(int row)
{
    const WhisperOffer offer = m_room->features().whisperOffer(row);
    if (!offer.offered())
        return;
    m_room->chat().whisperTo(offer.number, row < 0 ? m_hostName : m_room->roster().row(row));
    showWhisper();
    m_window.txtMessage->setFocus(Qt::OtherFocusReason);
}

void WindowRoom::showWhisper()
{
    QLabel& label = *m_window.lblWhisper;
    const auto& to = m_room->chat().whisper();
    if (!to) {
        label.hide();
        label.clear();
        m_window.txtMessage->setAccessibleName(QCoreApplication::translate("frmMain", "Comment"));
        return;
    }
    const QString name = nameOnOneLine(to->name);
    //: Beside the Comment box while what is typed goes to one person only; %1 is the name.
    const QString pattern = tr("To %1 only:");
    // Only as much of the name as fits beside the rest of the caption.
    const int room = label.width() - label.fontMetrics().horizontalAdvance(QString(pattern).remove(QStringLiteral("%1")));
    const QString shown = visiblePart(name, label.fontMetrics(), qMax(room, 20));
    label.setText(ShownText::filled(pattern, ShownText::said(shown)).isolated());
    label.show();
    //: Screen reader name of the Comment box while what is typed goes to one person only; %1 is the name.
    m_window.txtMessage->setAccessibleName(tr("Comment, to %1 only").arg(readableName(name)));
}

void WindowRoom::openPortSettings()
{
    m_pressed = Pressed::PortSettings;
    if (m_room->busy()) {
        showBusyNotice();
        return;
    }
    // The password goes to the room's key, which lasts for the run only; the
    // settings go to the preferences file at exit.
    m_portsPassword = m_room->net().roomKey.password();
    auto* dialog = new frmPorts(m_settings, [this](qint16 newMax) { m_room->net().createSlots(newMax); },
                                &m_window, &m_portsPassword);
    openWindowModal(dialog, this, [this](int result) {
        if (result == QDialog::Accepted)
            m_room->net().roomKey.setPassword(m_portsPassword);
        m_portsPassword.clear();
    });
}

void WindowRoom::pickColour(int index)
{
    m_window.picSelColor->setCurrent(index);
}

void WindowRoom::askExitQuestion()
{
    if (m_exitQuestion)
        return;
    m_exitQuestion = messageBox(&m_window, QMessageBox::Question, exitQuestion(),
                                QMessageBox::Yes | QMessageBox::No);
    m_exitQuestion->setDefaultButton(QMessageBox::No);
    // Anything but Yes (No, Esc, its close box, a minimise) keeps the window.
    openWindowModal(m_exitQuestion, this, [this](int answer) {
        m_exitQuestion = nullptr; // put away, though deleted only later
        if (answer == QMessageBox::Yes && m_room->exitConfirmed())
            m_window.close();
    });
}

// The user looks at the window while it or one of its dialogs has the focus.
void WindowRoom::followFocus(QWindow* focus)
{
    const QWindow* own = m_window.windowHandle();
    while (focus && focus != own)
        focus = focus->transientParent();
    m_notifier->setActive(focus != nullptr);
}

bool WindowRoom::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own events come here while it is being destroyed too:
    // its controls are looked at only for a menu asked of them.
    QListView* roster = event->type() == QEvent::ContextMenu && watched != &m_window ? m_window.lstConnections : nullptr;
    if (roster && (watched == roster || watched == roster->viewport())) {
        const auto* asked = static_cast<QContextMenuEvent*>(event);
        // The mouse names the row under it; the keyboard the current one,
        // and the menu opens on that row.
        const bool mouse = asked->reason() == QContextMenuEvent::Mouse && watched == roster->viewport();
        const QModelIndex index = mouse ? roster->indexAt(asked->pos()) : roster->currentIndex();
        QPoint at = asked->globalPos();
        if (!mouse && index.isValid())
            at = roster->viewport()->mapToGlobal(roster->visualRect(index).center());
        openRosterMenu(index.isValid() ? index.row() : -1, at);
        return true;
    }
    if (watched == &m_window && event->type() == QEvent::Close) {
        if (m_room->Unload()) {
            event->accept();
            return false;
        }
        // The window stays; the answer goes on from the question's own handler.
        event->ignore();
        askExitQuestion();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QString WindowRoom::ownName() const { return nameOnOneLine(m_window.txtName->text()); }
QString WindowRoom::hostAddress() const { return m_window.txtIP->text(); }
void WindowRoom::appendStatus(const ShownText& entry) { m_window.txtStatus->appendStatusEntry(entry); }
void WindowRoom::appendTranscript(const ShownText& line) { m_window.txtDialog->appendTranscriptLine(line); }
void WindowRoom::appendOwnLine(const ShownText& line)
{
    m_window.txtDialog->appendTranscriptLine(line, TextPane::Told::Quiet);
}
void WindowRoom::chatLineArrived(const QString& sender, const QString& text)
{
    m_notifier->lineArrived(sender, text);
}
void WindowRoom::appendQuietly(const ShownText& line)
{
    m_window.txtDialog->appendTranscriptLine(line, TextPane::Told::Quiet);
}
void WindowRoom::clearTranscript()
{
    m_window.txtDialog->clearText();
    if (!m_room)
        return;
    // The room's lines are gone, and so is whoever a private line was for.
    m_room->chat().endWhisper();
    showWhisper();
}
void WindowRoom::appendPrivateLine(const ShownText& line, bool own)
{
    m_window.txtDialog->appendTranscriptLine(line, own ? TextPane::Told::Quiet : TextPane::Told::Announced,
                                             TextPane::Look::Private);
}
void WindowRoom::setHostLabel(const QString& text)
{
    m_hostName = text;
    QLabel& label = *m_window.lblHost;
    // Shown on one line and as an isolate, like every name from a peer.
    const QString shown = visiblePart(nameOnOneLine(text), label.fontMetrics(), label.contentsRect().width());
    label.setText(shown.isEmpty() ? QString() : ShownText::said(shown).isolated());
    // Its caption "Host:" is a separate label: a screen reader hears both in one.
    //: Screen reader name of the box with the host's name, while there is none.
    const QString caption = tr("Host", "noun");
    //: Screen reader name of the box with the host's name; %1 is the name.
    label.setAccessibleName(text.isEmpty() ? caption : tr("Host: %1").arg(readableName(shown)));
}
void WindowRoom::setKickVisible(bool visible) { m_window.cmdKick->setVisible(visible); }

void WindowRoom::clearRosterSelection()
{
    if (QItemSelectionModel* selection = m_window.lstConnections->selectionModel())
        selection->clearSelection();
}

void WindowRoom::clearCanvas() { m_window.picDraw->clearBoard(); }

void WindowRoom::drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef)
{
    m_window.picDraw->drawSegment(x1, y1, x2, y2, colourRef);
}

QImage WindowRoom::boardPicture() const { return m_window.picDraw->boardPicture(); }
void WindowRoom::setBoardPicture(const QImage& picture) { m_window.picDraw->setBoardPicture(picture); }

QString WindowRoom::sCurrentColor() const
{
    const std::optional<qint32> ref = m_window.picSelColor->currentRef();
    return ref ? numericField(qint64(*ref)) : QString();
}

void WindowRoom::showBusyNotice()
{
    openWindowModal(messageBox(&m_window, QMessageBox::Information, busyNotice(m_pressed), QMessageBox::Ok));
}

void WindowRoom::askRoomPassword(std::function<void(const QString& password)> answer)
{
    // One question at a time: an earlier one still open counts as cancelled.
    if (m_passwordDialog)
        m_passwordDialog->reject();
    // Answered from the event loop, outside the socket handler that asks;
    // dropped if the window goes first.
    m_passwordDialog = frmPassword::ask(&m_window, this, std::move(answer));
}

void WindowRoom::closeWindow()
{
    // The exit has ended (the host let this member go): an exit question
    // still open asks nothing any more, and is put away as No.
    if (m_exitQuestion)
        m_exitQuestion->done(QMessageBox::No);
    QTimer::singleShot(0, &m_window, &QWidget::close);
}

} // namespace tolvane
