#include "app/TopLevelWindows.h"

#include "app/FocusMark.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kGrown = Qt::WindowMaximized | Qt::WindowFullScreen;
constexpr Qt::WindowFlags kMinMax =
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint;
// The size a fixed window gave up while it is grown, to be taken back.
const char kFixedSize[] = "tolvaneFixedSize";
const char kWatched[] = "tolvaneStatesWatched";

// A modal dialog put out of sight would leave the windows it blocks with
// nothing to click, and a Wayland client cannot bring a minimised window
// back: the dialog is put away as Esc would, its safe answer.
void putAwayIfModal(QWidget* window)
{
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || !dialog->isModal())
        return;
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Qt's own dialogs and message boxes mark their focused control well
// themselves, on their plain background; the program's own windows, on their
// gradient, take a ring.
bool drawsItsOwnFocus(const QWidget* window)
{
    return window->inherits("QMessageBox") || window->inherits("QFileDialog")
        || window->inherits("QInputDialog") || window->inherits("QColorDialog")
        || window->inherits("QFontDialog") || window->inherits("QProgressDialog")
        || window->inherits("QErrorMessage");
}

// After a dialog ends, the keyboard goes back to the window it belonged to.
// A window system that hands the keyboard on by itself has done so already;
// one that does not (Weston, after a minimised dialog) leaves no window of the
// program with it, and a click would be needed before typing reached anything.
void giveKeyboardBack(QWidget* dialog)
{
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || (owner->windowState() & Qt::WindowMinimized))
        return;
    const auto lost = [owner = QPointer<QWidget>(owner)] {
        return owner && owner->isVisible() && !QApplication::activeModalWidget()
            && !QApplication::activeWindow();
    };
    // A Wayland client may only ask to be activated with a token the
    // compositor gave it; a compositor without that protocol (Weston) may
    // leave the keyboard nowhere after a minimised dialog, until a click.
    QTimer::singleShot(0, owner, [owner = QPointer<QWidget>(owner), lost] {
        if (lost())
            owner->activateWindow();
    });
}

bool isTopLevelWindow(QObject* object)
{
    if (!object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// Lets a window of fixed size take whatever size the window system gives it
// while grown; notes the size it gives up.
void giveWay(QWidget* window)
{
    if (!window->property(kFixedSize).isValid()) {
        if (window->minimumSize() != window->maximumSize())
            return; // not of fixed size: it may grow
        window->setProperty(kFixedSize, window->maximumSize());
    }
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace

void TopLevelWindows::install()
{
    static QPointer<TopLevelWindows> installed;
    if (installed || !qApp)
        return;
    installed = new TopLevelWindows(qApp);
    qApp->installEventFilter(installed);
}

TopLevelWindows::TopLevelWindows(QObject* parent)
    : QObject(parent)
{
}

bool TopLevelWindows::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (isTopLevelWindow(watched))
            polish(static_cast<QWidget*>(watched));
        break;
    case QEvent::Show:
        if (isTopLevelWindow(watched))
            shown(static_cast<QWidget*>(watched));
        break;
    case QEvent::WindowStateChange:
        if (isTopLevelWindow(watched))
            stateChanged(static_cast<QWidget*>(watched));
        break;
    case QEvent::Hide:
        if (isTopLevelWindow(watched) && qobject_cast<QDialog*>(watched))
            giveKeyboardBack(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return false;
}

void TopLevelWindows::polish(QWidget* window)
{
    // Polished after its platform window is made and before that is first
    // mapped, so the window system never sees the buttons. setWindowFlags()
    // would make the platform window anew in the middle of showing it: the
    // widget and its platform window are told each on its own.
    if (qobject_cast<QDialog*>(window) && (window->windowFlags() & kMinMax)) {
        const Qt::WindowFlags flags =
            (window->windowFlags() & ~kMinMax) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        window->overrideWindowFlags(flags);
        if (QWindow* handle = window->windowHandle())
            handle->setFlags(flags);
    }
    if (!drawsItsOwnFocus(window) && !window->findChild<FocusMark*>(QString(), Qt::FindDirectChildrenOnly))
        new FocusMark(window);
}

void TopLevelWindows::shown(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!handle || handle->property(kWatched).toBool())
        return;
    handle->setProperty(kWatched, true);
    // Emitted as soon as anyone asks, before the compositor answers: the
    // window must be free to take the maximised size when the answer comes.
    // On Wayland it is also the only word of a minimise: the compositor
    // never reports one back.
    connect(handle, &QWindow::windowStateChanged, window,
            [window = QPointer<QWidget>(window)](Qt::WindowState state) {
                if (!window)
                    return;
                if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen)
                    giveWay(window);
                else if (state == Qt::WindowMinimized)
                    putAwayIfModal(window);
            });
}

void TopLevelWindows::stateChanged(QWidget* window)
{
    const Qt::WindowStates states = window->windowState();
    if (states & kGrown) {
        giveWay(window);
        if (!window->property(kFixedSize).isValid())
            return;
        // Asked of the platform window directly, so the fixed size comes back
        // only once the compositor has confirmed the restore.
        QTimer::singleShot(0, window, [window] {
            if (QWindow* handle = window->windowHandle())
                handle->setWindowStates(handle->windowStates() & ~kGrown);
        });
    } else if (const QVariant fixed = window->property(kFixedSize); fixed.isValid()) {
        window->setProperty(kFixedSize, QVariant());
        window->setFixedSize(fixed.toSize());
    }

    if (states & Qt::WindowMinimized)
        putAwayIfModal(window);
}
