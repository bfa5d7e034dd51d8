#include "settings/frmPorts.h"

#include "features/Dialogs.h"
#include "features/Fonts.h"
#include "features/WindowLayout.h"
#include "protocol/NumberText.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <tuple>

namespace {
// The settings' names: in the message that refuses a value, and for screen readers.
const char* const kFirstLocalPort = QT_TRANSLATE_NOOP("frmPorts", "First Local Port");
const char* const kFirstRemotePort = QT_TRANSLATE_NOOP("frmPorts", "First Remote Port");
const char* const kMaxConnections = QT_TRANSLATE_NOOP("frmPorts", "Maximum Connections");
} // namespace

frmPorts::frmPorts(tolvane::Settings& settings,
                   std::function<void(qint16 newMax)> createMissingSlots, QWidget* parent,
                   QString* roomPassword)
    : QDialog(parent, dialogFlags())
    , m_settings(settings)
    , m_createMissingSlots(std::move(createMissingSlots))
    , m_roomPassword(roomPassword)
{
    buildControls();
    load();
}

void frmPorts::buildControls()
{
    setObjectName(QStringLiteral("frmPorts"));
    //: Title of the dialog the Port Settings button opens.
    setWindowTitle(tr("Port Settings"));
    setModal(true);
    setFixedSize(twips(0, 0, 4560, 3930).size());
    setFont(controlFont());

    background = addDialogBackground(*this);

    // Right-aligned captions that size themselves: the right edge stays put
    // beside the box, whatever width the caption takes in the font at hand.
    auto label = [this](const char* name, const QString& caption, QRect place) {
        auto* l = addDialogCaption(*this, name, caption);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->adjustSize();
        l->move(place.right() + 1 - l->width(), place.top());
        return l;
    };
    auto box = [this](const char* name, QRect place) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(place);
        return e;
    };

    //: Right-aligned caption left of its box: at most 154 px in Tahoma 9.75 pt.
    captionFirstLocalPort = label("Label1", tr("First Local Port:"), twips(960, 120, 1350, 240));
    txtFirstLocalPort = box("txtFirstLocalPort", twips(2400, 120, 2055, 405));
    //: Right-aligned caption left of its box: at most 153 px in Tahoma 9.75 pt.
    captionFirstRemotePort = label("Label3", tr("First Remote Port:"), twips(720, 720, 1575, 240));
    txtFirstRemotePort = box("txtFirstRemotePort", twips(2400, 720, 2055, 405));
    //: Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.
    captionMaxConnections = label("Label2", tr("Maximum Connections:"), twips(240, 1320, 1995, 240));
    txtMaxConnections = box("txtMaxConnections", twips(2400, 1320, 2055, 405));
    //: Right-aligned caption left of its box: at most 149 px in Tahoma 9.75 pt.
    captionRoomPassword = label("Label4", tr("Room Password:"), twips(240, 1920, 1995, 240));
    txtRoomPassword = box("txtRoomPassword", twips(2400, 1920, 2055, 405));
    // Masked; Qt also keeps it from the clipboard and the input method's memory.
    txtRoomPassword->setEchoMode(QLineEdit::Password);
    // A row of its own under the boxes, its caption in the captions' white
    // and face; the whole row takes the click.
    chkShowEarlier = new QCheckBox(tr("Show newcomers the last 100 lines"), this);
    chkShowEarlier->setObjectName(QStringLiteral("chkShowEarlier"));
    chkShowEarlier->setFont(captionRoomPassword->font());
    chkShowEarlier->setPalette(captionRoomPassword->palette());
    chkShowEarlier->setGeometry(twips(240, 2520, 4215, 405));

    std::tie(cmdOK, cmdCancel) = addOkCancel(*this, 3240);
    mirrorForDirection(*this);
    centreOnFirstShow(*this);

    background->lower();

    // A screen reader speaks each caption with its box; the box's own name is
    // the caption without its colon, written apart as languages set colons apart.
    const QList<std::tuple<QLabel*, QLineEdit*, QString>> captions = {
        {captionFirstLocalPort, txtFirstLocalPort, tr(kFirstLocalPort)},
        {captionFirstRemotePort, txtFirstRemotePort, tr(kFirstRemotePort)},
        {captionMaxConnections, txtMaxConnections, tr(kMaxConnections)},
        {captionRoomPassword, txtRoomPassword, tr("Room Password")}};
    for (const auto& [caption, box, name] : captions) {
        caption->setBuddy(box);
        box->setAccessibleName(name);
    }

    QWidget::setTabOrder(cmdOK, cmdCancel);
    QWidget::setTabOrder(cmdCancel, txtFirstLocalPort);
    QWidget::setTabOrder(txtFirstLocalPort, txtFirstRemotePort);
    QWidget::setTabOrder(txtFirstRemotePort, txtMaxConnections);
    QWidget::setTabOrder(txtMaxConnections, txtRoomPassword);
    QWidget::setTabOrder(txtRoomPassword, chkShowEarlier);
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmPorts::takeValues);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPorts::load()
{
    txtFirstLocalPort->setText(tolvane::decimalText(m_settings.lFirstLocalPort));
    txtFirstRemotePort->setText(tolvane::decimalText(m_settings.lFirstRemotePort));
    txtMaxConnections->setText(tolvane::decimalText(m_settings.iMaxConnections));
    if (m_roomPassword)
        txtRoomPassword->setText(*m_roomPassword);
    chkShowEarlier->setChecked(m_settings.bShowEarlier);
}

void frmPorts::takeValues()
{
    struct Entry {
        QLineEdit* box;
        const char* name;
        tolvane::IntWidth width;
        std::optional<qint32> value;
    };
    Entry entries[] = {
        {txtFirstLocalPort, kFirstLocalPort, tolvane::IntWidth::Bits32, {}},
        {txtFirstRemotePort, kFirstRemotePort, tolvane::IntWidth::Bits32, {}},
        {txtMaxConnections, kMaxConnections, tolvane::IntWidth::Bits16, {}},
    };

    // Every entry is checked before any is stored, so a bad one leaves all
    // three settings and the password as they were.
    for (Entry& e : entries) {
        e.value = tolvane::parseNumber(e.box->text(), e.width);
        if (e.value)
            continue;
        const bool narrow = e.width == tolvane::IntWidth::Bits16;
        // Any 16-bit number is taken for the maximum, but below 1 the room
        // has no place for a member: the message offers the numbers that work.
        const qint64 low = narrow ? 1 : std::numeric_limits<qint32>::min();
        const qint64 high = narrow ? std::numeric_limits<qint16>::max()
                                   : std::numeric_limits<qint32>::max();
        // The box that says why opens over the dialog; the bad entry takes the
        // keyboard once it is put away.
        QLineEdit* bad = e.box;
        openWindowModal(messageBox(this, QMessageBox::Warning,
                                   //: %1 is a setting's name, %2 and %3 the lowest and highest numbers.
                                   tr("%1 must be a whole number from %2 to %3.")
                                       .arg(tr(e.name))
                                       .arg(low)
                                       .arg(high),
                                   QMessageBox::Ok),
                        this, [bad](int) {
                            bad->setFocus();
                            bad->selectAll();
                        });
        return;
    }

    m_settings.lFirstLocalPort = *entries[0].value;
    m_settings.lFirstRemotePort = *entries[1].value;
    m_settings.iMaxConnections = qint16(*entries[2].value);
    m_settings.bShowEarlier = chkShowEarlier->isChecked();
    if (m_roomPassword)
        *m_roomPassword = txtRoomPassword->text();
    if (m_createMissingSlots)
        m_createMissingSlots(m_settings.iMaxConnections);
    accept();
}

void frmPorts::keyPressEvent(QKeyEvent* event)
{
    // Esc goes through the Cancel button, like a click on it.
    if (event->matches(QKeySequence::Cancel)) {
        cmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
