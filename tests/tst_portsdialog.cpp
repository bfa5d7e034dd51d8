/*
 * Checks the port settings dialog as a user meets it: what it shows on opening, where its parts
 * lie, how keys and buttons act, and which values reach the caller. A typical test puts a dialog
 * over a settings object, fills the boxes, presses OK, Cancel or a key, and then compares the
 * settings, the password and the calls for new slots. An entry that cannot be used raises a
 * message box, so the answer to it is armed before OK is pressed. The last test goes through the
 * whole room window and searches the files around it for the password.
 */
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/Fonts.h"
#include "net/Room.h"
#include "settings/frmPorts.h"
#include "support/RoomFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A dialog over a settings object and a room password, recording every call
// for new slots.
struct Fixture {
    // The dialog works on settings and password from outside, so both are declared before it:
    // members are destroyed in reverse order, and the dialog has to go first.
    tolvane::Settings settings;
    QString password;
    // Keeps the argument of each call in order, so a test can tell no call from one call, and one
    // from two.
    std::vector<qint16> slotCalls;
    std::unique_ptr<frmPorts> dialog;

    explicit Fixture(const QString& startPassword = QString())
        : password(startPassword)
    {
        // The callback captures this and the dialog gets the address of password, so a Fixture has
        // to stay where it was built. The tests keep it as a local and do not move it.
        dialog = std::make_unique<frmPorts>(
            settings, [this](qint16 newMax) { slotCalls.push_back(newMax); }, nullptr, &password);
    }

    // Sets the texts directly, without key presses, and leaves the password box and the check box
    // as the dialog opened them.
    void fill(const QString& local, const QString& remote, const QString& max)
    {
        dialog->txtFirstLocalPort->setText(local);
        dialog->txtFirstRemotePort->setText(remote);
        dialog->txtMaxConnections->setText(max);
    }
};

// What a message box said. A count of 0 means that none has been answered yet, which is what a
// waiting test polls.
struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
};

// Answers the next modal message box with OK and notes what it said.
void answerMessageBox(SeenMessage& seen)
{
    // The timer holds seen by reference and is set again every 10 ms until a message box is the
    // active modal widget, so seen has to live until one has been answered. The ports dialog is
    // modal as well; the cast keeps it from being taken for the box.
    QTimer::singleShot(10, qApp, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerMessageBox(seen);
            return;
        }
        // Everything is noted before the click, because the click closes the box.
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        ++seen.count;
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it supplies the rows for the slot of the same name without the suffix, so the two
// have to be renamed together.
class PortsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, since layout() compares fonts and measures a caption.
    void initTestCase() { registerFonts(); }

    void loadShowsTheSettings();
    void layout();
    void opensWithFocusOnOkAndTabsInOrder();
    void okStoresAndAddsSlots();
    void fractionsRound();
    void cancelChangesNothing();
    void escapeActsAsCancel();
    void enterInABoxActsAsOk_data();
    void enterInABoxActsAsOk();
    void invalidEntryIsRefused_data();
    void invalidEntryIsRefused();
    void passwordBoxIsMaskedAndNamed();
    void passwordIsStoredOnlyOnOk_data();
    void passwordIsStoredOnlyOnOk();
    void withoutAPasswordTheBoxChangesNothing();
    void showEarlierIsStoredOnlyOnOk_data();
    void showEarlierIsStoredOnlyOnOk();
    void windowKeepsThePasswordOutOfEveryFile();
};

void PortsDialogTest::loadShowsTheSettings()
{
    // Settings that nobody has changed hold 600, 700 and 8. Later tests rely on these defaults to
    // tell a stored value from an untouched one.
    Fixture f;
    QCOMPARE(f.dialog->txtFirstLocalPort->text(), QStringLiteral("600"));
    QCOMPARE(f.dialog->txtFirstRemotePort->text(), QStringLiteral("700"));
    QCOMPARE(f.dialog->txtMaxConnections->text(), QStringLiteral("8"));

    // Loading does not clamp or correct: 65536 is one above the highest port number and the other
    // two are negative, yet each appears as it is.
    tolvane::Settings odd{-5, 65536, -1};
    frmPorts dialog(odd, {});
    QCOMPARE(dialog.txtFirstLocalPort->text(), QStringLiteral("-5"));
    QCOMPARE(dialog.txtFirstRemotePort->text(), QStringLiteral("65536"));
    QCOMPARE(dialog.txtMaxConnections->text(), QStringLiteral("-1"));
}

void PortsDialogTest::layout()
{
    Fixture f;
    frmPorts& d = *f.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Port Settings"));
    // Equal minimum and maximum sizes mean that the dialog cannot be resized, which is why the
    // fixed positions below are enough.
    QCOMPARE(d.minimumSize(), QSize(304, 262));
    QCOMPARE(d.maximumSize(), QSize(304, 262));
    const Qt::WindowFlags flags = d.windowFlags();
    // The flags are joined with "or" and must all be absent, so a single one of them set fails the
    // check.
    QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(d.isModal());

    QCOMPARE(d.txtFirstLocalPort->geometry(), QRect(160, 8, 137, 27));
    QCOMPARE(d.txtFirstRemotePort->geometry(), QRect(160, 48, 137, 27));
    QCOMPARE(d.txtMaxConnections->geometry(), QRect(160, 88, 137, 27));
    QCOMPARE(d.txtRoomPassword->geometry(), QRect(160, 128, 137, 27));
    // The check box has the row under the boxes, as wide as they reach.
    QCOMPARE(d.chkShowEarlier->geometry(), QRect(16, 168, 281, 27));
    QCOMPARE(d.cmdOK->geometry(), QRect(120, 216, 81, 33));
    QCOMPARE(d.cmdCancel->geometry(), QRect(216, 216, 81, 33));
    // The background reaches past the dialog on three sides: it runs from -16 to 307 across a
    // width of 304, and to 268 down a height of 262.
    QCOMPARE(d.background->geometry(), QRect(-16, 0, 323, 268));
    QVERIFY(d.cmdOK->isDefault());

    // Captions end where their place ends, beside the boxes.
    const struct {
        QLabel* label;
        const char* caption;
        int right, top;
    } labels[] = {
        {d.captionFirstLocalPort, "First Local Port:", (960 + 1350) / 15, 120 / 15},
        {d.captionFirstRemotePort, "First Remote Port:", (720 + 1575) / 15, 720 / 15},
        {d.captionMaxConnections, "Maximum Connections:", (240 + 1995) / 15, 1320 / 15},
        {d.captionRoomPassword, "Room Password:", (240 + 1995) / 15, 1920 / 15},
    };
    // QRect::right() is the last column inside the rectangle, hence the + 1. The first caption
    // ends at (960 + 1350) / 15 = 154, six pixels before its box at 160, and its top of 120 / 15 =
    // 8 is also the top of that box.
    for (const auto& l : labels) {
        QCOMPARE(l.label->text(), QString::fromLatin1(l.caption));
        QCOMPARE(l.label->geometry().right() + 1, l.right);
        QCOMPARE(l.label->y(), l.top);
        QCOMPARE(l.label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }
    // Its caption shows whole, in the captions' white and face.
    QCOMPARE(d.chkShowEarlier->text(), QStringLiteral("Show newcomers the last 100 lines"));
    // The size hint is the room that the caption and its mark need in the current font. A longer
    // text or a larger font fails here instead of being cut off on screen.
    QVERIFY(d.chkShowEarlier->sizeHint().width() <= d.chkShowEarlier->width());
    QVERIFY(d.chkShowEarlier->sizeHint().height() <= d.chkShowEarlier->height());
    QCOMPARE(d.chkShowEarlier->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    QCOMPARE(d.chkShowEarlier->font(), d.captionRoomPassword->font());
}

void PortsDialogTest::opensWithFocusOnOkAndTabsInOrder()
{
    Fixture f;
    frmPorts& d = *f.dialog;
    d.show();
    // A widget gets the application's focus only in an active window, so the test waits for that
    // before it asks who has the focus.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTRY_COMPARE(QApplication::focusWidget(), d.cmdOK);
    // OK has the focus at the start, so the list begins with the widget after it and ends with OK,
    // which proves that the chain closes.
    QWidget* const order[] = {d.cmdCancel, d.txtFirstLocalPort, d.txtFirstRemotePort,
                              d.txtMaxConnections, d.txtRoomPassword, d.chkShowEarlier,
                              d.cmdOK};
    for (QWidget* next : order) {
        // The key goes to whatever has the focus now, so each step builds on the one before, and
        // the first wrong stop ends the test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void PortsDialogTest::okStoresAndAddsSlots()
{
    Fixture f;
    f.fill(QStringLiteral("1600"), QStringLiteral("1700"), QStringLiteral("10"));
    f.dialog->cmdOK->click();
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(f.settings, (tolvane::Settings{1600, 1700, 10}));
    // The callback gets the new maximum itself, not the increase: going from 8 to 10 passes 10 and
    // not 2.
    QCOMPARE(f.slotCalls, std::vector<qint16>{10});

    // No range is imposed: zero and negative values are taken as entered.
    Fixture g;
    g.fill(QStringLiteral("0"), QStringLiteral("-700"), QStringLiteral("-1"));
    g.dialog->cmdOK->click();
    QCOMPARE(g.settings, (tolvane::Settings{0, -700, -1}));
    // The call is made for a lower maximum too, here from 8 down to -1.
    QCOMPARE(g.slotCalls, std::vector<qint16>{-1});
}

// Halves go to the even neighbour: 600.5 becomes 600, 701.5 becomes 702 and 8.5 becomes 8.
// Ordinary rounding up would give 601 and 9, so the first and last values tell the two apart.
void PortsDialogTest::fractionsRound()
{
    Fixture f;
    f.fill(QStringLiteral("600.5"), QStringLiteral("701.5"), QStringLiteral("8.5"));
    f.dialog->cmdOK->click();
    QCOMPARE(f.settings, (tolvane::Settings{600, 702, 8}));
    // The rounded maximum equals the old one, and the callback is still called once.
    QCOMPARE(f.slotCalls, std::vector<qint16>{8});
}

void PortsDialogTest::cancelChangesNothing()
{
    Fixture f;
    // All three entries are valid and differ from the defaults, so a value stored by mistake would
    // show.
    f.fill(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    f.dialog->cmdCancel->click();
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(f.settings, tolvane::Settings{});
    QVERIFY(f.slotCalls.empty());
}

void PortsDialogTest::escapeActsAsCancel()
{
    Fixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    bool cancelClicked = false;
    // Watching the button shows that Escape goes through Cancel's own click and does not merely
    // close the dialog, so whatever hangs on that click runs for the key as well.
    connect(f.dialog->cmdCancel, &QPushButton::clicked, this, [&] { cancelClicked = true; });
    f.fill(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    // The key is sent to a text box, not to the dialog, because that is where it lands while a
    // user is typing.
    QTest::keyClick(f.dialog->txtMaxConnections, Qt::Key_Escape);
    QVERIFY(cancelClicked);
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(f.settings, tolvane::Settings{});
    QVERIFY(f.slotCalls.empty());
}

void PortsDialogTest::enterInABoxActsAsOk_data()
{
    // The column holds object names, which the test looks up with findChild, so a renamed box has
    // to be renamed here too.
    QTest::addColumn<QString>("box");
    QTest::newRow("local") << "txtFirstLocalPort";
    QTest::newRow("remote") << "txtFirstRemotePort";
    QTest::newRow("max") << "txtMaxConnections";
}

void PortsDialogTest::enterInABoxActsAsOk()
{
    QFETCH(QString, box);
    Fixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.fill(QStringLiteral("2000"), QStringLiteral("3000"), QStringLiteral("4"));
    auto* edit = f.dialog->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(f.settings, (tolvane::Settings{2000, 3000, 4}));
    // Exactly one call: Return in a box must not press OK twice.
    QCOMPARE(f.slotCalls, std::vector<qint16>{4});
}

void PortsDialogTest::invalidEntryIsRefused_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("badBox");
    QTest::addColumn<QString>("message");
    // The messages are compared whole, so the wording here has to follow the dialog's. The ranges
    // are those of a 32-bit port and a 16-bit maximum: 70000 would do as a port but is too large
    // for the maximum.
    const QString port32 = QStringLiteral("a whole number from -2147483648 to 2147483647.");
    const QString max16 = QStringLiteral("a whole number from 1 to 32767.");
    QTest::newRow("empty port") << "" << "700" << "8" << "txtFirstLocalPort"
                                << "First Local Port must be " + port32;
    QTest::newRow("text for a port") << "600" << "abc" << "8" << "txtFirstRemotePort"
                                     << "First Remote Port must be " + port32;
    QTest::newRow("port beyond 32 bits") << "99999999999" << "700" << "8" << "txtFirstLocalPort"
                                         << "First Local Port must be " + port32;
    QTest::newRow("max beyond 16 bits") << "600" << "700" << "70000" << "txtMaxConnections"
                                        << "Maximum Connections must be " + max16;
    QTest::newRow("empty max") << "600" << "700" << "" << "txtMaxConnections"
                               << "Maximum Connections must be " + max16;
    // Good entries before a bad one are not stored either.
    QTest::newRow("good ports, bad max") << "1234" << "4321" << "8x" << "txtMaxConnections"
                                         << "Maximum Connections must be " + max16;
}

void PortsDialogTest::invalidEntryIsRefused()
{
    QFETCH(QString, local);
    QFETCH(QString, remote);
    QFETCH(QString, max);
    QFETCH(QString, badBox);
    QFETCH(QString, message);
    Fixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
    f.fill(local, remote, max);

    SeenMessage seen;
    // Armed before the click, so that the answer is ready when the box appears.
    answerMessageBox(seen);
    f.dialog->cmdOK->click();

    // The answer comes from a timer, which fires only while events are handled. QTRY_COMPARE
    // handles them as it waits; a plain comparison could still find 0.
    QTRY_COMPARE(seen.count, 1);
    QCOMPARE(seen.title, QStringLiteral("Tolvane"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.text, message);
    QVERIFY(f.dialog->isVisible());
    // A result of 0 is also what Rejected stands for, so it is the visibility above that shows the
    // dialog was not closed.
    QCOMPARE(f.dialog->result(), 0);
    QCOMPARE(f.settings, tolvane::Settings{});
    QVERIFY(f.slotCalls.empty());
    // This asks the dialog which of its children has the focus, not the application, so it does
    // not depend on the window being active again after the box has closed.
    QCOMPARE(f.dialog->focusWidget(), f.dialog->findChild<QWidget*>(badBox));

    // Put right, the same dialog takes the values.
    f.fill(QStringLiteral("601"), QStringLiteral("701"), QStringLiteral("9"));
    f.dialog->cmdOK->click();
    QCOMPARE(f.settings, (tolvane::Settings{601, 701, 9}));
    // One call in total, so the refused attempt before it made none.
    QCOMPARE(f.slotCalls, std::vector<qint16>{9});
}

void PortsDialogTest::passwordBoxIsMaskedAndNamed()
{
    const QString secret = QStringLiteral("brisk Otter 93");
    Fixture f(secret);
    frmPorts& d = *f.dialog;
    // It opens with the run's password, masked.
    QCOMPARE(d.txtRoomPassword->text(), secret);
    QCOMPARE(d.txtRoomPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(d.captionRoomPassword->buddy(), d.txtRoomPassword);

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d.txtRoomPassword);
    QVERIFY(a);
    // The name is the caption without its colon.
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Room Password"));
    // A screen reader hears neither the password nor its length in clear.
    QVERIFY(!a->text(QAccessible::Value).contains(QStringLiteral("Otter")));
    // The label relation leads from the box back to its caption, the reverse of the buddy link set
    // on the caption.
    const auto labelled = a->relations(QAccessible::Label);
    QVERIFY(!labelled.isEmpty());
    QCOMPARE(labelled.first().first->object(), d.captionRoomPassword);

    // Nothing else in the dialog shows it.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // On failure the object name is printed and not the text that was found.
        QVERIFY2(!w->toolTip().contains(secret), qPrintable(w->objectName()));
        QVERIFY2(!w->accessibleDescription().contains(secret), qPrintable(w->objectName()));
    }
    QVERIFY(!d.txtRoomPassword->placeholderText().contains(secret));
    QVERIFY(!d.windowTitle().contains(secret));

    // Copy and cut put nothing of it on the clipboard.
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.txtRoomPassword->setFocus();
    // Without a selection, copy and cut would do nothing anyway and the check would prove nothing.
    d.txtRoomPassword->selectAll();
    // A known text goes in first, so that even an empty or masked text put on the clipboard would
    // be noticed.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(d.txtRoomPassword, QKeySequence::Copy);
    QTest::keySequence(d.txtRoomPassword, QKeySequence::Cut);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void PortsDialogTest::passwordIsStoredOnlyOnOk_data()
{
    // In each row the dialog opens with "before", "typed" replaces it in the box, "how" ends the
    // entry, and "after" is what the caller's password must then be.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("maxConnections");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("after");
    QTest::newRow("OK sets one") << "" << "s3same" << "8" << "OK" << "s3same";
    QTest::newRow("OK changes it") << "old one" << "new one" << "8" << "OK" << "new one";
    QTest::newRow("OK on an empty box opens the room") << "old one" << "" << "8" << "OK" << "";
    QTest::newRow("spaces are kept") << "" << " a b " << "8" << "OK" << " a b ";
    QTest::newRow("Cancel keeps it") << "old one" << "new one" << "8" << "Cancel" << "old one";
    QTest::newRow("Esc keeps it") << "old one" << "new one" << "8" << "Esc" << "old one";
    // A refused number leaves the password as it was too.
    QTest::newRow("refused entry keeps it") << "old one" << "new one" << "lots" << "OK"
                                            << "old one";
}

void PortsDialogTest::passwordIsStoredOnlyOnOk()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, maxConnections);
    QFETCH(QString, how);
    QFETCH(QString, after);
    Fixture f(before);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
    f.dialog->txtMaxConnections->setText(maxConnections);
    f.dialog->txtRoomPassword->setFocus();
    // The box opens holding the old password, so it is emptied first. For a row with nothing
    // typed, this is the whole change.
    f.dialog->txtRoomPassword->clear();
    QTest::keyClicks(f.dialog->txtRoomPassword, typed);

    // Answers a refusal, and only that: the dialog itself is the test's.
    roomtest::ModalResponder refusal([&](QWidget* modal) {
        if (modal != f.dialog.get())
            roomtest::ModalResponder::clickButton(QMessageBox::Ok)(modal);
    });
    if (how == QLatin1String("OK"))
        QTest::keyClick(f.dialog->txtRoomPassword, Qt::Key_Return);
    else if (how == QLatin1String("Cancel"))
        f.dialog->cmdCancel->click();
    else
        QTest::keyClick(f.dialog->txtRoomPassword, Qt::Key_Escape);
    // Checked before a refusal has been waited for, so the password must be right as soon as the
    // key or click returns.
    QCOMPARE(f.password, after);
    // Any text other than "8" counts as refused here, so a new row with another valid number would
    // need this line changed.
    const bool refused = maxConnections != QLatin1String("8");
    // Counted by class name, because the ports dialog is modal too and may be among the widgets
    // the responder has seen.
    const auto refusals = [&] {
        return std::count_if(refusal.seen.cbegin(), refusal.seen.cend(), [](const auto& m) {
            return m.className == QLatin1String("QMessageBox");
        });
    };
    // The refusal opens without waiting for its answer: it is met a moment later.
    if (refused) {
        QTRY_COMPARE(refusals(), 1);
    } else {
        QCOMPARE(refusals(), 0);
        QVERIFY(!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    }
    // Only a refusal leaves the dialog open; OK and Cancel both close it otherwise.
    QCOMPARE(f.dialog->isVisible(), refused);
}

void PortsDialogTest::withoutAPasswordTheBoxChangesNothing()
{
    // A caller that lends no password gets an empty box, and OK still takes
    // the numbers.
    tolvane::Settings settings;
    // The callback is empty as well, so OK must also work when nobody wants to hear of new slots.
    frmPorts d(settings, {});
    QVERIFY(d.txtRoomPassword->text().isEmpty());
    d.txtRoomPassword->setText(QStringLiteral("ignored"));
    d.txtMaxConnections->setText(QStringLiteral("9"));
    d.cmdOK->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(settings.iMaxConnections, qint16(9));
}

// The host's switch for newcomers' recent talk: it opens as the setting is
// (on by default), Space toggles it, and only OK stores it.
void PortsDialogTest::showEarlierIsStoredOnlyOnOk_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("after");
    // Space always flips the box, so in the OK rows "after" is the opposite of "before", and in
    // the others the two are equal.
    QTest::newRow("OK turns it off") << true << "OK" << false;
    QTest::newRow("OK turns it on") << false << "OK" << true;
    QTest::newRow("Cancel keeps it") << true << "Cancel" << true;
    QTest::newRow("Esc keeps it") << false << "Esc" << false;
}

void PortsDialogTest::showEarlierIsStoredOnlyOnOk()
{
    QFETCH(bool, before);
    QFETCH(QString, how);
    QFETCH(bool, after);
    // The default is checked on its own, because both tested states are set by hand below.
    QVERIFY(tolvane::Settings{}.bShowEarlier);
    tolvane::Settings settings;
    settings.bShowEarlier = before;
    frmPorts d(settings, {});
    QCOMPARE(d.chkShowEarlier->isChecked(), before);
    QCOMPARE(QAccessible::queryAccessibleInterface(d.chkShowEarlier)->text(QAccessible::Name),
             QStringLiteral("Show newcomers the last 100 lines"));
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.chkShowEarlier->setFocus();
    QTest::keyClick(d.chkShowEarlier, Qt::Key_Space);
    QCOMPARE(d.chkShowEarlier->isChecked(), !before);
    if (how == QLatin1String("OK"))
        d.cmdOK->click();
    else if (how == QLatin1String("Cancel"))
        d.cmdCancel->click();
    else
        QTest::keyClick(d.chkShowEarlier, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(settings.bShowEarlier, after);
    // OK with an untouched number box writes back the 8 it was loaded with.
    QCOMPARE(settings.iMaxConnections, qint16(8));
}

// The window lends the room's password to the dialog: OK gives it to the
// room for the run, the next Port Settings shows it, and neither the status
// log nor the preferences file written at exit (nor any other file in its
// folder) holds it.
void PortsDialogTest::windowKeepsThePasswordOutOfEveryFile()
{
    const QString secret = QStringLiteral("Kestrel-Quill-4417");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Where anything else would be written: the home folder and its config.
    const QByteArray oldHome = qgetenv("HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Puts the environment back even when a check ends the test early. It is declared before the
    // window and so runs after the window is gone.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    });
    // Set before the window is built, so that paths worked out during its construction already
    // lead into the temporary folder. With XDG_CONFIG_HOME unset, the standard place for settings
    // is .config below HOME.
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    roomtest::RoomWindow window(QStringLiteral("Ann"), {24600, 24700, 5});
    // A reference to the room's own key, so the later checks see what the dialog's OK has done to
    // it.
    tolvane::RoomKey& key = window.room().room().net().roomKey;
    QVERIFY(key.password().isEmpty());

    {
        // Each responder lives in its own block, so it is gone before the next one is set up and
        // only one answers at a time. A modal widget of another kind is closed so that it cannot
        // hold up the test.
        roomtest::ModalResponder typeIt([&](QWidget* modal) {
            auto* ports = qobject_cast<frmPorts*>(modal);
            if (!ports) {
                modal->close();
                return;
            }
            QVERIFY(ports->txtRoomPassword->text().isEmpty());
            // The window started with a maximum of 5, so a 6 in the preferences file can only come
            // from this OK.
            ports->txtMaxConnections->setText(QStringLiteral("6"));
            ports->txtRoomPassword->setText(secret);
            ports->cmdOK->click();
        });
        QTest::mouseClick(window.w().cmdPorts, Qt::LeftButton);
        QTRY_COMPARE(typeIt.seen.size(), 1);
    }
    QCOMPARE(key.password(), secret);
    QVERIFY(key.isPrivate());

    {
        // Opens with it; Cancel leaves it, though the box was changed.
        QString shown;
        roomtest::ModalResponder cancel([&](QWidget* modal) {
            auto* ports = qobject_cast<frmPorts*>(modal);
            if (!ports) {
                modal->close();
                return;
            }
            shown = ports->txtRoomPassword->text();
            // A different text makes the Cancel count: if it were stored, the comparison after
            // this block would fail.
            ports->txtRoomPassword->setText(QStringLiteral("other"));
            ports->cmdCancel->click();
        });
        QTest::mouseClick(window.w().cmdPorts, Qt::LeftButton);
        QTRY_COMPARE(cancel.seen.size(), 1);
        QCOMPARE(shown, secret);
    }
    QCOMPARE(key.password(), secret);

    {
        roomtest::ModalResponder yes(roomtest::ModalResponder::clickButton(QMessageBox::Yes));
        // close() returns false because the window first asks; the Yes comes afterwards and the
        // window disappears then, hence the wait.
        QVERIFY(!window.w().close());
        QTRY_VERIFY(!window.w().isVisible());
    }
    QVERIFY(!window.status().contains(secret));
    // Finding the 6 shows that the file was written after the password had been set, so the search
    // below looks at the right state.
    QCOMPARE(tolvane::GetPreferences(window.preferencesPath()).iMaxConnections, qint16(6));

    const QStringList folders = {QFileInfo(window.preferencesPath()).path(), home.path()};
    int files = 0;
    for (const QString& folder : folders) {
        // Hidden entries have to be asked for, since names that begin with a dot are otherwise
        // left out.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ++files;
            // Three forms are sought: the whole password in UTF-8, its first word in case the rest
            // was split or escaped, and the raw UTF-16 of the QString, two bytes for each of its
            // 18 characters.
            for (const QByteArray& form : {secret.toUtf8(), QByteArray("Kestrel"),
                                           QByteArray(reinterpret_cast<const char*>(secret.utf16()),
                                                      secret.size() * 2)})
                QVERIFY2(!bytes.contains(form), qPrintable(file.fileName()));
        }
    }
    // Without this, a search that found no files would pass without having checked anything.
    QVERIFY(files >= 1); // the preferences file at least
}

// Widgets need a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PortsDialogTest)
#include "tst_portsdialog.moc"
