/*
 * Opens the windows of two seeded contacts in turn and checks what the user sees there: an icon on
 * each visible tab and F1 on the help action. The help jumps run through a router into a recording
 * viewer, whose page list is compared at the end.
 */
#include "QVRecordingHelpViewer.h"
#include "ContactWindowFixture.h"
#include "HelpRouter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QTabWidget>

namespace {


class ContactWindowLook : public ContactWindowTest
{
protected:
  void SetUp() override
  {
    ContactWindowTest::SetUp();
    // A skip or fatal failure in the base class only ends that function, so it is asked for here
    // before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Robin", "Reed", "Reed, Robin", "", 1, 1),
                          QVGridFixture::Name(902, "", "", "Acme", "", 2, 1)});
  }
};

TEST_P(ContactWindowLook, TabsCarryThemeIconsAndF1OpensTheContactWindowsPage)
{
  QVRecordingHelpViewer viewer;
  THTMLhelpRouter router(&viewer);
  for (const int key : {901, 902}) {
    SCOPED_TRACE(key);
    TfrmContactDisplay *w = openWindow(key);
    ASSERT_NE(w, nullptr);
    QTabWidget *tabs = w->Tabs()->pcContact;
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i))
        continue;
      EXPECT_FALSE(tabs->tabIcon(i).isNull()) << tabs->tabText(i).toStdString();
      tabs->setCurrentIndex(i);
      QCoreApplication::processEvents();
      w->grab().save(QStringLiteral("/tmp/qv-contact-%1-tab%2.png").arg(key).arg(i));
    }
    QAction *help = nullptr;
    for (QAction *a : w->findChildren<QAction *>())
      if (a->text() == QStringLiteral("&Help Contents"))
        help = a;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    closeWindow(w);
  }
  // One help jump per contact key, in loop order, so two keys give the same page twice.
  EXPECT_EQ(viewer.Pages, (QStringList{QStringLiteral("Contact_Display.htm"), QStringLiteral("Contact_Display.htm")}));
}

} // namespace

QV_INSTANTIATE_ENGINE_TEST(ContactWindowLook);
