// Every top-level window the program opens, the main window, Port Settings,
// the room password question and each message box: what holds for all of them, checked on each as the
// program opens it. Sockets are scripted, so no port is used.

#include "features/Fonts.h"
#include "app/FocusMark.h"
#include "app/TopLevelWindows.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "app/frmPassword.h"
#include "features/TextPane.h"
#include "features/MessageBox.h"
#include "net/Room.h"
#include "settings/Preferences.h"
#include "settings/frmPorts.h"
#include "support/RoomFixture.h"
#include "support/ScriptedSocket.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

using roomtest::ModalResponder;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;

namespace {

constexpr int kWait = 5000;
constexpr Qt::WindowStates kGrown = Qt::WindowMaximized | Qt::WindowFullScreen;

// A main window with its room over scripted sockets, shown, reading and
// writing a preferences file of its own.
struct Program {
    QTemporaryDir dir;
    QString prefs;
    ScriptedFactory sockets;
    std::unique_ptr<frmMain> w;
    tolvane::WindowRoom* room = nullptr;

    Program()
    {
        prefs = dir.filePath(QStringLiteral("brisolo.ini"));
        QFile file(prefs);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Brisolo]\nFirst Local Port=20600\nFirst Remote Port=20700\n"
                       "Maximum Connections=5\n");
        file.close();
        w = std::make_unique<frmMain>();
        room = new tolvane::WindowRoom(*w, prefs, sockets.factory());
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("the main window was not exposed");
    }

    ScriptedSocket& member() { return static_cast<ScriptedSocket&>(room->room().net().sckConnect()); }

    // Joins a (scripted) host: the member socket connects.
    void join()
    {
        w->txtIP->setText(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(w->cmdConnect, Qt::LeftButton);
        member().peerConnects();
    }

    // A private room's host answers the member's connection with its first line.
    void hostSaysPrivate() { member().arrive("[Private Room]\r\n"); }

    int connectCalls()
    {
        int n = 0;
        for (const QString& call : member().calls)
            n += call.startsWith(QLatin1String("Connect "));
        return n;
    }

    QStringList statusLines() const { return w->txtStatus->text().split(QStringLiteral("\r\n")); }

    // The settings in the preferences file, or nothing if there is none.
    std::optional<tolvane::Settings> written() const
    {
        if (!QFile::exists(prefs))
            return std::nullopt;
        return tolvane::GetPreferences(prefs);
    }
};

// Focusable controls of a window that a screen reader would have no name for.
QStringList namelessControls(QWidget* window)
{
    QStringList nameless;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!(child->focusPolicy() & Qt::TabFocus) || child->isHidden())
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            nameless << child->objectName() + QLatin1Char(' ') + child->metaObject()->className();
    }
    return nameless;
}

// The ring around the focused control: a white line just outside it and a
// black one inside that, wherever the window has room for them. Qt's own
// message boxes mark the focus themselves, on their plain background, and
// take no second ring.
QString focusRingProblem(QWidget* window)
{
    if (qobject_cast<QMessageBox*>(window)) {
        if (window->findChild<FocusMark*>())
            return QStringLiteral("a second ring on a message box");
        return QString();
    }
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window)
        return QStringLiteral("no control of the window has the focus (%1 in %2)")
            .arg(focused ? focused->objectName() + QLatin1Char(' ') + focused->metaObject()->className() : QStringLiteral("none"))
            .arg(focused ? focused->window()->metaObject()->className() : "");
    const QImage image = window->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect place(focused->mapTo(window, QPoint(0, 0)), focused->size());
    const QPoint outer[] = {
        {place.center().x(), place.top() - 2},  {place.center().x(), place.bottom() + 2},
        {place.left() - 2, place.center().y()}, {place.right() + 2, place.center().y()},
    };
    const QPoint inward[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    int seen = 0;
    for (int i = 0; i < 4; ++i) {
        if (!window->rect().contains(outer[i]))
            continue;
        const QPoint white = (QPointF(outer[i]) * ratio).toPoint();
        const QPoint black = (QPointF(outer[i] + inward[i]) * ratio).toPoint();
        if (image.pixelColor(white) != QColor(Qt::white) || image.pixelColor(black) != QColor(Qt::black))
            return QStringLiteral("no ring around %1").arg(focused->objectName());
        ++seen;
    }
    return seen >= 2 ? QString() : QStringLiteral("no room for a ring");
}

// Asks for a grown state as a title bar would, straight from the platform
// window: the window must take the screen's size meanwhile, come back to its
// fixed size, and stay open.
QString survivesState(QWidget* window, Qt::WindowState state)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return QStringLiteral("no platform window");
    const QSize fixed = window->size();
    bool grewMeanwhile = false;
    const auto watch = QObject::connect(handle, &QWindow::widthChanged, window,
                                        [&](int width) { grewMeanwhile |= width > fixed.width(); });
    handle->setWindowStates(state);
    const bool back = QTest::qWaitFor(
        [&] {
            return !(handle->windowStates() & kGrown) && window->size() == fixed
                && window->maximumSize() == fixed && window->minimumSize() == fixed;
        },
        kWait);
    QObject::disconnect(watch);
    if (!back)
        return QStringLiteral("state %1: not back at %2x%3 (now %4x%5, states %6)")
            .arg(int(state))
            .arg(fixed.width())
            .arg(fixed.height())
            .arg(window->width())
            .arg(window->height())
            .arg(int(handle->windowStates()));
    if (!grewMeanwhile)
        return QStringLiteral("state %1: did not take the screen's size meanwhile").arg(int(state));
    if (!window->isVisible())
        return QStringLiteral("state %1: closed").arg(int(state));
    return QString();
}

// Everything that holds for every top-level window, or what does not.
QStringList windowProblems(QWidget* window)
{
    QStringList problems;
    const bool focused = QTest::qWaitFor([window] {
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == window;
    }, kWait);
    if (!focused)
        problems << QStringLiteral("never took the focus");
    const Qt::WindowFlags flags = window->windowFlags();
    if (qobject_cast<QDialog*>(window)
        && (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)))
        problems << QStringLiteral("offers minimise or maximise");
    if (window->minimumSize() != window->maximumSize())
        problems << QStringLiteral("not of fixed size");
    const QStringList nameless = namelessControls(window);
    if (!nameless.isEmpty())
        problems << QStringLiteral("nameless: ") + nameless.join(QStringLiteral(", "));
    if (const QString ring = focusRingProblem(window); !ring.isEmpty())
        problems << ring;
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        if (const QString s = survivesState(window, state); !s.isEmpty())
            problems << s;
    }
    if (const QString ring = focusRingProblem(window); !ring.isEmpty())
        problems << QStringLiteral("afterwards: ") + ring;
    return problems;
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        TopLevelWindows::install();
    }

    void mainWindow();
    void everyDialogAndMessageBox_data();
    void everyDialogAndMessageBox();
    void minimisedDialogIsPutAway_data();
    void minimisedDialogIsPutAway();
    void portSettingsNamesItsBoxes();
    void roomPasswordIsAskedWithoutWaiting_data();
    void roomPasswordIsAskedWithoutWaiting();
    void passwordAnswerComesOnce();
    void dialogHintsAreTakenAway();
    void exitEndsOnceWhenTheWaitRunsOutUnderTheQuestion();
    void handshakeEndsUnderTheQuestion_data();
    void handshakeEndsUnderTheQuestion();
    void everyExitWritesOnce();
};

void DialogsTest::mainWindow()
{
    Program p;
    QVERIFY(QTest::qWaitForWindowActive(p.w.get()));
    QTRY_COMPARE(QApplication::focusWidget(), p.w->txtMessage);
    const QStringList problems = windowProblems(p.w.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// Each row opens one window the way the program does, checks it while it is
// open, answers it, and checks that the program went on as the answer says.
void DialogsTest::everyDialogAndMessageBox_data()
{
    QTest::addColumn<QString>("window");
    for (const char* window : {"exit question", "busy notice", "Port Settings OK",
                               "Port Settings Cancel", "Port Settings refusal"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void DialogsTest::everyDialogAndMessageBox()
{
    QFETCH(QString, window);
    Program p;
    QVERIFY(QTest::qWaitForWindowActive(p.w.get()));

    QStringList problems;
    QStringList classes;
    std::function<void(QWidget*)> check = [&](QWidget* modal) {
        classes << QString::fromLatin1(modal->metaObject()->className());
        for (const QString& problem : windowProblems(modal))
            problems << classes.last() + QStringLiteral(": ") + problem;
    };
    auto answer = std::make_unique<ModalResponder>([&](QWidget* modal) {
        check(modal);
        auto* box = qobject_cast<QMessageBox*>(modal);
        auto* ports = qobject_cast<frmPorts*>(modal);
        if (window == QLatin1String("exit question") && box) {
            box->button(QMessageBox::Yes)->click();
        } else if (window == QLatin1String("busy notice") && box) {
            box->button(QMessageBox::Ok)->click();
        } else if (window == QLatin1String("Port Settings OK") && ports) {
            ports->txtMaxConnections->setText(QStringLiteral("7"));
            ports->cmdOK->click();
        } else if (window == QLatin1String("Port Settings Cancel") && ports) {
            ports->txtMaxConnections->setText(QStringLiteral("7"));
            ports->cmdCancel->click();
        } else if (window == QLatin1String("Port Settings refusal") && ports) {
            ports->txtMaxConnections->setText(QStringLiteral("many"));
            ports->cmdOK->click(); // the refusal opens over the dialog
        } else if (window == QLatin1String("Port Settings refusal") && box) {
            auto* under = qobject_cast<frmPorts*>(box->parentWidget());
            box->button(QMessageBox::Ok)->click();
            if (under)
                under->cmdCancel->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });

    qint16 expectedMax = 5;
    if (window == QLatin1String("exit question")) {
        QVERIFY(!p.w->close()); // the question opens; Yes closes the window
    } else if (window == QLatin1String("busy notice")) {
        QTest::mouseClick(p.w->cmdHost, Qt::LeftButton); // hosting: the slots listen
        QTest::mouseClick(p.w->cmdPorts, Qt::LeftButton);
    } else {
        QTest::mouseClick(p.w->cmdPorts, Qt::LeftButton);
        if (window == QLatin1String("Port Settings OK"))
            expectedMax = 7;
    }
    // Each window opens without a nested event loop: the answer comes later.
    const int windows = window == QLatin1String("Port Settings refusal") ? 2 : 1;
    QTRY_VERIFY_WITH_TIMEOUT(classes.size() == windows && !QApplication::activeModalWidget(), 6 * kWait);
    if (window == QLatin1String("exit question"))
        QTRY_VERIFY_WITH_TIMEOUT(!p.w->isVisible(), kWait);
    answer.reset();
    if (window == QLatin1String("exit question") || window == QLatin1String("busy notice"))
        QCOMPARE(classes, QStringList({"QMessageBox"}));
    else if (window == QLatin1String("Port Settings refusal"))
        QCOMPARE(classes, QStringList({"frmPorts", "QMessageBox"}));
    else
        QCOMPARE(classes, QStringList({"frmPorts"}));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    QCOMPARE(p.room->settings().iMaxConnections, expectedMax);

    // The program is still whole: the exit writes the settings.
    if (p.w->isVisible()) {
        ModalResponder yes(ModalResponder::clickButton(QMessageBox::Yes));
        QVERIFY(!p.w->close());
        QTRY_VERIFY_WITH_TIMEOUT(!p.w->isVisible(), kWait);
    }
    const auto written = p.written();
    QVERIFY(written);
    QCOMPARE(written->lFirstLocalPort, 20600);
    QCOMPARE(written->iMaxConnections, expectedMax);
}

// A minimised dialog would block the main window out of sight: it is put
// away as Esc would, and the program goes on as after Cancel or No.
void DialogsTest::minimisedDialogIsPutAway_data()
{
    QTest::addColumn<QString>("window");
    for (const char* window : {"exit question", "busy notice", "Port Settings", "room password"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void DialogsTest::minimisedDialogIsPutAway()
{
    QFETCH(QString, window);
    Program p;
    QVERIFY(QTest::qWaitForWindowActive(p.w.get()));
    QVERIFY(QFile::remove(p.prefs));

    QPointer<QWidget> minimised;
    {
        ModalResponder minimise([&](QWidget* modal) {
            if (auto* ports = qobject_cast<frmPorts*>(modal))
                ports->txtMaxConnections->setText(QStringLiteral("7"));
            minimised = modal;
            modal->windowHandle()->setWindowStates(Qt::WindowMinimized);
        });
        if (window == QLatin1String("exit question")) {
            QVERIFY(!p.w->close()); // as No
        } else if (window == QLatin1String("busy notice")) {
            QTest::mouseClick(p.w->cmdHost, Qt::LeftButton);
            QTest::mouseClick(p.w->cmdHost, Qt::LeftButton);
        } else if (window == QLatin1String("room password")) {
            p.join();
            p.hostSaysPrivate();
            QTRY_COMPARE_WITH_TIMEOUT(minimise.seen.size(), 1, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!minimised, kWait); // put away, and gone
            QCOMPARE(p.statusLines().constLast(),
                     QStringLiteral("Unable to connect. The room needs a password."));
        } else {
            QTest::mouseClick(p.w->cmdPorts, Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(minimise.seen.size(), 1, kWait);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!minimised || !minimised->isVisible(), kWait);
    QVERIFY(p.w->isVisible());
    // The keyboard is back with the main window, without a click.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), p.w.get(), kWait);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == p.w.get());
    QVERIFY(!p.written());
    QCOMPARE(p.room->settings().iMaxConnections, qint16(5)); // as Cancel

    ModalResponder yes(ModalResponder::clickButton(QMessageBox::Yes));
    QVERIFY(!p.w->close());
    QTRY_VERIFY_WITH_TIMEOUT(!p.w->isVisible(), kWait);
    QVERIFY(p.written());
}

void DialogsTest::portSettingsNamesItsBoxes()
{
    tolvane::Settings settings;
    frmPorts d(settings, {});
    const QList<QPair<QLineEdit*, QLabel*>> boxes = {
        {d.txtFirstLocalPort, d.captionFirstLocalPort},
        {d.txtFirstRemotePort, d.captionFirstRemotePort},
        {d.txtMaxConnections, d.captionMaxConnections},
        {d.txtRoomPassword, d.captionRoomPassword},
    };
    const QStringList names = {"First Local Port", "First Remote Port", "Maximum Connections",
                               "Room Password"};
    for (int i = 0; i < boxes.size(); ++i) {
        const auto [box, caption] = boxes[i];
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(a->text(QAccessible::Name), names[i]);
        QCOMPARE(caption->buddy(), box);
        const auto labelled = a->relations(QAccessible::Label);
        QVERIFY(!labelled.isEmpty());
        QCOMPARE(labelled.first().first->object(), caption);
    }
}

// The host of a private room tells a member that came without a password: the
// window asks for one over itself, window-modal and without a nested event
// loop, so the socket handler has returned while the question is open. Each
// row answers it one way; the room goes on as that answer says, once.
void DialogsTest::roomPasswordIsAskedWithoutWaiting_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Enter") << "Enter" << "open sesame" << "open sesame";
    QTest::newRow("OK") << "OK" << " spaced " << " spaced ";
    QTest::newRow("Cancel") << "Cancel" << "typed" << "";
    QTest::newRow("Esc") << "Esc" << "typed" << "";
    QTest::newRow("close") << "close" << "typed" << "";
}

void DialogsTest::roomPasswordIsAskedWithoutWaiting()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Program p;
    QVERIFY(QTest::qWaitForWindowActive(p.w.get()));
    p.join();
    const int connects = p.connectCalls();
    p.hostSaysPrivate();

    QPointer<frmPassword> dialog = qobject_cast<frmPassword*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->window()->parentWidget(), p.w.get());
    QCOMPARE(dialog->lblPrompt->text(), frmPassword::prompt());
    QCOMPARE(dialog->lblPrompt->buddy(), dialog->txtPassword);
    // The whole prompt shows, in the window's font.
    QVERIFY(dialog->lblPrompt->sizeHint().width() <= dialog->lblPrompt->width());
    QVERIFY(dialog->lblPrompt->sizeHint().height() <= dialog->lblPrompt->height());
    QCOMPARE(dialog->txtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog->txtPassword)->text(QAccessible::Name),
             QStringLiteral("Room Password"));
    QVERIFY(!p.room->room().delivery().memberConnected());
    QCOMPARE(p.connectCalls(), connects);

    const QStringList problems = windowProblems(dialog);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QCOMPARE(QApplication::focusWidget(), dialog->txtPassword);

    // An empty box: OK is disabled and the hint says why, to the eye and to a
    // screen reader; neither Enter nor a click takes it.
    QVERIFY(!dialog->cmdOK->isEnabled());
    QVERIFY(dialog->lblHint->isVisible());
    QVERIFY(!dialog->lblHint->text().isEmpty());
    QVERIFY(dialog->lblHint->geometry().right() < dialog->cmdOK->geometry().left());
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog->cmdOK)->text(QAccessible::Description),
             dialog->lblHint->text());
    QTest::keyClick(dialog->txtPassword, Qt::Key_Return);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    QVERIFY(dialog && dialog->isVisible());

    QTest::keyClicks(dialog->txtPassword, typed);
    QVERIFY(dialog->cmdOK->isEnabled());
    QVERIFY(!dialog->lblHint->isVisible());
    if (how == QLatin1String("Enter"))
        QTest::keyClick(dialog->txtPassword, Qt::Key_Return);
    else if (how == QLatin1String("OK"))
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    else if (how == QLatin1String("Cancel"))
        QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    else if (how == QLatin1String("Esc"))
        QTest::keyClick(dialog->txtPassword, Qt::Key_Escape);
    else
        QVERIFY(dialog->close());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWait); // put away and deleted

    const QString refused = QStringLiteral("Unable to connect. The room needs a password.");
    QCOMPARE(p.room->room().net().roomKey.password(), stored);
    if (stored.isEmpty()) {
        QCOMPARE(p.statusLines().count(refused), 1);
        QCOMPARE(p.statusLines().constLast(), refused);
        QCOMPARE(p.connectCalls(), connects);
    } else {
        // The same Connect runs again, now with the password.
        QVERIFY(!p.statusLines().contains(refused));
        QCOMPARE(p.connectCalls(), connects + 1);
        QVERIFY(!p.w->txtStatus->text().contains(stored.trimmed()));
    }
    QVERIFY(p.w->isEnabled());
    QVERIFY(!QApplication::activeModalWidget());
}

void DialogsTest::passwordAnswerComesOnce()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // Put away twice in the same turn (OK, then a reject before the deletion
    // runs): one answer, the first.
    QStringList answers;
    QPointer<frmPassword> dialog =
        frmPassword::ask(&owner, nullptr, [&](const QString& pw) { answers << pw; });
    QVERIFY(dialog->isVisible());
    QVERIFY(answers.isEmpty()); // nothing before the user answers
    dialog->txtPassword->setText(QStringLiteral("first"));
    dialog->cmdOK->click();
    dialog->reject();
    QCOMPARE(answers, QStringList{QStringLiteral("first")});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWait);
    QCOMPARE(answers.size(), 1);

    // An answer whose context is gone is not given.
    auto context = std::make_unique<QObject>();
    int late = 0;
    dialog = frmPassword::ask(&owner, context.get(), [&](const QString&) { ++late; });
    context.reset();
    dialog->txtPassword->setText(QStringLiteral("second"));
    dialog->cmdOK->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kWait);
    QCOMPARE(late, 0);
}

void DialogsTest::dialogHintsAreTakenAway()
{
    // A dialog made with minimise and maximise buttons loses them before it
    // is shown, and still shows and closes as usual.
    QDialog dialog(nullptr, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(200, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QCOMPARE(dialog.windowHandle()->flags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
             Qt::WindowFlags());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.size(), QSize(200, 100));
    dialog.reject();
    QVERIFY(!dialog.isVisible());
}

void DialogsTest::exitEndsOnceWhenTheWaitRunsOutUnderTheQuestion()
{
    // A member answers Yes; the host stays silent. The user closes the window
    // again, and the second question is still open when the wait for the host
    // runs out: the exit ends there, and writes the preferences.
    Program p;
    p.room->room().setQuitWait(std::chrono::milliseconds(300));
    p.join();
    QVERIFY(p.room->room().delivery().memberConnected());
    QVERIFY(QFile::remove(p.prefs));
    p.room->settings().iMaxConnections = 6; // as if changed in Port Settings

    {
        ModalResponder yes(ModalResponder::clickButton(QMessageBox::Yes));
        QVERIFY(!p.w->close());
        QTRY_COMPARE_WITH_TIMEOUT(yes.seen.size(), 1, kWait);
    }
    QVERIFY(p.w->isVisible());
    QVERIFY(!p.written());

    QPointer<QWidget> question;
    ModalResponder leaveOpen([&question](QWidget* modal) {
        question = modal;
        // Only so that a fault fails the test instead of hanging it.
        QTimer::singleShot(3 * kWait, modal, [modal] { static_cast<QDialog*>(modal)->reject(); });
    });
    QVERIFY(!p.w->close()); // the question opens
    QTRY_VERIFY_WITH_TIMEOUT(!p.w->isVisible(), kWait);
    QCOMPARE(leaveOpen.seen.size(), 1);
    QCOMPARE(leaveOpen.seen[0].text, tolvane::WindowRoom::exitQuestion());
    QVERIFY(!question || !question->isVisible());
    QVERIFY(p.room->room().quitting());
    const auto written = p.written();
    QVERIFY(written);
    QCOMPARE(written->iMaxConnections, qint16(6));
    QCOMPARE(written->lFirstRemotePort, 20700);
}

// The host lets the member go while the user has the exit question open a
// second time: the window closes whatever the user then does with the
// question, and the exit writes the preferences once.
void DialogsTest::handshakeEndsUnderTheQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("left open") << QString();
    QTest::newRow("Yes in the same turn") << QStringLiteral("Yes");
    QTest::newRow("No in the same turn") << QStringLiteral("No");
}

void DialogsTest::handshakeEndsUnderTheQuestion()
{
    QFETCH(QString, answer);
    Program p;
    p.join();
    QVERIFY(QFile::remove(p.prefs));
    {
        ModalResponder yes(ModalResponder::clickButton(QMessageBox::Yes));
        QVERIFY(!p.w->close());
        QTRY_COMPARE_WITH_TIMEOUT(yes.seen.size(), 1, kWait);
    }
    QVERIFY(!p.w->close());
    QPointer<QMessageBox> question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(question && question->isVisible());
    QCOMPARE(question->text(), tolvane::WindowRoom::exitQuestion());

    p.member().peerCloses(); // the host's answer ends the exit
    if (!answer.isEmpty() && question)
        question->button(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!p.w->isVisible(), kWait);
    QVERIFY(p.room->room().quitting());
    QVERIFY(p.written());
    QCOMPARE(p.statusLines().count(QStringLiteral("Disconnecting...")), 1);
    QCOMPARE(p.statusLines().constLast(), QStringLiteral("Disconnected."));

    // Once the question is gone too, nothing has written the file again.
    QVERIFY(QFile::remove(p.prefs));
    QTRY_VERIFY_WITH_TIMEOUT(!question, kWait);
    QVERIFY(!p.written());
}

void DialogsTest::everyExitWritesOnce()
{
    // Whatever closes the window again after the exit ended (the member
    // socket's close, a queued close) writes nothing more.
    Program p;
    p.join();
    {
        ModalResponder yes(ModalResponder::clickButton(QMessageBox::Yes));
        QVERIFY(!p.w->close());
        QTRY_COMPARE_WITH_TIMEOUT(yes.seen.size(), 1, kWait);
    }
    QVERIFY(QFile::remove(p.prefs));
    p.member().peerCloses(); // the host's answer ends the exit
    QTRY_VERIFY_WITH_TIMEOUT(!p.w->isVisible(), kWait);
    QVERIFY(p.written());

    QVERIFY(QFile::remove(p.prefs));
    ModalResponder none(ModalResponder::clickButton(QMessageBox::Yes));
    QCloseEvent again;
    QApplication::sendEvent(p.w.get(), &again);
    QVERIFY(again.isAccepted());
    QCOMPARE(none.seen.size(), 0);
    QVERIFY(!p.written());
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
