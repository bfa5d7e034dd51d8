#include "features/WindowLayout.h"

#include <QLabel>
#include <QPixmap>

QLabel* addDialogBackground(QWidget& dialog)
{
    auto* image = new QLabel(&dialog);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QPixmap(QStringLiteral(":/assets/background.png")));
    image->setScaledContents(true);
    image->setGeometry(twips(-240, 0, 4845, dialog.height() * 15 + 90));
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->lower();
    return image;
}
