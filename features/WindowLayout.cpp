/*
 * Builds the shared parts of dialogs and adjusts where a window and its controls sit. What it
 * creates is parented to the window passed in, which therefore owns and deletes it. The backdrop
 * and the centring work as event filters on that window and let its events through. Mirroring is a
 * single pass over the direct children present at the time, so it comes after the controls are
 * placed.
 */
#include "features/WindowLayout.h"

#include "features/Fonts.h"

#include <QEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

// The gradient reaches 240 twips past the dialog's left edge, 45 past its
// right and 90 past its foot, as the dialogs were drawn.
class DialogBackground : public QLabel {
public:
    explicit DialogBackground(QWidget& dialog)
        : QLabel(&dialog)
    {
        setObjectName(QStringLiteral("Image1"));
        setPixmap(QPixmap(QStringLiteral(":/assets/background.png")));
        setScaledContents(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fit();
        lower();
        // Qt updates a widget's size before it sends Resize, so fit() already reads the new size
        // in the filter.
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit()
    {
        const QSize size = parentWidget()->size();
        // Pixels go back to twips here: a dialog 300 px wide gives 4785 twips, so the label runs
        // from -16 to 303 px, 3 px past the right edge.
        setGeometry(twips(-240, 0, size.width() * 15 + 285, size.height() * 15 + 90));
    }
};

class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget& window)
        : QObject(&window)
    {
        window.installEventFilter(this);
    }

protected:
    // A widget's Show comes before its platform window is mapped.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || event->type() != QEvent::Show)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (QScreen* s = window->screen())
            window->move(s->availableGeometry().center() - window->rect().center());
        // Removed at once because deleteLater() acts only back in the event loop, and a second
        // show before then would centre again. A plain delete would destroy the object while its
        // own filter runs.
        window->removeEventFilter(this);
        deleteLater();
        return false;
    }
};

} // namespace

Qt::WindowFlags dialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

QLabel* addDialogBackground(QWidget& dialog)
{
    return new DialogBackground(dialog);
}

QLabel* addDialogCaption(QWidget& dialog, const char* name, const QString& text)
{
    auto* caption = new QLabel(text, &dialog);
    caption->setObjectName(QLatin1String(name));
    caption->setFont(windowFont(QStringLiteral("Tahoma"), 9.75));
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(pal);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    return caption;
}

void mirrorForDirection(QWidget& window)
{
    if (window.layoutDirection() != Qt::RightToLeft)
        return;
    const int width = window.width();
    const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // A child window's position is in screen coordinates, so mirroring within this window
        // would misplace it.
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        // In a window 300 px wide, a control at x 20 and 81 px wide moves to 199; a second call
        // would move it back.
        child->move(width - place.x() - place.width(), place.y());
    }
}

std::pair<QPushButton*, QPushButton*> addOkCancel(QWidget& dialog, int top)
{
    //: Dialog button, 81 x 33 px, Tahoma 8.25 pt.
    auto* ok = new QPushButton(QCoreApplication::translate("WindowLayout", "OK"), &dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(twips(1800, top, 1215, 495));
    ok->setDefault(true);
    //: Dialog button, 81 x 33 px, Tahoma 8.25 pt.
    auto* cancel = new QPushButton(QCoreApplication::translate("WindowLayout", "Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setGeometry(twips(3240, top, 1215, 495));
    return {ok, cancel};
}

void centreOnFirstShow(QWidget& window)
{
    new FirstShowCentring(window);
}
