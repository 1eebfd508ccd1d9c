/*
 * Checks that the database login dialog takes its user name from the caller and writes both
 * entries back only on OK. ShowDBLogin blocks, so each test queues a zero timer first, and the
 * timer's code fills in and closes the dialog from within its event loop.
 */
#include "DBLogin.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

TEST(DBLogin, TheNameIsOfferedAndTheEntriesComeBackOnOK)
{
  QTimer::singleShot(0, [] {
    auto *dlg = qobject_cast<TfrmDBLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->edtUserName->text(), QStringLiteral("sa"));
    EXPECT_EQ(dlg->edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg->grab().save(QStringLiteral("/tmp/qv_dblogin.png")));
    dlg->edtUserName->setText(QStringLiteral("admin"));
    QTest::keyClicks(dlg->edtPassword, QStringLiteral("s3cret"));
    dlg->btnBox->button(QDialogButtonBox::Ok)->click();
  });
  QString user = QStringLiteral("sa");
  QString password;
  EXPECT_TRUE(ShowDBLogin(user, password));
  // The reference arguments serve both ways: "sa" went in as the offer and "admin" comes back.
  EXPECT_EQ(user, QStringLiteral("admin"));
  EXPECT_EQ(password, QStringLiteral("s3cret"));
}

TEST(DBLogin, CancelLeavesTheEntriesAlone)
{
  QTimer::singleShot(0, [] {
    auto *dlg = qobject_cast<TfrmDBLogin *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->edtUserName->setText(QStringLiteral("other"));
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
  QString user = QStringLiteral("sa");
  QString password = QStringLiteral("old");
  EXPECT_FALSE(ShowDBLogin(user, password));
  // "other" was typed before Escape and must not show up here.
  EXPECT_EQ(user, QStringLiteral("sa"));
  EXPECT_EQ(password, QStringLiteral("old"));
}

} // namespace
