#include "FormUtilities.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Under a window manager the window a dialog leaves is activated only after
// the dialog is hidden, so for a moment no window is active; the offscreen
// platform activates it at once. The moment is made here by hand.
void hideLeavingNoActiveWindow(QWidget &aWindow)
{
  aWindow.hide();
  QApplication::setActiveWindow(nullptr);
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
}

struct TWindowWithField
{
  explicit TWindowWithField(const char *aName)
  {
    window.setObjectName(QLatin1String(aName));
    auto *layout = new QVBoxLayout(&window);
    field = new QLineEdit(&window);
    layout->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QCoreApplication::processEvents();
  }
  QWidget window;
  QLineEdit *field = nullptr;
};

// A question asked over a contact window gives the keyboard back to that
// window, which stays in front, so that Escape after Yes closes it; a
// window of its own (a wizard) gives it back to the main window.
TEST(FocusReturn, ADialogGivesTheKeyboardBackToItsOwnWindowAndAWizardToTheMainWindow)
{
  TWindowWithField main("main");
  TFormUtilities::ReturnFocusToMainWindow(&main.window);
  TWindowWithField contact("contact");
  ASSERT_EQ(QApplication::activeWindow(), &contact.window);

  QDialog question(&contact.window);
  question.show();
  QApplication::setActiveWindow(&question);
  QCoreApplication::processEvents();
  hideLeavingNoActiveWindow(question);
  EXPECT_EQ(QApplication::activeWindow(), &contact.window);
  EXPECT_EQ(QApplication::focusWidget(), contact.field);

  QWidget wizard;
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  QCoreApplication::processEvents();
  hideLeavingNoActiveWindow(wizard);
  EXPECT_EQ(QApplication::activeWindow(), &main.window);
  EXPECT_EQ(QApplication::focusWidget(), main.field);

  // A dialog whose window has gone meanwhile falls back to the main window.
  auto *owner = new QWidget;
  QDialog orphan(owner);
  owner->show();
  orphan.show();
  QApplication::setActiveWindow(&orphan);
  QCoreApplication::processEvents();
  owner->hide();
  hideLeavingNoActiveWindow(orphan);
  EXPECT_EQ(QApplication::activeWindow(), &main.window);
  orphan.setParent(nullptr);
  delete owner;
}

} // namespace
