#include "app/frmPassword.h"

#include "features/AppTitle.h"
#include "features/Dialogs.h"
#include "features/Fonts.h"
#include "features/WindowLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>
#include <utility>

QString frmPassword::prompt()
{
    //: The password dialog's caption, one line of at most 289 px in Tahoma 9.75 pt.
    return tr("This room needs a password.");
}

frmPassword::frmPassword(QWidget* parent)
    : QDialog(parent, dialogFlags())
{
    buildControls();
}

void frmPassword::buildControls()
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(appTitle());
    setModal(true);
    setFixedSize(twips(0, 0, 4560, 1740).size());
    setFont(controlFont());

    background = addDialogBackground(*this);

    lblPrompt = addDialogCaption(*this, "lblPrompt", prompt());
    lblPrompt->setGeometry(twips(120, 120, 4335, 300));

    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setGeometry(twips(120, 480, 4335, 405));
    txtPassword->setEchoMode(QLineEdit::Password);
    // The prompt is the box's caption for a screen reader; the name is the
    // box's own, as in Port Settings.
    lblPrompt->setBuddy(txtPassword);
    txtPassword->setAccessibleName(tr("Room Password"));

    std::tie(cmdOK, cmdCancel) = addOkCancel(*this, 1080);

    // OK stays disabled while the box is empty (an empty password joins
    // nothing); the hint beside it says so, and a screen reader hears it with OK.
    lblHint = addDialogCaption(*this, "lblHint", tr("Type the password to enable OK."));
    lblHint->setFont(controlFont());
    lblHint->setWordWrap(true);
    lblHint->setGeometry(twips(120, 1080, 1620, 495));
    lblHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mirrorForDirection(*this);
    const auto showWhetherTyped = [this] {
        const bool typed = !txtPassword->text().isEmpty();
        cmdOK->setEnabled(typed);
        lblHint->setVisible(!typed);
        cmdOK->setAccessibleDescription(typed ? QString() : lblHint->text());
    };
    connect(txtPassword, &QLineEdit::textChanged, this, showWhetherTyped);
    showWhetherTyped();

    background->lower();

    QWidget::setTabOrder(txtPassword, cmdOK);
    QWidget::setTabOrder(cmdOK, cmdCancel);
    txtPassword->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmPassword::takeValue);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPassword::takeValue()
{
    // OK is disabled while the box is empty; a click that slips through
    // anyway takes nothing.
    if (!txtPassword->text().isEmpty())
        accept();
}

QString frmPassword::password() const
{
    return result() == QDialog::Accepted ? txtPassword->text() : QString();
}

frmPassword* frmPassword::ask(QWidget* parent, QObject* context,
                              std::function<void(const QString& password)> answer)
{
    auto* dialog = new frmPassword(parent);
    openWindowModal(dialog, context,
                    [dialog, answer = std::move(answer)](int) { answer(dialog->password()); });
    return dialog;
}
