#include "app/frmMain.h"

#include "app/ContextMenuKey.h"
#include "app/SaveAsAction.h"
#include "features/Accessibility.h"
#include "features/Announcer.h"
#include "features/AppTitle.h"
#include "features/Fonts.h"
#include "features/DrawingBoard.h"
#include "features/MessageBox.h"
#include "features/Palette.h"
#include "features/PeerText.h"
#include "features/SaveFile.h"
#include "features/TextPane.h"
#include "features/WindowLayout.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>

namespace {

QFont tahoma(qreal points, bool bold = false)
{
    return windowFont(QStringLiteral("Tahoma"), points, bold);
}

// A screen reader takes the main window for what it is, an application's
// window (a frame), not a filler inside one; and the board for a picture
// (a graphic with its name), which readers show rather than skip.
QAccessibleInterface* frameRole(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("frmMain"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("DrawingBoard"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

const QColor kButtonGrey(192, 192, 192);
const QSize kClientSize = twips(0, 0, 10500, 7845).size();

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                  | Qt::CustomizeWindowHint)
{
    installAccessibleFactory(frameRole);
    buildControls();
}

void frmMain::buildControls()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(appTitle());
    setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    // The window keeps its taskbar entry: without one, a minimised window
    // cannot be brought back on most Linux desktops.
    setFixedSize(kClientSize);
    setFont(controlFont());
    setCursor(QCursor(QPixmap(QStringLiteral(":/assets/hand.png")), 7, 7));

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    auto picture = [this](const char* name, const QString& file, QRect place) {
        auto* pic = new QLabel(this);
        pic->setObjectName(QLatin1String(name));
        pic->setPixmap(QPixmap(file));
        pic->setScaledContents(true);
        pic->setGeometry(place);
        pic->setAttribute(Qt::WA_TransparentForMouseEvents);
        return pic;
    };
    auto label = [this](const char* name, const QString& caption, QRect place, qreal points) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setFont(tahoma(points));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->move(place.topLeft());
        l->adjustSize();
        return l;
    };
    auto button = [this](const char* name, const QString& caption, QRect place,
                         const QColor& colour, const QFont& font) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(place);
        b->setFont(font);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, colour);
        pal.setColor(QPalette::ButtonText, Qt::black);
        b->setPalette(pal);
        b->setCursor(Qt::ArrowCursor);
        return b;
    };
    auto lineBox = [this](const char* name, QRect place) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(place);
        e->setFont(tahoma(9.75));
        e->setTextMargins(0, 0, 0, 0);
        return e;
    };
    auto pane = [this](const char* name, QRect place) {
        auto* t = new TextPane(this);
        t->setObjectName(QLatin1String(name));
        t->setGeometry(place);
        t->setCursor(Qt::ArrowCursor); // the scroll bar; the text keeps its I-beam
        return t;
    };

    // Beneath everything: the gradient that covers the whole client area.
    background = picture("Image2", QStringLiteral(":/assets/background.png"),
                     twips(-120, 0, 10725, 10140));

    //: Caption over the chat transcript; at most 115 px in Tahoma 12 pt.
    captionChat = label("Label3", tr("CHAT WINDOW"), twips(120, 120, 1725, 285), 12);
    txtDialog = pane("txtDialog", twips(120, 480, 6495, 3735));
    //: Caption of the name box; at most 48 px in Tahoma 9.75 pt (the box starts there).
    captionName = label("Label1", tr("Name:"), twips(120, 4320, 570, 240), 9.75);
    txtName = lineBox("txtName", twips(840, 4320, 2775, 285));
    //: Caption of the host address box; at most 72 px in Tahoma 9.75 pt.
    captionConnectTo = label("Label2", tr("Connect to:"), twips(120, 4680, 990, 240), 9.75);
    txtIP = lineBox("txtIP", twips(1200, 4680, 2415, 285));
    //: Button, 73 x 19 px, Tahoma 8.25 pt; opens the Port Settings dialog.
    cmdPorts = button("cmdPorts", tr("Port Settings"), twips(2520, 5040, 1095, 285),
                      kButtonGrey, controlFont());
    //: Caption before the host's name; at most 48 px in Tahoma 9.75 pt.
    captionHost = label("Label6", tr("Host:"), twips(120, 5400, 450, 240), 9.75);

    lblHost = new QLabel(this);
    lblHost->setObjectName(QStringLiteral("lblHost"));
    lblHost->setGeometry(twips(840, 5400, 2760, 300));
    lblHost->setFont(tahoma(9.75));
    lblHost->setTextFormat(Qt::PlainText); // a peer's name, never markup
    lblHost->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblHost->setLineWidth(1);
    {
        QPalette pal = lblHost->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Base));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
        lblHost->setPalette(pal);
    }
    lblHost->setAutoFillBackground(true);
    lblHost->setAttribute(Qt::WA_TransparentForMouseEvents);

    //: Button (verb: host a room), 81 x 25 px, Tahoma 8.25 pt.
    cmdHost = button("cmdHost", tr("Host"), twips(120, 5760, 1215, 375),
                     kButtonGrey, controlFont());
    //: Button (join the room at the address), 81 x 25 px, Tahoma 8.25 pt.
    cmdConnect = button("cmdConnect", tr("Connect"), twips(1320, 5760, 1215, 375),
                        kButtonGrey, controlFont());
    //: Button (leave the room, or stop hosting), 81 x 25 px, Tahoma 8.25 pt.
    cmdDisconnect = button("cmdDisconnect", tr("Disconnect"),
                           twips(2520, 5760, 1215, 375), kButtonGrey, controlFont());
    //: Caption over the status log; at most 241 px in Tahoma 9.75 pt.
    captionStatus = label("Label9", tr("Status:"), twips(120, 6240, 615, 240), 9.75);
    txtStatus = pane("txtStatus", twips(120, 6600, 3615, 1125));
    //: Caption over the list of the room's members; at most 185 px in Tahoma 9.75 pt.
    captionMembers = label("Label5", tr("Members:"), twips(3840, 4320, 870, 240), 9.75);

    lstConnections = new QListView(this);
    lstConnections->setObjectName(QStringLiteral("lstConnections"));
    lstConnections->setGeometry(twips(3840, 4680, 2775, 2190));
    lstConnections->setFont(tahoma(9.75));
    lstConnections->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstConnections->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstConnections->setUniformItemSizes(true);
    lstConnections->setItemDelegate(new RosterRowDelegate(lstConnections));
    lstConnections->setCursor(Qt::ArrowCursor);

    //: Button (the host removes the selected members), 81 x 41 px, Tahoma 9.75 pt bold.
    cmdKick = button("cmdKick", tr("Kick"), twips(3840, 7080, 1215, 615),
                     kButtonGrey, tahoma(9.75, true));
    cmdKick->hide();
    //: Button (redraws the member list), 81 x 41 px, Tahoma 9.75 pt bold.
    Command1 = button("Command1", tr("Refresh"), twips(5400, 7080, 1215, 615),
                      kButtonGrey, tahoma(9.75, true));

    //: Caption over the drawing board; at most 224 px in Tahoma 9.75 pt (EXIT sits right of it).
    captionDrawing = label("Label7", tr("IDLE DRAWING MODE:"), twips(6720, 480, 1920, 240),
                   9.75);
    picDraw = new DrawingBoard(this);
    picDraw->setObjectName(QStringLiteral("picDraw"));
    picDraw->setGeometry(twips(6720, 840, 3615, 2895));
    picDraw->setFont(tahoma(9.75));

    picSelColor = new Palette(this);
    picSelColor->setObjectName(QStringLiteral("picSelColor"));

    //: Button (clears the drawing board), 48 x 49 px, Tahoma 8.25 pt.
    cmdClearDraw = button("cmdClearDraw", tr("Clear"), twips(9615, 3720, 725, 735),
                          kButtonGrey, controlFont());
    //: Caption of the box where a chat line is typed; at most 241 px in Tahoma 9.75 pt.
    captionComment = label("Label4", tr("Comment:"), twips(6720, 4560, 900, 240), 9.75);
    // Right of the caption, up to the box's far edge, clear of its focus mark.
    lblWhisper = label("lblWhisper", QString(), twips(7680, 4545, 2655, 225), 9.75);
    lblWhisper->setTextFormat(Qt::PlainText); // holds a peer's name
    lblWhisper->setGeometry(twips(7680, 4545, 2655, 225));
    lblWhisper->hide();

    txtMessage = new MessageBox(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setGeometry(twips(6720, 4800, 3615, 2175));
    txtMessage->setCursor(Qt::ArrowCursor); // the scroll bar; the text keeps its I-beam

    //: Button (sends the chat line), 241 x 41 px, Palatino Linotype 14.25 pt bold.
    cmdSend = button("cmdSend", tr("Send"), twips(6720, 7080, 3615, 615),
                     QColor(224, 224, 224),
                     windowFont(QStringLiteral("Palatino Linotype"), 14.25, true));

    exitPicture = picture("Image1", QStringLiteral(":/assets/exit.png"), twips(9960, 0, 600, 420));
    //: Caption under the exit picture in the window's corner; at most 28 px in Tahoma 9.75 pt.
    captionExit = label("Label8", tr("EXIT"), twips(10080, 480, 405, 240), 9.75);

    announcer = new Announcer(this);
    txtDialog->setAnnouncer(announcer);
    txtStatus->setAnnouncer(announcer);

    background->lower();
    applyTabOrder();
    nameForScreenReaders();
    mirrorForDirection(*this);
    centreOnFirstShow(*this);
    new ContextMenuKey(this);
    // The features make what is saved; the window asks where and reports.
    auto* savePicture = new SaveAsAction(
        //: The board's context menu.
        QCoreApplication::translate("DrawingBoard", "&Save Picture As\u2026"), [this] { return picDraw->pictureOffer(); }, picDraw);
    savePicture->setObjectName(QStringLiteral("savePicture"));
    picDraw->addAction(savePicture);
    auto* saveTranscript = new SaveAsAction(
        //: The chat transcript's context menu.
        QCoreApplication::translate("SaveTranscriptAction", "&Save Transcript As\u2026"), [this] { return transcriptOffer(*txtDialog); }, txtDialog);
    saveTranscript->setObjectName(QStringLiteral("saveTranscript"));
    txtDialog->addAction(saveTranscript);
    txtMessage->setFocus();
}

void frmMain::nameForScreenReaders()
{
    // The captions label their boxes; a screen reader speaks a caption with
    // its box, and the names below stand in where the caption is not a name.
    captionName->setBuddy(txtName);
    captionConnectTo->setBuddy(txtIP);
    captionComment->setBuddy(txtMessage);
    captionMembers->setBuddy(lstConnections);
    captionStatus->setBuddy(txtStatus);
    captionChat->setBuddy(txtDialog);
    captionDrawing->setBuddy(picDraw);
    txtName->setAccessibleName(tr("Name"));
    txtIP->setAccessibleName(tr("Connect to"));
    txtMessage->setAccessibleName(tr("Comment"));
    txtDialog->setAccessibleName(tr("Chat transcript"));
    txtStatus->setAccessibleName(tr("Status"));
    lstConnections->setAccessibleName(tr("Members"));
    //: Screen reader name of the box that shows the host's name (noun).
    lblHost->setAccessibleName(tr("Host", "noun"));
    picDraw->setAccessibleName(tr("Drawing board"));
}

void frmMain::applyTabOrder()
{
    QList<QWidget*> order = {txtMessage, cmdClearDraw, cmdSend, txtDialog, picDraw};
    for (int i : {3, 2, 0, 1, 6, 7, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15})
        order.append(picSelColor->swatch(i));
    order.append({cmdPorts, lstConnections, cmdKick, txtName, txtIP, cmdDisconnect, cmdConnect,
                  cmdHost, txtStatus, Command1});
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    txtMessage->setFocus();
}
