#pragma once

#include <QString>

class QFont;
class QPushButton;
class QWidget;

// Form helpers shared by every dialog.
class TFormUtilities
{
public:
  // Closes aForm when aKey is Escape (27, or Qt's own Escape key code).
  static void CloseFormOnEscape(int aKey, QWidget *aForm);
  static int GetPixelWidthFromString(const QString &aText, const QFont &aFont);
  static int GetPixelHeightFromString(const QString &aText, const QFont &aFont);
  // A dialog's push button. Only the default one takes Enter: the others
  // must not become the default when they get the focus.
  static QPushButton *DialogButton(QWidget *aParent, const QString &aCaption, const QString &aName,
                                   bool aDefault = false);
  // When another top-level window of the program closes (a wizard, a
  // dialog) and leaves no window active, aMain becomes the active window
  // again with the focus where it was, so that typing reaches it without a
  // click first; a dialog of another window (a contact window's question)
  // gives it back to that window instead. Installed once, for the program's
  // main window.
  static void ReturnFocusToMainWindow(QWidget *aMain);
};
