#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password of a private room the user is joining: a masked box,
// OK and Cancel, in the look of Port Settings.
class frmPassword : public QDialog {
    Q_OBJECT
public:
    // In the language of the translators installed when called.
    static QString prompt();

    explicit frmPassword(QWidget* parent = nullptr);

    // Opens the dialog window-modal over parent without a nested event loop
    // (the caller may be a socket handler) and hands answer the password once
    // the dialog is put away: empty on Cancel, Esc or close (OK is
    // disabled while the box is empty). answer is called exactly once, unless context (when given) is
    // destroyed first or the dialog goes unanswered with its parent. Returns
    // the open dialog, which deletes itself once put away.
    static frmPassword* ask(QWidget* parent, QObject* context,
                            std::function<void(const QString& password)> answer);

    // The answer: the box's text once OK was taken, else empty.
    QString password() const;

    QLabel* lblPrompt = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    // Why OK is disabled, shown while the box is empty.
    QLabel* lblHint = nullptr;
    QLabel* background = nullptr;

private:
    void buildControls();
    void takeValue();
};
