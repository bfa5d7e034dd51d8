#include "features/WindowLayout.h"

#include "features/Fonts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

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
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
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
