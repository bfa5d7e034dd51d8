// Keeping the board and the talk: the context menus of the drawing board and
// the transcript, what they copy and save, and saves that fail. CTest runs this
// at 1x and again with QT_SCALE_FACTOR 1.5 and 2.

#include "features/Fonts.h"
#include "app/SaveAsAction.h"
#include "app/frmMain.h"
#include "features/DrawingBoard.h"
#include "features/SaveFile.h"
#include "features/TextPane.h"
#include "support/FileSizeLimit.h"
#include "support/RoomFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGlyphRun>
#include <QTextLayout>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

using roomtest::ModalResponder;
using testsupport::FileSizeLimit;

namespace {

// The names a screen reader hears for the items of the open context menu,
// which Escape then closes.
QStringList openMenuItemNames()
{
    QStringList names;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return names;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; i < a->childCount(); ++i) {
        const QString name = a->child(i)->text(QAccessible::Name);
        if (!name.isEmpty())
            names << name.section(u'\t', 0, 0); // without the shortcut Qt's own items show
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    return names;
}

// A few strokes in several colours, dots and diagonals among them.
void drawSome(DrawingBoard& board)
{
    board.drawSegment(75, 150, 1500, 150, 255);
    board.drawSegment(3000, 75, 3000, 1350, 16711680);
    board.drawSegment(2400, 2250, 150, 450, 32768);
    board.drawSegment(300, 1800, 2100, 2700, 16512);
    board.drawSegment(3450, 2700, 3450, 2700, 16711935);
}

// The pixels alone, whatever their format and pixel ratio.
QImage rgb(const QImage& image)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

} // namespace

class SaveFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void menusOpenFromTheKeyboard_data();
    void menusOpenFromTheKeyboard();
    void copiedPictureIsWhatTheBoardShows();
    void savedPictureIsWhatTheBoardShows_data();
    void savedPictureIsWhatTheBoardShows();
    void savedTranscriptIsThePaneLineByLine();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void savingNeedsNoWindow();
    void fileTypesReadRightUnderRtl();
};

void SaveFilesTest::initTestCase()
{
    registerFonts();
    QStandardPaths::setTestModeEnabled(true);
}

void SaveFilesTest::menusOpenFromTheKeyboard_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("menuKey"); // the Menu key, else Shift+F10
    QTest::addColumn<QStringList>("items");
    const QStringList board{QStringLiteral("Copy Picture"), QStringLiteral("Save Picture As\u2026")};
    const QStringList transcript{QStringLiteral("Copy"), QStringLiteral("Select All"),
                                 QStringLiteral("Save Transcript As\u2026")};
    QTest::newRow("board, Shift+F10") << "picDraw" << false << board;
    QTest::newRow("board, Menu key") << "picDraw" << true << board;
    QTest::newRow("transcript, Shift+F10") << "txtDialog" << false << transcript;
    QTest::newRow("transcript, Menu key") << "txtDialog" << true << transcript;
    // The status pane keeps Qt's menu alone.
    QTest::newRow("status, Shift+F10") << "txtStatus" << false
                                       << QStringList{QStringLiteral("Copy"), QStringLiteral("Select All")};
}

// Each context menu opens from the keyboard on the control with the focus,
// and a screen reader hears each item by its name.
void SaveFilesTest::menusOpenFromTheKeyboard()
{
    QFETCH(QString, control);
    QFETCH(bool, menuKey);
    QFETCH(QStringList, items);
    frmMain w;
    w.txtDialog->appendTranscriptLine(QStringLiteral("Ann: hi"));
    w.txtStatus->appendStatusEntry(QStringLiteral("Hosting."));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* target = w.findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    if (menuKey) {
        // The platform turns the Menu key into this event for the focused control.
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    } else {
        QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    }
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    const QRect menu = QApplication::activePopupWidget()->geometry();
    QVERIFY2(menu.intersects(QRect(target->mapToGlobal(QPoint(0, 0)), target->size()).adjusted(-2, -2, 2, 2)),
             "the menu opens at the control");
    QCOMPARE(openMenuItemNames(), items);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(QApplication::focusWidget(), target);
}

void SaveFilesTest::copiedPictureIsWhatTheBoardShows()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    drawSome(*w.picDraw);
    QGuiApplication::clipboard()->clear();
    w.picDraw->findChild<QAction*>(QStringLiteral("copyPicture"))->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    const QImage shown = w.picDraw->grab().toImage();
    QCOMPARE(copied.size(), shown.size());
    QCOMPARE(rgb(copied), rgb(shown));
}

void SaveFilesTest::savedPictureIsWhatTheBoardShows_data()
{
    QTest::addColumn<bool>("screenScale");
    QTest::newRow("241 x 193") << false;
    QTest::newRow("at the screen's scale") << true;
}

// The file holds exactly the board's pixels: one per logical pixel, or as the
// screen shows them, as the filter picked in the dialog says.
void SaveFilesTest::savedPictureIsWhatTheBoardShows()
{
    QFETCH(bool, screenScale);
    QTemporaryDir dir;
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DrawingBoard& board = *w.picDraw;
    drawSome(board);
    const QImage shown = board.grab().toImage();
    const bool scaled = shown.size() != QSize(241, 193);
    if (screenScale && !scaled)
        QSKIP("a screen at 100 % offers only the board's own size");

    QStringList offered;
    QString proposed;
    const QString path = dir.filePath(QStringLiteral("board.png"));
    auto* save = board.findChild<SaveAsAction*>(QStringLiteral("savePicture"));
    QVERIFY(save);
    QVERIFY(board.actions().contains(save));
    save->askSavePath = [&](QWidget*, const QString&, const QString& start, const QStringList& filters) {
        offered = filters;
        proposed = start;
        return SaveChoice{path, filters.value(screenScale ? 1 : 0)};
    };
    save->trigger();

    QStringList filters{QStringLiteral("PNG image, 241 \u00d7 193 (*.png)")};
    if (scaled)
        filters << QStringLiteral("PNG image at screen scale, %1 \u00d7 %2 (*.png)")
                       .arg(shown.width())
                       .arg(shown.height());
    QCOMPARE(offered, filters);
    QCOMPARE(proposed, QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                           .filePath(QStringLiteral("Tolvane drawing.png")));
    QImage saved;
    QVERIFY(saved.load(path, "PNG"));
    // At its own size, the board is what a screen at 100 % shows, and what
    // travels to a member who joins.
    QCOMPARE(rgb(saved), rgb(screenScale || !scaled ? shown : board.boardPicture()));
    QCOMPARE(saved.size(), screenScale ? shown.size() : QSize(241, 193));

    // Cancelled: nothing is written.
    QFile::remove(path);
    save->askSavePath = [](QWidget*, const QString&, const QString&, const QStringList&) { return SaveChoice{}; };
    save->trigger();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The file holds the transcript's lines as the pane shows them, one per line,
// in UTF-8: a long line the pane keeps in several blocks stays one line.
void SaveFilesTest::savedTranscriptIsThePaneLineByLine()
{
    QTemporaryDir dir;
    frmMain w;
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");
    // Paragraphs with spaces stay whole up to 64 KiB; a long run without one is cut.
    const QString longLine = QStringLiteral("Bea: ") + QString(3000, u'z');
    for (const QString& line : {QStringLiteral("Ann: hi"), QString(), QStringLiteral("Bob: a\rb\nc"),
                                longLine, QStringLiteral("Zoë: <b>") + face + QStringLiteral("</b> & \u00a0")})
        w.txtDialog->appendTranscriptLine(line);
    QVERIFY(w.txtDialog->document()->blockCount() > 8); // the long line is in blocks

    auto* save = w.txtDialog->findChild<SaveAsAction*>(QStringLiteral("saveTranscript"));
    QVERIFY(save);
    QVERIFY(w.txtDialog->actions().contains(save));
    QVERIFY(w.txtStatus->actions().isEmpty());
    QString proposed;
    const QString path = dir.filePath(QStringLiteral("talk.txt"));
    save->askSavePath = [&](QWidget*, const QString&, const QString& start, const QStringList&) {
        proposed = start;
        return SaveChoice{path, QString()};
    };
    save->trigger();
    QCOMPARE(proposed, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                           .filePath(QStringLiteral("Tolvane chat.txt")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString expected = QStringLiteral("Ann: hi\n\nBob: a\nb\nc\n") + longLine + QStringLiteral("\nZoë: <b>")
        + face + QStringLiteral("</b> & \u00a0\n");
    QCOMPARE(file.readAll(), expected.toUtf8());

    // The same lines as a copy of the whole pane gives them.
    w.txtDialog->selectAll();
    w.txtDialog->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void SaveFilesTest::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("picture"); // else the transcript
    QTest::addColumn<QString>("how");
    for (bool picture : {false, true}) {
        const char* what = picture ? "picture" : "transcript";
        QTest::addRow("%s, the disk fills up", what) << picture << "full";
        QTest::addRow("%s, a folder in the file's place", what) << picture << "folder";
        QTest::addRow("%s, no such folder", what) << picture << "missing";
    }
}

// A write that fails says so in a message box, and leaves the file that was
// there as it was, with no part-written file beside it.
void SaveFilesTest::failedSaveLeavesTheOldFile()
{
    QFETCH(bool, picture);
    QFETCH(QString, how);
    QTemporaryDir dir;
    frmMain w;
    // Longer than the disk below takes.
    for (int i = 0; i < 3000; ++i)
        w.txtDialog->appendTranscriptLine(QStringLiteral("Ann: line %1 of a long talk").arg(i));
    drawSome(*w.picDraw);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QString path = dir.filePath(QStringLiteral("kept"));
    const QByteArray old = "what was kept before\n";
    if (how == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kept")));
    } else if (how == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("gone/kept"));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    auto answer = [&](QWidget*, const QString&, const QString&, const QStringList& filters) {
        return SaveChoice{path, filters.last()};
    };
    auto* save = picture ? w.picDraw->findChild<SaveAsAction*>(QStringLiteral("savePicture"))
                         : w.txtDialog->findChild<SaveAsAction*>(QStringLiteral("saveTranscript"));
    QVERIFY(save);
    save->askSavePath = answer;
    // While the box is open, no part-written file takes the disk's space.
    QStringList whileOpen;
    ModalResponder ok([&](QWidget* modal) {
        whileOpen = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ModalResponder::clickButton(QMessageBox::Ok)(modal);
    });
    {
        std::unique_ptr<FileSizeLimit> full;
        if (how == QLatin1String("full"))
            full = std::make_unique<FileSizeLimit>(picture ? 100 : 64 * 1024);
        save->trigger();
    }

    QTRY_COMPARE(ok.seen.size(), 1);
    QCOMPARE(ok.seen[0].title, QStringLiteral("Tolvane"));
    QCOMPARE(ok.seen[0].icon, QMessageBox::Warning);
    QVERIFY2(ok.seen[0].text.startsWith(QStringLiteral("Could not save %1:\n").arg(path)),
             qPrintable(ok.seen[0].text));
    QCOMPARE(whileOpen, before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (how == QLatin1String("full")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
}

// The features only make the bytes and write them: no dialog or message box
// opens, and a failure comes back as its reason with nothing left on disk.
void SaveFilesTest::savingNeedsNoWindow()
{
    QTemporaryDir dir;
    TextPane pane;
    pane.appendTranscriptLine(QStringLiteral("Ann: hi"));
    const SaveOffer offer = transcriptOffer(pane);
    pane.appendTranscriptLine(QStringLiteral("Bob: later"));
    QCOMPARE(offer.data(offer.filters.value(0)), QByteArray("Ann: hi\nBob: later\n"));

    const QString path = dir.filePath(QStringLiteral("talk.txt"));
    QVERIFY(!saveWhole(path, "whole\n"));
    std::optional<QString> failure;
    {
        FileSizeLimit full(4);
        failure = saveWhole(path, QByteArray(64 * 1024, 'x'));
    }
    QVERIFY(failure);
    QVERIFY(!failure->isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("talk.txt")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("whole\n"));
}

// Whether the patterns that end a file type, "(*.png)", read left to right
// as Qt lays the text out in a right-to-left control: each of their
// characters stands right of the one before.
bool patternsReadLeftToRight(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    qreal last = -1e9;
    for (int i = int(text.lastIndexOf(u'(')); i < text.size(); ++i) {
        const QList<QGlyphRun> runs = line.glyphRuns(i, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            return false;
        const qreal x = runs.first().positions().first().x();
        if (x <= last)
            return false;
        last = x;
    }
    return true;
}

// Arabic and Hebrew file types in the save dialog of a right-to-left window
// show their patterns as "(*.png)", not "(png.*)"; the dialog still filters
// by them, and the type picked comes back as the feature offered it.
void SaveFilesTest::fileTypesReadRightUnderRtl()
{
    // As the Arabic and Hebrew catalogues have them.
    const QStringList filters = {
        QStringLiteral("\u0645\u0644\u0641 \u0646\u0635\u064a (*.txt)"),
        QStringLiteral("\u05ea\u05de\u05d5\u05e0\u05ea PNG, \u200f640 \u00d7 480 (*.png)"),
    };
    for (const QString& filter : filters)
        QVERIFY2(!patternsReadLeftToRight(filter, QApplication::font()), "the fault this mends is gone");

    QTemporaryDir dir;
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    QWidget parent;
    QStringList shownTypes;
    QStringList modelFilters;
    ModalResponder pick([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < types->count(); ++i) {
                shownTypes << types->itemText(i);
                if (!patternsReadLeftToRight(types->itemText(i), types->font()))
                    qWarning("reads wrong: %s", qPrintable(types->itemText(i)));
            }
            dialog->selectNameFilter(types->itemText(1));
        }
        if (auto* model = dialog->findChild<QFileSystemModel*>())
            modelFilters = model->nameFilters();
        dialog->selectFile(dir.filePath(QStringLiteral("drawing.png")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const SaveChoice choice = askWithFileDialog(&parent, QStringLiteral("Save"),
                                                dir.filePath(QStringLiteral("x.png")), filters);
    QCOMPARE(shownTypes.size(), 2);
    for (const QString& shown : std::as_const(shownTypes))
        QVERIFY2(patternsReadLeftToRight(shown, QApplication::font()), qPrintable(shown));
    QCOMPARE(modelFilters, QStringList{QStringLiteral("*.png")});
    QCOMPARE(choice.filter, filters[1]);
    QCOMPARE(choice.path, dir.filePath(QStringLiteral("drawing.png")));
}

QTEST_MAIN(SaveFilesTest)
#include "tst_savefiles.moc"
