/*
 * Shows a modal box with the program's name, version, build time and file size. The constructor
 * lays out empty value labels first and then fills them, so createWidgets must run before
 * FormShow. The date and size come from the program file on disk, the version from the
 * application's own version call.
 */
#include "QVHelpAbout.h"

#include "QVAboutInfo.h"
#include "VZUtils.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmQVHelpAbout::TfrmQVHelpAbout(const QString &aProgramFile, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmQVHelpAbout"));
  setWindowTitle(tr("Quorvane Help About"));
  createWidgets();
  // An empty path stands for the running program, which is how ShowHelpAbout calls it.
  FormShow(aProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : aProgramFile);
}

void TfrmQVHelpAbout::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  auto *picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("imgProduct"));
  // A window without an icon of its own or one set for the application gets the style's computer
  // icon, so the picture is not left blank.
  const QIcon icon = windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon();
  picture->setPixmap(icon.pixmap(48, 48));
  top->addWidget(picture, 0, Qt::AlignTop);
  auto *right = new QVBoxLayout;
  lblProgName = new QLabel(tr("Quorvane"), this);
  lblProgName->setObjectName(QStringLiteral("lblProgName"));
  QFont big = lblProgName->font();
  // Scales from the font in use, so the name keeps its proportion to the other text: 10 points
  // become 16.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  lblProgName->setFont(big);
  right->addWidget(lblProgName);
  auto *form = new QFormLayout;
  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblCompileDate = new QLabel(this);
  lblCompileDate->setObjectName(QStringLiteral("lblCompileDate"));
  lblSize = new QLabel(this);
  lblSize->setObjectName(QStringLiteral("lblSize"));
  // Lets the user mark and copy the values with the mouse, for instance to quote the version.
  for (QLabel *value : {lblVersion, lblCompileDate, lblSize})
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(tr("Version"), lblVersion);
  form->addRow(tr("Compiled:"), lblCompileDate);
  form->addRow(tr("Size:"), lblSize);
  right->addLayout(form);
  top->addLayout(right, 1);
  layout->addLayout(top);
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  setMinimumWidth(320);
}

void TfrmQVHelpAbout::FormShow(const QString &aProgramFile)
{
  // The version does not depend on aProgramFile; only the two values below follow the path.
  lblVersion->setText(QVAboutInfo::VersionText(TVZApp::FileVersion()));
  const QFileInfo file(aProgramFile);
  // The file's last modification time is shown as the compile date. When the path names no
  // existing file, both values read Unknown.
  if (file.exists()) {
    lblCompileDate->setText(QVAboutInfo::TimeText(file.lastModified()));
    lblSize->setText(QVAboutInfo::SizeText(file.size()));
  } else {
    lblCompileDate->setText(tr("Unknown"));
    lblSize->setText(tr("Unknown"));
  }
}

void ShowHelpAbout(QWidget *aParent)
{
  TfrmQVHelpAbout box(QString(), aParent);
  box.exec();
}
