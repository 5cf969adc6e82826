/*
 * Builds the logon dialog by absolute positions. BuildControls places each control and draws the
 * two pictures. SetDialogHeight fixes the window size and moves the buttons to follow the bottom
 * edge. SetConnectionListVisible(false) hides the connection row and shrinks the window. A press
 * or double click on the dialog, or a double click on a picture, brings the row back through
 * RevealConnectionList. SetConnectionNames and ApplyTitles let the caller fill the box and the
 * captions before the dialog is shown.
 */
#include "client/security/LogonDlg.h"

#include "client/ui/prompts/Named.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// All x positions below assume this width: the fields and the Cancel button end at 310, and the
// connection panel ends at 48 + 266 = 314.
constexpr int DialogWidth = 320;
constexpr int PictureSize = 32;
// Buttons keep this distance from the bottom edge as the dialog shrinks and grows.
constexpr int ButtonBottomGap = 37;

QPixmap BlankPicture()
{
    QPixmap picture(PictureSize, PictureSize);
    // A transparent base, so only the drawn shapes cover the dialog behind them.
    picture.fill(Qt::transparent);
    return picture;
}

// A head and shoulders.
QPixmap UserPicture()
{
    QPixmap picture = BlankPicture();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 1.5));
    painter.setBrush(QColor(0x6a, 0x9f, 0xd8));
    // The head spans x 10 to 22, centred on 16 like the shoulders below it.
    painter.drawEllipse(QRectF(10, 3, 12, 12));
    QPainterPath shoulders;
    shoulders.moveTo(4, 30);
    // The curve rises from both bottom corners towards y 18, and closing the subpath runs along y
    // 30, forming the shoulders.
    shoulders.cubicTo(4, 18, 28, 18, 28, 30);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return picture;
}

// A key: a ring, a shaft and two teeth.
QPixmap KeyPicture()
{
    QPixmap picture = BlankPicture();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x7a, 0x5a, 0x00), 1.5));
    painter.setBrush(QColor(0xe8, 0xc0, 0x30));
    QPainterPath key;
    key.addEllipse(QRectF(2, 9, 14, 14));
    key.addRect(QRectF(14, 14, 16, 4));
    key.addRect(QRectF(22, 18, 3, 5));
    key.addRect(QRectF(27, 18, 3, 7));
    // simplified merges the ring, shaft and teeth into one outline, so their overlapping edges are
    // not stroked inside the key.
    painter.drawPath(key.simplified());
    painter.setBrush(Qt::white);
    // The hole shares the ring's centre (9, 16), so it sits concentric inside the ring.
    painter.drawEllipse(QRectF(6, 13, 6, 6));
    return picture;
}

} // namespace

TLogonForm::TLogonForm(QWidget* parent)
    : QDialog(parent)
    , Image1(Named(new QLabel(this), u"Image1"_s))
    , Image2(Named(new QLabel(this), u"Image2"_s))
    , lbUserName(Named(new QLabel(u"&User Name:"_s, this), u"lbUserName"_s))
    , edUserName(Named(new QLineEdit(this), u"edUserName"_s))
    , lbPassword(Named(new QLabel(u"&Password:"_s, this), u"lbPassword"_s))
    , edPassword(Named(new QLineEdit(this), u"edPassword"_s))
    , pnlConnectionList(Named(new QWidget(this), u"pnlConnectionList"_s))
    , lbConnection(Named(new QLabel(u"&Connection"_s, pnlConnectionList), u"lbConnection"_s))
    , Database(Named(new QComboBox(pnlConnectionList), u"Database"_s))
    , OKBtn(Named(new QPushButton(u"OK"_s, this), u"OKBtn"_s))
    , CancelBtn(Named(new QPushButton(u"Cancel"_s, this), u"CancelBtn"_s))
{
    setObjectName(u"LogonForm"_s);
    setWindowTitle(u"Logon"_s);
    // There are no minimise or maximise buttons, matching the fixed size that SetDialogHeight
    // imposes.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildControls();
    // The dialog opens with the connection row showing.
    SetDialogHeight(FullHeight);
}

TLogonForm::~TLogonForm() = default;

void TLogonForm::BuildControls()
{
    Image1->setPixmap(UserPicture());
    Image1->setGeometry(10, 10, PictureSize, PictureSize);
    Image2->setPixmap(KeyPicture());
    Image2->setGeometry(10, 50, PictureSize, PictureSize);
    // The filter hands the pictures' mouse events to eventFilter before the labels see them.
    for (QLabel* image : {Image1, Image2})
        image->installEventFilter(this);

    // The captions sit at x 54 and the fields at x 140, 170 wide, ending at 310 and leaving a
    // 10-pixel margin.
    lbUserName->setGeometry(54, 13, 84, 17);
    edUserName->setGeometry(140, 10, 170, 22);
    lbUserName->setBuddy(edUserName);
    lbPassword->setGeometry(54, 41, 84, 17);
    edPassword->setGeometry(140, 38, 170, 22);
    edPassword->setEchoMode(QLineEdit::Password);
    lbPassword->setBuddy(edPassword);

    // The panel starts at x 48, so its label at 6 lines up with the captions at 54 and its box at
    // 92 lines up with the fields at 140.
    pnlConnectionList->setGeometry(48, 64, 266, 30);
    lbConnection->setGeometry(6, 7, 84, 17);
    Database->setGeometry(92, 4, 170, 22);
    // The box is editable so a connection name that is not listed can be typed; NoInsert keeps
    // typed text from joining the list.
    Database->setEditable(true);
    Database->setInsertPolicy(QComboBox::NoInsert);
    lbConnection->setBuddy(Database);

    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TLogonForm::SetConnectionNames(const QStringList& names, const QString& connection,
                                    bool keepUnlisted)
{
    Database->clear();
    Database->addItems(names);
    // MatchFixedString ignores case, so connection "main" selects the listed "Main".
    const int match = Database->findText(connection, Qt::MatchFixedString);
    // The order of choice is: a match, then typed text, then empty, then the first name. With
    // names "Main" and "Test" and connection "Other", keepUnlisted shows "Other"; otherwise "Main"
    // is selected.
    if (match >= 0)
        Database->setCurrentIndex(match);
    else if (keepUnlisted)
        Database->setEditText(connection);
    else if (names.isEmpty())
        Database->setEditText(QString());
    else
        Database->setCurrentIndex(0);
}

void TLogonForm::ApplyTitles(const QString& userNameTitle, const QString& passwordTitle,
                             const QString& connectionTitle)
{
    const std::pair<QLabel*, QString> titles[] = {
        {lbUserName, userNameTitle}, {lbPassword, passwordTitle}, {lbConnection, connectionTitle}};
    for (const auto& [label, title] : titles) {
        // An empty title keeps the caption set in the constructor, such as "&User Name:".
        if (!title.isEmpty())
            label->setText(title);
    }
}

void TLogonForm::SetConnectionListVisible(bool visible)
{
    if (visible) {
        RevealConnectionList();
        return;
    }
    // Returning early when the row is already hidden stops repeated calls from shrinking the
    // dialog again.
    if (pnlConnectionList->isHidden())
        return;
    pnlConnectionList->hide();
    // For example, 147 - (30 - 2) = 119 pixels high.
    SetDialogHeight(height() - (pnlConnectionList->height() - 2));
}

void TLogonForm::RevealConnectionList()
{
    SetDialogHeight(FullHeight);
    pnlConnectionList->show();
}

void TLogonForm::SetDialogHeight(int height)
{
    // setFixedSize sets both the minimum and the maximum, so the user cannot resize the window.
    setFixedSize(DialogWidth, height);
    // At full height the buttons' top is 147 - 37 = 110 and their bottom is 137, a 10-pixel
    // margin. At 119 the top is 82, just under the password field.
    const int top = height - ButtonBottomGap;
    OKBtn->setGeometry(154, top, 75, 27);
    CancelBtn->setGeometry(235, top, 75, 27);
}

void TLogonForm::showEvent(QShowEvent* event)
{
    // The base showEvent runs first; the focus is then moved off the default first field.
    QDialog::showEvent(event);
    // A known user only has to type the password.
    if (!edUserName->text().isEmpty())
        edPassword->setFocus();
}

void TLogonForm::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    // A press anywhere that reaches the dialog itself brings back a hidden connection row.
    RevealConnectionList();
}

void TLogonForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    QDialog::mouseDoubleClickEvent(event);
    RevealConnectionList();
}

// The pictures answer a double click only; their single clicks are not background clicks.
bool TLogonForm::eventFilter(QObject* watched, QEvent* event)
{
    // Objects other than the two pictures get the standard handling.
    if (watched != Image1 && watched != Image2)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        RevealConnectionList();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}
