#pragma once

// A database with a few contacts and the contact window opened on them;
// messages are answered from a script.
#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVRegistryHive.h"
#include "QVSecurityTestSupport.h"

#include <QApplication>
#include <QTimer>

// Answers every message box of the contact windows (tst_ContactScriptedMessages.cpp):
// the next answer of aAnswers, or OK when none is left; the texts are
// recorded. Null turns it off.
void ScriptContactMessages(QStringList *aTexts, QList<int> *aAnswers);

// A row of QV_ADDRESS: a postal entry, or an e-mail-only one with aAddr and
// aCity empty.
inline QString address(int aKey, int aNAKey, const char *aDesc, const char *aAddr, const char *aCity, const char *aEmail)
{
  return QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_EMAIL, AD_RO, "
                        "AD_CONTROL) VALUES (%1, %2, '%3', '%4', '%5', '%6', 0, 'ad%1')")
      .arg(aKey)
      .arg(aNAKey)
      .arg(QLatin1String(aDesc), QLatin1String(aAddr), QLatin1String(aCity), QLatin1String(aEmail));
}

class ContactWindowTest : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    ScriptContactMessages(&Messages, &Answers);
  }
  void TearDown() override
  {
    closeAll();
    SetContactRightsSource({});
    ScriptContactMessages(nullptr, nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  void closeAll()
  {
    for (int key : {901, 902, 903, 904})
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key))
        w->close();
    settle();
  }
  static void settle()
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TfrmContactDisplay *openWindow(int aKey, const QString &aTab = QString())
  {
    OpenContact(aKey, aTab, -1);
    QCoreApplication::processEvents();
    return TfrmContactDisplay::FindWindow(aKey);
  }
  bool closeWindow(TfrmContactDisplay *aWindow)
  {
    const bool closed = aWindow->close();
    settle();
    if (!closed)
      ADD_FAILURE() << "The window stayed open: " << Messages.join(QLatin1Char('\n')).toStdString();
    return closed;
  }
  QString scalar(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QStringLiteral("<none>");
  }
  // Runs aStep on the next modal dialog of class T once it shows.
  template <class T>
  static void whenShown(std::function<void(T *)> aStep)
  {
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, aStep] {
      if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
        timer->stop();
        timer->deleteLater();
        aStep(dialog);
      }
    });
    timer->start();
  }

  QStringList Messages;
  QList<int> Answers;
};
