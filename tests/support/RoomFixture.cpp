/*
 * Drives a complete main window through simulated keys and clicks, and reads results back from its
 * widgets. RoomWindow first writes a preferences file into a temporary folder, then builds the
 * window and the room on it, so each window has its own ports. ModalResponder works beside it: a
 * timer finds the active modal dialog, records it and runs the given action on it. It must exist
 * before the click that opens a dialog.
 */
#include "support/RoomFixture.h"

#include "app/FoundRoomsList.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/TextPane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

namespace roomtest {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

RoomWindow::RoomWindow(const QString& name, const PortPlan& plan)
{
    if (!m_dir.isValid())
        qFatal("no temporary folder for the preferences file");
    m_preferencesPath = m_dir.filePath(QStringLiteral("brisolo.ini"));
    QFile file(m_preferencesPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(m_preferencesPath));
    file.write(QStringLiteral("[Brisolo]\r\nFirst Local Port=%1\r\nFirst Remote Port=%2\r\n"
                              "Maximum Connections=%3\r\n")
                   .arg(plan.firstLocalPort)
                   .arg(plan.firstRemotePort)
                   .arg(plan.maxConnections)
                   .toLatin1());
    // Closing flushes the text to disk; the room is given this path just below and must find the
    // ports there.
    file.close();

    m_window = std::make_unique<frmMain>();
    m_room = new tolvane::WindowRoom(*m_window, m_preferencesPath);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("window for %s was not exposed", qPrintable(name));
    typeName(name);
}

RoomWindow::~RoomWindow() = default;

QString RoomWindow::name() const { return m_window->txtName->text(); }

void RoomWindow::typeName(const QString& name)
{
    // Key clicks insert into what the field already holds, so the old name has to go first.
    m_window->txtName->clear();
    QTest::keyClicks(m_window->txtName, name);
}

// Return is what sets this apart from typeName(), which leaves the new name in the field without
// confirming it.
void RoomWindow::rename(const QString& name)
{
    typeName(name);
    QTest::keyClick(m_window->txtName, Qt::Key_Return);
}

void RoomWindow::connectToHost()
{
    // An address entered earlier is kept; loopback is only the default for an empty field.
    if (m_window->txtIP->text().isEmpty())
        QTest::keyClicks(m_window->txtIP, QStringLiteral("127.0.0.1"));
    QTest::mouseClick(m_window->cmdConnect, Qt::LeftButton);
}

void RoomWindow::clickHost() { QTest::mouseClick(m_window->cmdHost, Qt::LeftButton); }

void RoomWindow::clickDisconnect() { QTest::mouseClick(m_window->cmdDisconnect, Qt::LeftButton); }

namespace {
QStringList rowsOf(const QAbstractItemModel* model)
{
    QStringList out;
    // Without a model the result is an empty list, the same as for a model with no rows.
    if (model) {
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->index(i, 0).data().toString();
    }
    return out;
}
} // namespace

QStringList RoomWindow::rows() const { return rowsOf(m_window->lstConnections->model()); }

QStringList RoomWindow::foundRooms() const { return rowsOf(m_room->foundRooms().popup()->model()); }

QString RoomWindow::status() const { return m_window->txtStatus->text(); }

// Splitting an empty text still gives one empty entry, so constLast() has something to return.
// "a\\r\\nb" gives "b".
QString RoomWindow::lastStatus() const { return status().split(kCrLf).constLast(); }

QString RoomWindow::transcript() const { return m_window->txtDialog->text(); }

QString RoomWindow::hostLabel() const
{
    // The name the label shows, without the isolate it is shown in.
    const QString text = m_window->lblHost->text();
    // Both marks must be there before either is cut. They are different characters, so a match has
    // at least two and removing both cannot run past the end.
    if (text.startsWith(QChar(0x2068)) && text.endsWith(QChar(0x2069)))
        return text.sliced(1).chopped(1);
    return text;
}

ModalResponder::ModalResponder(Action action)
    : m_action(std::move(action))
{
    // A modal dialog's exec() blocks the test code but runs its own event loop, in which this
    // timer still fires; that is how the dialog gets answered.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalResponder::poll);
    m_timer.start();
}

ModalResponder::Action ModalResponder::clickButton(QMessageBox::StandardButton button)
{
    return [button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // button() gives null when the box lacks that button, which leads to the closing branch
        // below just like a modal that is no message box.
        QAbstractButton* b = box ? box->button(button) : nullptr;
        if (b) {
            b->click();
            return;
        }
        // Not what the test expected: close it, so the test fails instead of hanging.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

void ModalResponder::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_handled.contains(modal))
        return;
    // Noted before the action runs, because the action may process events and let the timer call
    // poll() again for the same dialog.
    m_handled.append(modal);
    SeenModal s;
    s.className = QString::fromLatin1(modal->metaObject()->className());
    s.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        s.text = box->text();
        s.icon = box->icon();
        s.buttons = box->standardButtons();
    }
    // Recorded before the action, which may close the dialog. Text, icon and buttons are filled in
    // only for message boxes.
    seen.append(s);
    m_action(modal);
}

// Each line gets its own line end, the last one too: "a" and "b" become "a\\r\\nb\\r\\n", and an
// empty list becomes an empty string.
QString transcriptOf(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines)
        out += line + kCrLf;
    return out;
}

} // namespace roomtest
