#include "app/Fonts.h"
#include "app/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    registerFonts();

    frmMain window;
    window.show();
    return app.exec();
}
