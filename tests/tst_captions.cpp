// The captions of the main window and its dialogs in every language compiled
// in: each fits its control in the window's own fonts, every glyph is drawn
// from a real font, and no English is left but the words a language shares.

#include "app/Languages.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "app/frmPassword.h"
#include "features/Fonts.h"
#include "features/PeerText.h"
#include "features/TextPane.h"
#include "settings/frmPorts.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScreen>
#include <QStringListModel>
#include <QListView>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>

#include <type_traits>

namespace {

// The main window and its two dialogs, made in the language installed now.
struct Windows {
    tolvane::Settings settings{600, 700, 8};
    frmMain main;
    frmPorts ports{settings, {}};
    frmPassword password;

    QList<QWidget*> all() { return {&main, &ports, &password}; }
};

// Where the room of a caption that sizes itself ends. A left-aligned caption
// grows from its leading edge toward the far side of `until` (or its near
// side), and toward the window's far edge when there is no `until`; a
// right-aligned one grows from its trailing edge toward the window's near
// edge. The password prompt has a fixed width: its room is itself.
struct Room {
    const char* window;
    const char* caption;
    const char* until;
    bool farSide;
};

const Room kRooms[] = {
    {"frmMain", "Label3", "txtDialog", true},       // CHAT WINDOW, over the transcript
    {"frmMain", "Label1", "txtName", false},        // Name:, before its box
    {"frmMain", "Label2", "txtIP", false},          // Connect to:
    {"frmMain", "Label6", "lblHost", false},        // Host:
    {"frmMain", "Label9", "txtStatus", true},       // Status:, over the status log
    {"frmMain", "Label5", "lstConnections", true},  // Members:, over the roster
    {"frmMain", "Label7", "Label8", false},         // IDLE DRAWING MODE:, before EXIT
    {"frmMain", "Label4", "txtMessage", true},      // Comment:, over the message box
    {"frmMain", "Label8", nullptr, true},           // EXIT, in the window's corner
    {"frmPorts", "Label1", nullptr, false},         // the four right-aligned captions
    {"frmPorts", "Label2", nullptr, false},
    {"frmPorts", "Label3", nullptr, false},
    {"frmPorts", "Label4", nullptr, false},
    {"frmPassword", "lblPrompt", "lblPrompt", true},
};

const Room* roomOf(const QWidget& window, const QLabel& caption)
{
    for (const Room& room : kRooms) {
        if (window.objectName() == QLatin1String(room.window)
            && caption.objectName() == QLatin1String(room.caption))
            return &room;
    }
    return nullptr;
}

// A control's place as it would be in a left-to-right window, so one rule
// serves both directions.
QRect logicalPlace(const QWidget& control)
{
    const QWidget& window = *control.window();
    return QStyle::visualRect(window.layoutDirection(), window.rect(), control.geometry());
}

bool drawable(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0u))
            return false;
    }
    return true;
}

// The characters of a text that no installed font can draw (they would show as
// boxes, and be measured as boxes).
QString missingGlyphs(const QString& text, const QFont& font)
{
    if (drawable(text, font))
        return {};
    QString missing;
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!drawable(one, font))
            missing += one;
    }
    return missing.isEmpty() ? text : missing;
}

// What is wrong with one caption: it overflows its room, or lacks glyphs.
QString captionFault(const QWidget& window, QWidget& control, const QString& text,
                     const QFont& font)
{
    const QString where = window.objectName() + QLatin1Char('.') + control.objectName() + QLatin1String(" \"")
        + text + QLatin1String("\": ");
    if (const QString missing = missingGlyphs(text, font); !missing.isEmpty())
        return where + QLatin1String("no font has ") + missing;

    const QFontMetrics metrics(font);
    const int needed = metrics.horizontalAdvance(text);
    int room = 0;
    if (auto* button = qobject_cast<QPushButton*>(&control)) {
        // The text is drawn in the button's contents, inside the style's frame
        // and default-button margins, and cut at their edges.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        room = contents.width();
        const int shown = metrics.size(Qt::TextShowMnemonic, text).width();
        if (shown > room)
            return where + QStringLiteral("%1 px in a button's %2").arg(shown).arg(room);
        return {};
    }
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        // The indicator and its spacing come first; the text must fit the rest.
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const int shown = metrics.size(Qt::TextShowMnemonic, text).width();
        if (shown > contents.width())
            return where + QStringLiteral("%1 px in a check box's %2").arg(shown).arg(contents.width());
        return {};
    }
    auto& caption = static_cast<QLabel&>(control);
    if (caption.wordWrap()) {
        // A note that wraps: no word wider than the note, and every line within its height.
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, caption.width(), 100000), Qt::TextWordWrap, text);
        if (wrapped.width() > caption.width() || wrapped.height() > caption.height())
            return where + QStringLiteral("%1 x %2 px in a note of %3 x %4")
                               .arg(wrapped.width()).arg(wrapped.height())
                               .arg(caption.width()).arg(caption.height());
        return {};
    }
    const Room* bound = roomOf(window, caption);
    if (!bound)
        return where + QLatin1String("no room known for this caption");
    const QRect place = logicalPlace(caption);
    if (caption.alignment() & Qt::AlignRight) {
        room = place.x() + place.width();
    } else {
        int end = window.width();
        if (bound->until) {
            const auto* until = window.findChild<QWidget*>(QLatin1String(bound->until));
            if (!until)
                return where + QLatin1String("no control ") + QLatin1String(bound->until);
            const QRect limit = logicalPlace(*until);
            end = bound->farSide ? limit.x() + limit.width() : limit.x();
        }
        room = end - place.x();
    }
    // A caption that sizes itself may take a little more than the advance.
    const int taken = qMax(needed, caption.sizeHint().width());
    if (taken > room)
        return where + QStringLiteral("%1 px in a room of %2").arg(taken).arg(room);
    return {};
}

QStringList catalogues()
{
    QStringList languages = tolvane::languages::available();
    languages.sort();
    return languages;
}

// Every text a user reads in the windows, by where it shows: captions, titles,
// screen-reader names and descriptions, tool tips, context-menu entries, and
// the questions the main window asks in message boxes.
QMap<QString, QString> shownTexts(Windows& windows)
{
    QMap<QString, QString> texts;
    auto take = [&texts](const QString& where, const QString& text) {
        if (!text.isEmpty())
            texts.insert(where, text);
    };
    for (QWidget* window : windows.all()) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        int unnamed = 0;
        for (QWidget* w : widgets) {
            const QString where = window->objectName() + QLatin1Char('.')
                + (w->objectName().isEmpty()
                       ? QString::fromLatin1(w->metaObject()->className()) + QString::number(unnamed++)
                       : w->objectName());
            if (w->isWindow())
                take(where + QLatin1String(".title"), w->windowTitle());
            if (auto* label = qobject_cast<QLabel*>(w))
                take(where + QLatin1String(".text"), label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                take(where + QLatin1String(".text"), button->text());
            take(where + QLatin1String(".accessibleName"), w->accessibleName());
            take(where + QLatin1String(".accessibleDescription"), w->accessibleDescription());
            take(where + QLatin1String(".toolTip"), w->toolTip());
            take(where + QLatin1String(".whatsThis"), w->whatsThis());
            const QList<QAction*> actions = w->actions();
            for (QAction* action : actions)
                take(where + QLatin1String(".action.") + action->objectName(), action->text());
        }
    }
    take(QStringLiteral("exit question"), tolvane::WindowRoom::exitQuestion());
    using Pressed = tolvane::WindowRoom::Pressed;
    take(QStringLiteral("busy notice, Host"), tolvane::WindowRoom::busyNotice(Pressed::Host));
    take(QStringLiteral("busy notice, Connect"), tolvane::WindowRoom::busyNotice(Pressed::Connect));
    take(QStringLiteral("busy notice, Port Settings"),
         tolvane::WindowRoom::busyNotice(Pressed::PortSettings));
    return texts;
}

// The box of the ink that makes two pictures of the same size differ: the
// pixels that differ by at least a third of the most any pixel does, so the
// faintest edges of glyphs, which blending with another background may keep
// or lose, do not count.
QRect differing(const QImage& a, const QImage& b)
{
    const auto difference = [](QRgb p, QRgb q) {
        return qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                    qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
    };
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            most = qMax(most, difference(rowA[x], rowB[x]));
    }
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (most > 0 && 3 * difference(rowA[x], rowB[x]) >= most)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage picture(QWidget& control)
{
    return control.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The box of device pixels a text inks when drawn with nothing to cut it,
// laid out as a control lays it out (on one line, or wrapped at width).
QRect freeInk(const QString& text, const QFont& font, int flags, int width, qreal ratio,
             Qt::LayoutDirection direction)
{
    const QFontMetrics metrics(font);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), flags, text);
    const int margin = metrics.height() * 2;
    QImage blank((needed.size() + QSize(2 * margin, 2 * margin)) * ratio,
                 QImage::Format_ARGB32);
    blank.setDevicePixelRatio(ratio);
    blank.fill(Qt::white);
    QImage inked = blank;
    {
        QPainter painter(&inked);
        painter.setFont(font);
        painter.setLayoutDirection(direction);
        painter.setPen(Qt::black);
        painter.drawText(QRect(margin, margin, width, needed.height()), flags, text);
    }
    return differing(inked, blank);
}

// A control's caption whose glyphs are cut at its edges: the ink it shows
// (its picture with the caption against one without) covers fewer rows or
// columns than the caption drawn freely. Looks at pixels, not at metrics: a
// face may draw beyond the line it reports.
template <typename Control>
QString cutInk(Control& control)
{
    const QString text = control.text();
    QImage with = picture(control);
    control.setText(QString());
    const QImage without = picture(control);
    control.setText(text);
    const qreal ratio = with.devicePixelRatio();
    int flags = Qt::TextShowMnemonic;
    int width = 100000;
    if constexpr (std::is_same_v<Control, QLabel>) {
        flags = control.alignment();
        if (control.wordWrap()) {
            flags |= Qt::TextWordWrap;
            width = control.contentsRect().width();
        }
    }
    const QRect shown = differing(with, without);
    const QRect whole = freeInk(text, control.font(), flags, width, ratio, control.layoutDirection());
    // A glyph may start at another fraction of a pixel across, which moves
    // its edges' ink by a column; rows are whole pixels apart.
    if (shown.width() < whole.width() - 1 || shown.height() < whole.height()) {
        return QStringLiteral("shows %1 x %2 px of the ink's %3 x %4")
            .arg(shown.width()).arg(shown.height()).arg(whole.width()).arg(whole.height());
    }
    return {};
}

// Never translated: the program's name, in the windows' title bars.
const QStringList kNames = {QStringLiteral("Tolvane")};

// English texts a language writes the same way. Only these may be left as
// they are; a language may still word them its own way.
const QHash<QString, QStringList> kSameWords = {
    {QStringLiteral("de"),
     {QStringLiteral("OK"), QStringLiteral("Name:"), QStringLiteral("Name"),
      QStringLiteral("Status:"), QStringLiteral("Status"), QStringLiteral("Host:"),
      QStringLiteral("Host"), QStringLiteral("Orange"), QStringLiteral("Magenta")}},
    {QStringLiteral("fr"),
     {QStringLiteral("OK"), QStringLiteral("Orange"), QStringLiteral("Magenta"),
      QStringLiteral("Olive")}},
    {QStringLiteral("es"), {QStringLiteral("OK"), QStringLiteral("Magenta")}},
    {QStringLiteral("it"),
     {QStringLiteral("OK"), QStringLiteral("Host:"), QStringLiteral("Host"),
      QStringLiteral("Magenta")}},
    {QStringLiteral("pt_BR"),
     {QStringLiteral("OK"), QStringLiteral("Status:"), QStringLiteral("Status"),
      QStringLiteral("Host:"), QStringLiteral("Host"), QStringLiteral("Magenta")}},
    {QStringLiteral("nl"),
     {QStringLiteral("OK"), QStringLiteral("Status:"), QStringLiteral("Status"),
      QStringLiteral("Host:"), QStringLiteral("Host"), QStringLiteral("Magenta")}},
    {QStringLiteral("pl"),
     {QStringLiteral("OK"), QStringLiteral("Status:"), QStringLiteral("Status"),
      QStringLiteral("Host:"), QStringLiteral("Host"), QStringLiteral("Magenta")}},
    {QStringLiteral("tr"), {QStringLiteral("OK")}},
    {QStringLiteral("uk"), {QStringLiteral("OK")}}, // as Qt's own dialogs have it
    {QStringLiteral("ja"), {QStringLiteral("OK")}},
};

} // namespace

class CaptionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { tolvane::languages::install(QLocale(QLocale::English)); }
    void captionsFit_data();
    void captionsFit();
    void noEnglishLeft_data();
    void noEnglishLeft();
    void glyphsWhole_data() { captionsFit_data(); }
    void glyphsWhole();
    void paneLinesWhole_data() { captionsFit_data(); }
    void paneLinesWhole();
    void rosterRowsWhole_data() { captionsFit_data(); }
    void rosterRowsWhole();
};

void CaptionsTest::initTestCase()
{
    registerFonts();
    // The window's own fonts, not stand-ins: the captions were fitted to them.
    QCOMPARE(QFontInfo(windowFont(QStringLiteral("Tahoma"), 9.75)).family(), QStringLiteral("Tahoma"));
    QVERIFY(QFontInfo(windowFont(QStringLiteral("Palatino Linotype"), 14.25, true))
                .family()
                .startsWith(QLatin1String("P052")));
}

void CaptionsTest::captionsFit_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : catalogues())
        QTest::newRow(qPrintable(language)) << language;
}

// Every caption of the main window, Port Settings and the password dialog fits
// its control at scale 1 in the window's fonts, with the glyphs the language
// needs (CJK ones from the fallback font), nothing cut and nothing elided.
void CaptionsTest::captionsFit()
{
    QFETCH(QString, language);
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    Windows windows;
    QStringList faults;
    int measured = 0;
    for (QWidget* window : windows.all()) {
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            QString text;
            if (auto* button = qobject_cast<QPushButton*>(control))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(control))
                text = label->text();
            else if (auto* box = qobject_cast<QCheckBox*>(control))
                text = box->text();
            if (text.isEmpty())
                continue;
            ++measured;
            const QString fault = captionFault(*window, *control, text, control->font());
            if (!fault.isEmpty())
                faults.append(fault);
        }
    }
    // The main window's 8 buttons and 9 captions, the dialogs' OK and Cancel,
    // the 4 captions and the check box of Port Settings, the password prompt
    // and its hint.
    QCOMPARE(measured, 8 + 9 + 2 * 2 + 4 + 1 + 1 + 1);
    // One line each: a failure message of its own would be cut short.
    for (const QString& fault : faults)
        qWarning("does not fit: %s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 captions do not fit").arg(faults.size())));
}

void CaptionsTest::noEnglishLeft_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : catalogues()) {
        if (language != QLatin1String("en"))
            QTest::newRow(qPrintable(language)) << language;
    }
}

// Each window opens with every text in the language: none is left as the
// English it was written in, but the words the language writes the same way.
void CaptionsTest::noEnglishLeft()
{
    QFETCH(QString, language);
    tolvane::languages::install(QLocale(QLocale::English));
    QMap<QString, QString> english;
    {
        Windows windows;
        english = shownTexts(windows);
    }
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    Windows windows;
    const QMap<QString, QString> translated = shownTexts(windows);
    QCOMPARE(translated.keys(), english.keys());

    const QStringList same = kSameWords.value(language);
    QStringList left;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (translated.value(it.key()) == it.value() && !kNames.contains(it.value())
            && !same.contains(it.value()))
            left.append(it.key() + QLatin1String(": ") + it.value());
    }
    for (const QString& text : left)
        qWarning("English left: %s", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1String(" / "))));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 texts left in English").arg(left.size())));
}

// Every caption, button and check box of the windows shows the whole ink of
// its text, accents and dots above capitals and descenders included.
void CaptionsTest::glyphsWhole()
{
    QFETCH(QString, language);
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    Windows windows;
    QStringList faults;
    for (QWidget* window : windows.all()) {
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            QString fault;
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                fault = button->text().isEmpty() ? QString() : cutInk(*button);
            else if (auto* label = qobject_cast<QLabel*>(control))
                fault = label->text().isEmpty() ? QString() : cutInk(*label);
            if (!fault.isEmpty())
                faults.append(window->objectName() + QLatin1Char('.') + control->objectName() + QLatin1String(": ") + fault);
        }
    }
    for (const QString& fault : faults)
        qWarning("cut: %s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 captions cut").arg(faults.size())));
}

// Lines that arrive in a pane show every glyph whole as soon as they are
// painted, not only when a scroll repaints them: what the screen got, line
// by line, is what a full repaint draws. Accented capitals, the language's
// own script, a free roster row's text and emoji.
void CaptionsTest::paneLinesWhole()
{
    QFETCH(QString, language);
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QStringList lines = {
        QStringLiteral("Ana: \u00c9tat \u00catre \u00c0 \u00c7a \u00c4\u00d6\u00dc \u00d1"),
        QStringLiteral("Bo: gjpqy \u0130lk \u00c7\u011e\u015e \u00c5"),
        QStringLiteral("Cy: ") + w.captionChat->text() + QLatin1Char(' ') + w.captionDrawing->text(),
        QStringLiteral("Di: ") + RosterNames::openRowText(),
        QStringLiteral("Ed: \U0001F389 \U0001F44D \u2764\uFE0F"),
    };
    // The transcript, which holds them all in view: a pane that scrolls keeps
    // the foot of a line gone out of view, which a full repaint leaves out.
    for (TextPane* pane : {w.txtDialog}) {
        for (const QString& line : lines) {
            pane->appendTranscriptLine(tolvane::ShownText::chatLine(line));
            QCoreApplication::processEvents();
        }
        QWidget* view = pane->viewport();
        const QRect place(view->mapTo(&w, QPoint(0, 0)), view->size());
        const QImage painted = w.screen()
                                   ->grabWindow(w.winId(), place.x(), place.y(), place.width(), place.height())
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32);
        const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(painted.size(), whole.size());
        const QRect differs = differing(painted, whole);
        QVERIFY2(differs.isNull(), qPrintable(pane->objectName() + QStringLiteral(": rows %1 to %2 differ from a full repaint")
                                                  .arg(differs.top()).arg(differs.bottom())));
    }
}

// Each row of the Members list shows its whole ink inside its band: a free
// row in the language, an accented name, and the language's own script.
void CaptionsTest::rosterRowsWhole()
{
    QFETCH(QString, language);
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    frmMain w;
    const QStringList rows = {RosterNames::openRowText(),
                              QStringLiteral("\u00c9tat \u0130lk gjpq|()"), w.captionMembers->text()};
    QStringListModel model(rows);
    w.lstConnections->setModel(&model);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* view = w.lstConnections->viewport();
    const QImage with = picture(*view);
    model.setStringList(QStringList(rows.size(), QString()));
    const QImage without = picture(*view);
    const qreal ratio = with.devicePixelRatio();
    QStringList faults;
    for (int i = 0; i < rows.size(); ++i) {
        const QRect band = w.lstConnections->visualRect(model.index(i));
        const QRect pixels(band.topLeft() * ratio, band.size() * ratio);
        const QRect shown = differing(with.copy(pixels), without.copy(pixels));
        const QRect whole = freeInk(rows[i], w.lstConnections->font(), Qt::AlignLeft, 100000,
                                    ratio, w.lstConnections->layoutDirection());
        if (shown.width() < whole.width() - 1 || shown.height() < whole.height())
            faults << QStringLiteral("row %1 \"%2\" shows %3 x %4 px of the ink's %5 x %6")
                          .arg(i).arg(rows[i]).arg(shown.width()).arg(shown.height())
                          .arg(whole.width()).arg(whole.height());
    }
    for (const QString& fault : faults)
        qWarning("cut: %s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 rows cut").arg(faults.size())));
}

QTEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
