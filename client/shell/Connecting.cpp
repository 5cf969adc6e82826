#include "client/shell/Connecting.h"

#include "client/shell/ConnectAnimation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

TConnectingForm::TConnectingForm(const QString& connection, QWidget* parent)
    : QDialog(parent)
    , Animate(new TConnectAnimation(this))
    , BitBtn1(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"ConnectingForm"_s);
    setWindowTitle(CaptionFor(connection));
    // A title bar without the close, minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    setFixedSize(FormWidth, FormHeight);
    Animate->setGeometry(8, 4, FormWidth - 16, 50);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setGeometry((FormWidth - 75) / 2, 60, 75, 27);
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TConnectingForm::CancelRequested);
}

TConnectingForm::~TConnectingForm() = default;

QString TConnectingForm::CaptionFor(const QString& connection)
{
    return u"Connecting to "_s + connection;
}

void TConnectingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen even when the (hidden) main window owns it.
    if (const QScreen* shown = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    Animate->Play();
}

void TConnectingForm::hideEvent(QHideEvent* event)
{
    Animate->Stop();
    QDialog::hideEvent(event);
}

// Escape means Cancel here, as on the button; closing the window from the program does not.
void TConnectingForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
