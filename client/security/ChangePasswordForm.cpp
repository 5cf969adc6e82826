/*
 * Builds the change-password dialog. The member initialisers create every control as a child of
 * the dialog, InfoPanel or GroupBox1. BuildInfoPanel and BuildPasswordEntry then lay out the
 * insides of the panel and the group box. StackFixed stacks the panel, the group box and the
 * button row at a fixed size. The controls are public so that the code showing the dialog can fill
 * in the user name, reveal the hint and read the three passwords back.
 */
#include "client/security/ChangePasswordForm.h"

#include "client/security/DialogControls.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace DialogControls;

namespace {

// The side of the square picture in pixels; the disc and the "i" below are drawn at fixed
// coordinates that assume 32.
constexpr int PictureSize = 32;

// A blue disc with a white "i".
QPixmap InfoPicture()
{
    QPixmap picture(PictureSize, PictureSize);
    // The transparent fill comes first so the corners outside the disc show the panel behind them
    // rather than undefined pixmap contents.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 1.5));
    painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
    // The disc spans 2 to 30, which leaves a 2-pixel margin so the 1.5-pixel outline is not
    // clipped at the pixmap edge.
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The dot and the stem are both 4 pixels wide at x 14 to 18, centred on 16, the middle of the
    // picture.
    painter.drawEllipse(QRectF(14, 7, 4, 4));
    painter.drawRect(QRectF(14, 13, 4, 12));
    return picture;
}

} // namespace

// Members are initialised in declaration order, so InfoPanel and GroupBox1 exist before the labels
// and edits that take them as parents.
TChangePasswordForm::TChangePasswordForm(QWidget* owner)
    : QDialog(owner)
    , InfoPanel(Named(new QFrame(this), u"InfoPanel"_s))
    , InfoImage(Named(new QLabel(InfoPanel), u"InfoImage"_s))
    , InfoLine1(Named(new QLabel(u"If there was no previous password, leave the "_s, InfoPanel),
                      u"InfoLine1"_s))
    , InfoLine2(Named(new QLabel(u"Old Password field blank. "_s, InfoPanel), u"InfoLine2"_s))
    , GroupBox1(Named(new QGroupBox(u"Password Entry"_s, this), u"GroupBox1"_s))
    , CurrentUserName(Named(new QLineEdit(GroupBox1), u"CurrentUserName"_s))
    , OldPassword(Named(new QLineEdit(GroupBox1), u"OldPassword"_s))
    , NewPassword(Named(new QLineEdit(GroupBox1), u"NewPassword"_s))
    , ConfirmPassword(Named(new QLineEdit(GroupBox1), u"ConfirmPassword"_s))
    , OKBtn(Named(new QPushButton(u"OK"_s, this), u"OKBtn"_s))
    , CancelBtn(Named(new QPushButton(u"Cancel"_s, this), u"CancelBtn"_s))
{
    setObjectName(u"ChangePasswordForm"_s);
    setWindowTitle(u"Change Password"_s);
    // Both builders must run before StackFixed, which only places the finished panel and group box
    // in the dialog's layout.
    BuildInfoPanel();
    BuildPasswordEntry();
    StackFixed(*this, {InfoPanel, GroupBox1, DialogButtons(*this, OKBtn, CancelBtn)});
}

TChangePasswordForm::~TChangePasswordForm() = default;

void TChangePasswordForm::BuildInfoPanel()
{
    InfoPanel->setFrameShape(QFrame::StyledPanel);
    InfoImage->setPixmap(InfoPicture());
    auto* lines = new QVBoxLayout;
    lines->addWidget(InfoLine1);
    lines->addWidget(InfoLine2);
    auto* layout = new QHBoxLayout(InfoPanel);
    layout->addWidget(InfoImage);
    // Stretch 1 gives the spare width to the text column, so the picture keeps its pixmap's size.
    layout->addLayout(lines, 1);
    // The panel starts hidden. A hidden widget takes no room in the fixed-size layout, so the
    // dialog is shorter until someone shows the panel.
    InfoPanel->hide();
}

void TChangePasswordForm::BuildPasswordEntry()
{
    // The user name is display only: read-only, frameless and out of the focus chain, so it reads
    // like a label.
    CurrentUserName->setReadOnly(true);
    CurrentUserName->setFrame(false);
    CurrentUserName->setFocusPolicy(Qt::NoFocus);
    auto* fields = new QFormLayout(GroupBox1);
    fields->addRow(new QLabel(u"Current User:"_s, GroupBox1), CurrentUserName);
    // BuddyLabel parents each caption to the field's parent, GroupBox1, and its & accelerator
    // moves the focus to that field.
    fields->addRow(BuddyLabel(u"&Old Password:"_s, OldPassword), OldPassword);
    fields->addRow(BuddyLabel(u"&New Password:"_s, NewPassword), NewPassword);
    fields->addRow(BuddyLabel(u"&Verify:"_s, ConfirmPassword), ConfirmPassword);
    // Only the three password fields are masked and restricted, so a password can hold only
    // letters, digits and spaces.
    for (QLineEdit* edit : {OldPassword, NewPassword, ConfirmPassword}) {
        edit->setEchoMode(QLineEdit::Password);
        AcceptNameCharactersOnly(*edit);
    }
}
