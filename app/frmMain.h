#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class Announcer;
class DrawingBoard;
class MessageBox;
class Palette;
class TextPane;

// The main window: every control of the room, placed in twips (15 to a pixel)
// on a fixed 700 x 523 client area.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    TextPane* txtDialog = nullptr;
    TextPane* txtStatus = nullptr;
    MessageBox* txtMessage = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtIP = nullptr;
    QListView* lstConnections = nullptr;
    QLabel* lblHost = nullptr;
    // Beside the Comment box while what is typed there goes to one person only.
    QLabel* lblWhisper = nullptr;

    QPushButton* cmdPorts = nullptr;
    QPushButton* cmdHost = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdDisconnect = nullptr;
    QPushButton* cmdKick = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdClearDraw = nullptr;

    DrawingBoard* picDraw = nullptr;
    Palette* picSelColor = nullptr;
    // Tells screen readers of new lines in the panes.
    Announcer* announcer = nullptr;

    QLabel* captionName = nullptr;
    QLabel* captionConnectTo = nullptr;
    QLabel* captionChat = nullptr;
    QLabel* captionComment = nullptr;
    QLabel* captionMembers = nullptr;
    QLabel* captionHost = nullptr;
    QLabel* captionDrawing = nullptr;
    QLabel* captionExit = nullptr;
    QLabel* captionStatus = nullptr;
    QLabel* exitPicture = nullptr;
    QLabel* background = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void applyTabOrder();
    void nameForScreenReaders();

    bool m_shownOnce = false;
};
