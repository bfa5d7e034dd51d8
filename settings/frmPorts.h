#pragma once

#include "settings/Preferences.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Port Settings dialog: shows the settings and the room password and,
// on OK, stores them and has the caller add the connection slots a larger room
// needs. Made anew each time it is shown, so it always opens with the current
// settings. The password lives outside Settings, whose fields go to the
// preferences file: the caller lends it for the dialog's life (nullptr: the
// box opens empty and OK stores nothing from it).
class frmPorts : public QDialog {
    Q_OBJECT
public:
    frmPorts(tolvane::Settings& settings, std::function<void(qint16 newMax)> createMissingSlots,
             QWidget* parent = nullptr, QString* roomPassword = nullptr);

    QLineEdit* txtFirstLocalPort = nullptr;
    QLineEdit* txtFirstRemotePort = nullptr;
    QLineEdit* txtMaxConnections = nullptr;
    QLineEdit* txtRoomPassword = nullptr; // masked; empty for an open room
    QCheckBox* chkShowEarlier = nullptr;  // newcomers get the recent talk
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* captionFirstLocalPort = nullptr;
    QLabel* captionMaxConnections = nullptr;
    QLabel* captionFirstRemotePort = nullptr;
    QLabel* captionRoomPassword = nullptr;
    QLabel* background = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void load();
    void takeValues();

    tolvane::Settings& m_settings;
    std::function<void(qint16)> m_createMissingSlots;
    QString* m_roomPassword = nullptr;
};
